// Measures how long the GUI thread went without running its timers while the meter lives: a
// timer ticks every 5 ms and the longest gap between ticks is kept. For reports, not for limits.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>

namespace orinthe::test {

class TGuiPauseMeter {
  public:
    TGuiPauseMeter() {
        QObject::connect(&FTick, &QTimer::timeout, [this] {
            FWorst = std::max(FWorst, FClock.elapsed() - FLast);
            FLast = FClock.elapsed();
        });
        FClock.start();
        FTick.start(5);
    }
    // The longest pause so far, in milliseconds.
    qint64 Worst() const { return FWorst; }

  private:
    QElapsedTimer FClock;
    QTimer FTick;
    qint64 FLast = 0;
    qint64 FWorst = 0;
};

}  // namespace orinthe::test
