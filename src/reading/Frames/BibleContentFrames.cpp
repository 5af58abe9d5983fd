/*
 * Gives the scripture frame its Bible features: options for paragraphs, red words and Strong's
 * numbers, a cross-reference pane, a picture marking the current verse, and steps by verse from
 * wheel, arrow keys and clicks. The verse moves go through MoveToPosition; UpdateNavigationButtons
 * records the verse reached and refreshes marker and pane from it. Options come from the
 * parameters, or at the first SetupView from the desktop where no parameter decides. FOptionsSetUp
 * marks that this has happened, and a book opened later takes over the window's options.
 */
#include "reading/Frames/BibleContentFrames.h"

#include <QFile>
#include <QSplitter>
#include <QWheelEvent>

#include <algorithm>
#include <numeric>

#include "foundation/Containers/GlobalTypes.h"
#include "foundation/GlobalUtils.h"
#include "foundation/Scripture/BibleUtils.h"
#include "reading/Frames/Core/ScriptureFrameCore.h"
#include "reading/XRefs/Core/XRefWindows.h"
#include "reading/XRefs/XRefFrames.h"
#include "shell/Desktops/Core/Desktops.h"
#include "shell/Dialogs/AppDialogs.h"
#include "shell/Toolbars/UIToolbars.h"
#include "ui/BrowserSchemes.h"
#include "ui/BrowserView.h"

namespace orinthe {

namespace {

constexpr const char* kModeBtn = "ModeBtn";
constexpr const char* kRedBtn = "RedBtn";
constexpr const char* kStrongsBtn = "StrongsBtn";
constexpr const char* kXRefsBtn = "XRefsBtn";
constexpr const char* kPrevChapterBtn = "PrevChapterBtn";
constexpr const char* kNextChapterBtn = "NextChapterBtn";
// Has to match the element that ShowVerseMarker builds, an IMG of class "pointer"; otherwise the
// old marker would be neither replaced nor removed.
constexpr const char* kMarkerSelector = "img.pointer";
constexpr const char* kNotesIconId = "VerseHasNotesID";
constexpr int kXRefPaneWidth = 220;

}  // namespace

void RegisterVerseMarkerPicture() {
    QFile file(QStringLiteral(":/orinthe/reading/Frames/Hand.svg"));
    if (!file.open(QIODevice::ReadOnly))
        throw EInternalException("BibleContentFrames: the hand picture is missing");
    TBrowserResources::Add("Hand", file.readAll(), "image/svg+xml");
}

TBibleContentFrame::TBibleContentFrame(IBookFrameParts* parts, QWidget* parent)
    : TScriptureContentFrame("BibleToolbar", parts, parent) {
    setProperty(kHelpContextProperty, kBibleHelpContext);
    // The static runs the registration once per process, when the first frame is made. If it
    // throws, the static stays uninitialised and the next frame tries again.
    static const bool registered = (RegisterVerseMarkerPicture(), true);
    (void)registered;
    Browser()->SetWheelHandler([this](const QWheelEvent& event) {
        // With Ctrl held the wheel is not taken as a verse step.
        if (event.modifiers() & Qt::ControlModifier) return false;
        WheelScroll(event.angleDelta().y());
        return true;
    });
    // Read once and shared by the frames; if the resource cannot be opened, the module is added
    // with an empty script.
    static const QString links = [] {
        QFile file(QStringLiteral(":/orinthe/reading/Frames/BibleLinks.js"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }();
    Browser()->AddBridgeModule("bibleLinks", links);
    connect(Browser(), &TBrowserView::PageClicked, this,
            [this](const TPageClick& click) { VerseClick(click); });
}

TBibleContentFrame::~TBibleContentFrame() {
    // The handler captures this frame, while the browser is reached through the base class, whose
    // part is destroyed later. Without the reset a wheel event in between could call into a frame
    // already partly gone.
    Browser()->SetWheelHandler(nullptr);
}

// ---- buttons and options

void TBibleContentFrame::SetButton(const char* name, bool down) {
    // The toolbar may be absent or lack this button; the option then works without a button to
    // show it.
    if (Toolbar() && Toolbar()->FindButton(name))
        Toolbar()->SetButtonState(name, down ? bsDown : bsUp);
}

void TBibleContentFrame::EnableButton(const char* name, bool enabled) {
    if (Toolbar() && Toolbar()->FindItem(name)) Toolbar()->SetItemEnabled(name, enabled);
}

void TBibleContentFrame::SetParagraphMode(bool on) {
    // The field is set even without a reader. The page reloads only if the reader's state really
    // differs, so repeating a value costs nothing, and the button is set in either case to agree
    // with the field. SetRedLetters and SetShowStrongs follow the same pattern.
    FParagraphMode = on;
    if (Core().HasReader() && Core().Reader().State().GetParagraphLayout() != on) {
        Core().Reader().State().SetParagraphLayout(on);
        Reload(false);
    }
    SetButton(kModeBtn, on);
}

void TBibleContentFrame::SetRedLetters(bool on) {
    FRedLetters = on;
    if (Core().HasReader() && Core().Reader().State().GetColorJesusWords() != on) {
        Core().Reader().State().SetColorJesusWords(on);
        Reload(false);
    }
    SetButton(kRedBtn, on);
}

void TBibleContentFrame::SetShowStrongs(bool on) {
    FShowStrongs = on;
    if (Core().HasReader() && Core().Reader().State().GetShowStrongs() != on) {
        Core().Reader().State().SetShowStrongs(on);
        Reload(false);
    }
    SetButton(kStrongsBtn, on);
}

void TBibleContentFrame::SetXRefPaneVisible(bool visible) {
    FXRefsWanted = visible;
    SetButton(kXRefsBtn, visible);
    // Hiding a pane that was never made needs no work; it is created when first wanted and
    // afterwards only hidden and shown.
    if (!visible && !FXRefPane) return;
    if (!FXRefPane) {
        auto* split = findChild<QSplitter*>("TOCSplitter");
        if (!split) return;
        FXRefPane = new TXRefFrame(split);
        FXRefPane->OnXRefClick = [this](const TLibraryBookPtr& book, int32_t position) {
            OpenCrossReference(book, position);
        };
        FXRefPane->OnTearOff = [this](TXRefFrame*) { OpenTSKForLocation(); };
        split->addWidget(FXRefPane);
        split->setStretchFactor(split->indexOf(FXRefPane), 0);
        // The new pane is the last entry, as addWidget puts it at the end. With 1000 pixels in
        // all, the browser asks for 780 and the pane for 220; a third pane of 200 brings the sum
        // to 1200, which QSplitter scales back to the room it has. The browser must sit directly
        // in this splitter, since indexOf would otherwise give -1.
        QList<int> sizes = split->sizes();
        const int total = std::accumulate(sizes.begin(), sizes.end(), 0);
        sizes.back() = kXRefPaneWidth;
        sizes[split->indexOf(Browser())] = std::max(total - kXRefPaneWidth, kXRefPaneWidth);
        split->setSizes(sizes);
    }
    // Tests isHidden and not isVisible, because a pane in a window that is not on screen yet
    // counts as not visible even when nobody has hidden it.
    if (FXRefPane->isHidden() == visible) FXRefPane->setVisible(visible);
    if (visible) ShowXRefs();
}

std::vector<QWidget*> TBibleContentFrame::KeyPanes() {
    std::vector<QWidget*> panes = TScriptureContentFrame::KeyPanes();
    if (!FXRefPane) return panes;
    const auto page = std::find(panes.begin(), panes.end(), Browser());
    // The pane follows the page in the key order, or goes to the end when the page is not in the
    // list.
    panes.insert(page == panes.end() ? page : page + 1, FXRefPane);
    return panes;
}

void TBibleContentFrame::ResetXRefPane() {
    if (FXRefPane) FXRefPane->ClearVerse();
}

void TBibleContentFrame::ShowXRefs() {
    // A hidden pane is not kept up to date; SetXRefPaneVisible calls this again when it shows the
    // pane, which then catches up with the current verse.
    if (!FOptionsSetUp || !FXRefPane || FXRefPane->isHidden()) return;
    const TVerseRef verse = BoxLocation();
    if (!IsInvalidVerseRef(verse)) FXRefPane->SetVerseLater(verse);
}

void TBibleContentFrame::OpenCrossReference(const TLibraryBookPtr& book, int32_t position) {
    if (book) FollowLink(XRefClickLink(*book, position));
}

void TBibleContentFrame::OpenTSKForLocation() {
    const TVerseRef verse = BoxLocation();
    if (!IsInvalidVerseRef(verse)) FollowLink(TSKWindowLink(verse));
}

void TBibleContentFrame::ButtonClick(const std::string& name) {
    if (SameTextNoCase(name, kModeBtn)) {
        SetParagraphMode(!FParagraphMode);
        // Written after the setter has flipped the field, so the parameter holds the new state. A
        // parameter that is present also outranks the desktop's option in the first SetupView. The
        // other option buttons do the same.
        SetParam(kShowParaParam, FParagraphMode ? "1" : "0");
    } else if (SameTextNoCase(name, kRedBtn)) {
        SetRedLetters(!FRedLetters);
        SetParam(kShowRedWordsParam, FRedLetters ? "1" : "0");
    } else if (SameTextNoCase(name, kStrongsBtn)) {
        SetShowStrongs(!FShowStrongs);
        SetParam(kShowStrongsParam, FShowStrongs ? "1" : "0");
    } else if (SameTextNoCase(name, kXRefsBtn)) {
        SetXRefPaneVisible(!FXRefsWanted);
        SetParam(kXRefsParam, FXRefsWanted ? "1" : "0");
    } else if (SameTextNoCase(name, kPrevChapterBtn)) {
        PrevChapterBtnClick();
    } else if (SameTextNoCase(name, kNextChapterBtn)) {
        NextChapterBtnClick();
    } else {
        TScriptureContentFrame::ButtonClick(name);
    }
}

void TBibleContentFrame::ApplyParameters() {
    TScriptureContentFrame::ApplyParameters();
    if (!Core().HasReader()) return;
    Core().Reader().SetSearchTerms(GetParamValue(Params, kStrongsSearchedParam));
    // A missing parameter leaves the option as it is; a present one turns it on only with the
    // value "1", and any other value turns it off. Red words and paragraphs below follow the same
    // rule.
    if (HasParam(Params, kXRefsParam))
        SetXRefPaneVisible(GetParamValue(Params, kXRefsParam) == "1");
    // FStrongsAvailable is worked out in SetupView, so before the first setup the book itself is
    // asked. A book without Strong's numbers and an interlinear one are left to SetupView, which
    // fixes their state.
    if ((HasParam(Params, kStrongsSearchedParam) || HasParam(Params, kShowStrongsParam)) &&
        (FStrongsAvailable || !FOptionsSetUp)) {
        const TLibraryBook* book = Core().Book().get();
        const bool has = book && book->HasStrongs;
        const bool interlinear = book && book->SubType == TBookSubType::bstInterlinear;
        if (has && !interlinear) SetShowStrongs(StrongsShownAtStart(false, true, false, Params));
    }
    if (HasParam(Params, kShowRedWordsParam))
        SetRedLetters(GetParamValue(Params, kShowRedWordsParam) == "1");
    if (HasParam(Params, kShowParaParam))
        SetParagraphMode(GetParamValue(Params, kShowParaParam) == "1");
}

void TBibleContentFrame::SetupView() {
    if (Core().HasReader()) {
        IBookReader& reader = Core().Reader();
        const TLibraryBook* book = Core().Book().get();
        const bool interlinear = book && book->SubType == TBookSubType::bstInterlinear;
        // An interlinear book has its numbers switched on for good: its button is disabled but
        // shown pressed. For a Bible without the numbers the button is disabled and up.
        FStrongsAvailable = book && book->HasStrongs && !interlinear;
        if (interlinear) reader.State().SetShowStrongs(true);
        EnableButton(kStrongsBtn, FStrongsAvailable);
        if (!FStrongsAvailable) {
            // The field itself is overwritten, and the next book starts from it: after a Bible
            // without the numbers they stay off until a click or a parameter turns them on.
            // FRedLetters below behaves likewise.
            FShowStrongs = interlinear;
            SetButton(kStrongsBtn, interlinear);
        }
        const bool red = book && book->HasRedWords;
        EnableButton(kRedBtn, red);
        if (!red) {
            FRedLetters = false;
            SetButton(kRedBtn, false);
        }
        // On a book switch the values go straight into the reader's state, because each setter
        // would reload the page for a value that differs. At the first setup the setters are used,
        // and only for options that no parameter has decided.
        if (FOptionsSetUp) {
            // A book switch keeps the window's options.
            reader.State().SetParagraphLayout(FParagraphMode);
            reader.State().SetColorJesusWords(FRedLetters);
            reader.State().SetShowStrongs(FShowStrongs || interlinear);
            SetButton(kModeBtn, FParagraphMode);
            SetButton(kRedBtn, FRedLetters);
            SetButton(kStrongsBtn, FShowStrongs);
        } else {
            TDesktopOptions options;
            if (TDesktop* desktop = CurrentDesktop()) options = desktop->Options();
            if (!HasParam(Params, kShowParaParam)) SetParagraphMode(options.ParagraphMode);
            if (!HasParam(Params, kShowRedWordsParam) && red) SetRedLetters(options.RedWords);
            if (!HasParam(Params, kXRefsParam)) SetXRefPaneVisible(options.XRefs);
            // Both parameters are checked, because ApplyParameters decides on the numbers when
            // either is present.
            if (FStrongsAvailable && !HasParam(Params, kShowStrongsParam) &&
                !HasParam(Params, kStrongsSearchedParam))
                SetShowStrongs(options.Strongs);
            // Set after the options: until then ShowXRefs does nothing, so making the pane visible
            // above does not yet ask for a verse.
            FOptionsSetUp = true;
        }
        if (TDesktop* desktop = CurrentDesktop(); desktop && book)
            desktop->SetLastBible(book->GetBookID());
    }
    // The base class comes last, so that it finds the reader's options already in place.
    TScriptureContentFrame::SetupView();
}

// ---- positions and verses

int32_t TBibleContentFrame::GetStartPosition() {
    TScriptureStartInput input;
    input.BasePosition = TBookContentFrame::GetStartPosition();
    input.Linked = Linked();
    if (ContentSyncManager()) input.SharedLocation = ContentSyncManager()->Location();
    // Needs an open reader, which is not checked here; BookSwitching tests for one before it calls
    // this method.
    return BibleStartPosition(Core().Reader(), Params, input);
}

int32_t TBibleContentFrame::GetTopPosition() {
    // -1 means that no position is known yet.
    if (Core().Position != -1) return Core().Position;
    // Right after loading: the anchor in the middle of the view.
    const TScrollState& s = Browser()->ScrollState();
    if (s.MiddleAnchor.empty()) return TBookContentFrame::GetTopPosition();
    const int32_t p = Core().PositionOfAnchor(s.MiddleAnchor);
    // Kept, so that later calls answer from Position without looking at the scroll state. A
    // negative result is returned but not kept, and the next call tries again.
    if (p >= 0) Core().Position = p;
    return p;
}

void TBibleContentFrame::UpdateNavigationButtons(int32_t position) {
    TBookContentFrame::UpdateNavigationButtons(position);
    const TVerseRef verse = VerseAt(position);
    // Set before UpdateVerseMarker, which reads the verse back from here. An invalid verse is
    // stored as well and takes the marker away, while the reference parameter keeps the last valid
    // verse.
    Locations().SetLocation(verse);
    if (!IsInvalidVerseRef(verse)) SetParam(kRefParam, VerseRefToText(verse, 2, false));
    UpdateVerseMarker();
}

void TBibleContentFrame::MoveScrolling(int32_t position) {
    // The hand can take a line of its own: it is in the page before the move scrolls.
    MarkVerse(VerseAt(position));
}

void TBibleContentFrame::UpdateVerseMarker() {
    ShowXRefs();
    MarkVerse(Locations().Location());
}

void TBibleContentFrame::MarkVerse(TVerseRef verse) {
    int32_t position = -1;
    IScriptureReader* verses =
        Core().HasReader() ? Core().Reader().Feature<IScriptureReader>() : nullptr;
    // The tests depend on their order: the reader's scripture feature may be null, and position is
    // filled in by LocationToPosition. When the verse is invalid or not found in this book, the
    // old marker is removed and does not stay at a verse that is no longer current.
    if (IsInvalidVerseRef(verse) || !verses || !verses->LocationToPosition(verse, position) ||
        position < 0) {
        RemoveVerseMarker();
        return;
    }
    ShowVerseMarker(position);
}

void TBibleContentFrame::ShowVerseMarker(int32_t position) {
    TPageMarker marker;
    // The marker is tied to the verse's anchor, and by default goes after the element of class
    // "versenum" there.
    marker.AnchorId = Core().AnchorOf(position);
    marker.Place = TMarkerPlace::mpAfterClass;
    marker.ClassName = "versenum";
    marker.Element.Tag = "IMG";
    marker.Element.Attributes = {{"src", TBrowserResources::Url("Hand").toString().toStdString()},
                                 {"border", "0"},
                                 {"width", "20"},
                                 {"height", "15"},
                                 {"class", "pointer"}};
    // A page without verse numbers of that class gets the hand right after the verse's anchor.
    if (FindNoCase(PageHtml(), "versenum") == std::string::npos)
        marker.Place = TMarkerPlace::mpAfterAnchor;
    // The old hand goes in the same step, so the page is never laid out without either.
    Browser()->ReplaceMarkers(kMarkerSelector, {marker});
}

void TBibleContentFrame::RemoveVerseMarker() {
    Browser()->RemoveElements(kMarkerSelector, false);
}

// Besides the base class's conditions, the shared verse has to differ from the one this window is
// at, so a window already there does not move again.
bool TBibleContentFrame::FollowsOnLinking(TVerseRef shared) const {
    return TScriptureContentFrame::FollowsOnLinking(shared) && !SameVerseKey(shared, BoxLocation());
}

bool TBibleContentFrame::GoToBibleLocation(TVerseRef ref) {
    if (!Core().HasReader()) return false;
    const auto target = BibleTarget(Core().Reader(), ref);
    // False tells the caller that nothing has moved, for want of a reader or of a target in this
    // book.
    if (!target) return false;
    MoveToPosition(target->Position, false, true);
    return true;
}

void TBibleContentFrame::StepVerse(TVerseStep step) {
    if (IsInvalidVerseRef(Locations().Location()) || !Core().HasReader()) return;
    IScriptureReader* verses = Core().Reader().Feature<IScriptureReader>();
    if (!verses) return;
    // The step counts from the current position. An invalid reference or a negative position in
    // the answer means there is no verse to go to, and the frame stays where it is.
    const TVerseLocation to = verses->GetScrollRange(Core().Position, step);
    if (IsInvalidVerseRef(to.Reference) || to.Position < 0) return;
    MoveToPosition(to.Position, step == vsPreviousVerse, false, true);
}

// One wheel event moves one verse whatever its size: 120 and 240 both go back by one. A delta of
// 0, as from a purely sideways turn, moves nothing.
void TBibleContentFrame::WheelScroll(int32_t delta) {
    if (delta > 0)
        StepVerse(vsPreviousVerse);
    else if (delta < 0)
        StepVerse(vsNextVerse);
}

bool TBibleContentFrame::HandleKey(const TKeyShift& key) {
    // A key with a modifier is not taken. Plain Up and Down count as handled even when StepVerse
    // finds no verse to go to.
    if (key.Shift != 0) return false;
    if (key.Key == Qt::Key_Up) {
        StepVerse(vsPreviousVerse);
        return true;
    }
    if (key.Key == Qt::Key_Down) {
        StepVerse(vsNextVerse);
        return true;
    }
    return false;
}

void TBibleContentFrame::LinkClicking(const TLinkRequest& request) {
    if (request.Button != 0 || request.Kind != TLinkKind::lkLink) return;
    // A bookmark marker's link does not move the verse.
    if (StartsNoCase(request.Url, 0, "bkmk:")) return;
    // A link whose context has no verse anchor leaves the current verse alone.
    if (const auto it = request.Context.find("verseAnchor"); it != request.Context.end())
        MakeVerseCurrent(it->second);
}

void TBibleContentFrame::VerseClick(const TPageClick& click) {
    if (click.Button != 0) return;
    if (click.Target.Id == kNotesIconId) {
        // A handler, when set, gets the icon's Alt text as it stands. Without one the text has to
        // be an integer position, and anything else shows no notes. Either way the click ends here
        // and does not change the current verse.
        if (OnShowNotes) {
            OnShowNotes(click.Target.Alt);
        } else {
            const std::optional<int32_t> position = ParamInteger(click.Target.Alt);
            if (position) ShowNotesAt(*position);
        }
        return;
    }
    if (HasClass(click.Target.ParentClass, "bkmk")) return;
    MakeVerseCurrent(click.Target.Point.AnchorId);
}

void TBibleContentFrame::MakeVerseCurrent(const std::string& anchor) {
    if (anchor.empty()) return;
    const int32_t position = Core().PositionOfAnchor(anchor);
    if (position < 0) return;
    const TVerseRef verse = VerseAt(position);
    // A click within the current verse stops here, so OnVerseClicked hears only of a change to
    // another verse.
    if (IsInvalidVerseRef(verse) || SameVerseKey(verse, Locations().Location())) return;
    MoveToPosition(position, false, false);
    if (OnVerseClicked) OnVerseClicked(position);
}

// Called twice for a switch: with false beforehand, to save the verse while the old book is still
// current, and with true afterwards, to find that verse in the new book.
void TBibleContentFrame::BookSwitching(bool after) {
    if (!after) {
        FSavedLocation = Locations().Location();
        return;
    }
    // A book number of 0 means that no verse was saved.
    if (VerseRefBook(FSavedLocation) != 0 && Core().HasReader()) {
        Locations().SetLocation(FSavedLocation);
        // A verse the new Bible lacks falls back to its first verse.
        const auto target = BibleTarget(Core().Reader(), FSavedLocation);
        // If the new book offers no target at all, the usual start position is used, and a
        // negative one moves nothing.
        const int32_t position = target ? target->Position : GetStartPosition();
        if (position >= 0) MoveToPosition(position, false, true);
        return;
    }
    // With no verse to return to, the buttons, location and marker are refreshed for the position
    // the frame now has.
    UpdateNavigationButtons(Core().Position);
}

}  // namespace orinthe
