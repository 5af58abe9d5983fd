// A content page at rest while nobody can see it: once its view, shown before, is hidden (a
// window minimised, a tab or pane not shown) and the page has loaded and answered every call made
// into it, the page is frozen (the engine runs none of its tasks and draws nothing). It is active
// again when the view shows, when a load starts, and for each call the view makes into it. The
// program's own pages are never frozen: their scripts may have work of their own.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QObject>

#include <cstdint>

class QTimer;

namespace orinthe {

class TBrowserView;

class TPageRest : public QObject {
    Q_OBJECT
  public:
    explicit TPageRest(TBrowserView& view);

    // A call goes into the page: it wakes for it, and may rest again once every call answered.
    void CallMade();
    void CallAnswered();
    // The page is frozen.
    bool Resting() const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void RestLater();
    void Rest();

    TBrowserView& FView;
    QTimer* FTimer = nullptr;
    int64_t FCalls = 0;
    // A view never shown works off screen (it may print or read pages for others): not at rest.
    bool FShown = false;
};

}  // namespace orinthe
