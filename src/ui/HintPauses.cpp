/*
 * Puts a proxy over the current style that answers the tooltip wake-up delay itself and leaves the
 * other hints to the base.
 */
#include "ui/HintPauses.h"

#include <QApplication>
#include <QProxyStyle>

namespace orinthe {

namespace {

class THintPauseStyle final : public QProxyStyle {
  public:
    THintPauseStyle(const QString& base, int32_t milliseconds)
        : QProxyStyle(base), FMilliseconds(milliseconds) {}

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override {
        if (hint == SH_ToolTip_WakeUpDelay) return FMilliseconds;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }

  private:
    int32_t FMilliseconds;
};

}  // namespace

void SetHintPause(int32_t milliseconds) {
    // The application takes ownership of the proxy, which builds a base of its own from the
    // style's name.
    QApplication::setStyle(new THintPauseStyle(QApplication::style()->name(), milliseconds));
}

}  // namespace orinthe
