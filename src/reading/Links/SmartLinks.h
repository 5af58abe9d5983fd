// Verse pop-ups: when the mouse rests on a scripture link of any page, a small window beside the
// link shows the verses in the user's default Bible, headed by the reference and the Bible's
// name. One program-wide TSmartLinkManager serves every view: pages report the mouse entering
// and leaving a link (ReportLinkHover), the manager's hover timer waits until the mouse is still,
// and the pop-up, a frameless tool window with one reused content view, is filled while hidden,
// sized to the height of its content and then shown. Tree views show a pop-up for a link of
// their own beside a node (ShowPopup). The verse texts and the rules are
// reading/Links/Core/SmartLinkCore.h.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "reading/Links/Core/SmartLinkCore.h"
#include "ui/BrowserPageState.h"

class QTimer;
class QWidget;

namespace orinthe {

class TBrowserView;

// Makes the "selectbible" picture known to the "orres:" scheme (again does no harm).
void RegisterSelectBiblePicture();

class TSmartLinkManager : public QObject {
    Q_OBJECT
  public:
    explicit TSmartLinkManager(QObject* parent = nullptr);
    ~TSmartLinkManager() override;

    // While a desktop is current the pop-up follows its default Bible and layout; these set
    // them when there is none.
    void SetDefaultBible(TBookID bible) { FCore.DefaultBible = bible; }
    void SetParagraphLayout(bool on) { FCore.ParagraphLayout = on; }
    TSmartLinkCore& Core() { return FCore; }

    // The mouse entered a link of a page showing the book (null for pages of no book): the link
    // is remembered and the hover timer starts.
    void LinkMouseOver(const TLinkHover& link, TBookID bookID);
    // The mouse left the link.
    void LinkMouseOut() { HidePopup(); }
    // Stops the timer, hides the pop-up (or drops one being filled) and releases the Bible.
    void HidePopup();
    // Forgets the pending link, stops the timer and hides the pop-up; the Bible stays open. A
    // frame calls it before it shows another section.
    void Reset();
    // The pop-up of a link address beside a screen rectangle; nothing for an address that shows
    // nothing. A failure to read the Bible is logged and shows nothing.
    void ShowPopup(const std::string& address, const QRect& linkRect);
    std::string GetVerseHTML(const std::string& address);

    // Where the mouse is on the screen; QCursor::pos() unless set.
    std::function<QPoint()> CursorPosition;

    bool TimerActive() const;
    bool HasPendingLink() const { return FPendingLink.has_value(); }
    // The pop-up window and its view (made on the first pop-up; null before).
    QWidget* PopupWindow() const { return FPopup; }
    TBrowserView* PopupView() const { return FView; }
    bool PopupVisible() const;

  signals:
    // The pop-up has been filled, sized and shown.
    void PopupShown();

  private:
    // Takes the current desktop's default Bible and layout, when a desktop is current.
    void FollowDesktop();
    void TimerTick();
    void ShowPopupForLink(const TLinkHover& link);
    void MakePopup();
    void FillPopup(const std::string& page, const QRect& linkRect);
    void ShowFilled(uint64_t fill, int32_t contentHeight, const QRect& linkRect);
    void HideWindow();
    THoverWatch::TPoint Mouse() const;

    TSmartLinkCore FCore;
    QTimer* FTimer = nullptr;
    THoverWatch FWatch;
    std::optional<TLinkHover> FPendingLink;
    TBookID FLinkBook;
    QPointer<QWidget> FPopup;
    TBrowserView* FView = nullptr;
    // The number of the latest fill; hiding makes fills under way stale.
    uint64_t FFill = 0;
};

// The program's manager: the registered one (the reading layer's, made by its start-up step),
// else null.
TSmartLinkManager* SmartLinkManager();

// What a page reports of its links: a link without a title arms the pop-up (with evenTitled, a
// titled one too: the editor's links), leaving one hides it. Nothing without a manager.
void ReportLinkHover(const TLinkHover& hover, TBookID bookID, bool evenTitled = false);
// Reset of the program's manager, when there is one.
void ResetSmartLinks();
// A verse text source over the program's manager, for the smart-link caches of the views; "?"
// while there is none.
TVerseHTMLSource SmartLinkVerseSource();

// The desktop's default Bible and paragraph mode into the program's manager, when there is one.
void ApplySmartLinkBible(TBookID bible, bool paragraphMode);

}  // namespace orinthe
