// The Bible text window: a Scripture frame with an explicit current verse, chosen by a click, the
// location box, the arrow keys or the mouse wheel (one verse at a time) or by linked windows, and
// marked by a small pointing hand after its verse number. Its toolbar switches paragraph layout,
// red letters and Strong's numbers; the options start from the desktop's and are kept in the
// window's content link. Plain scrolling never changes the current verse.
//
// Thread-safety: GUI thread only.
#pragma once

#include "reading/Frames/ScriptureContentFrames.h"

namespace orinthe {

class TXRefFrame;

// The steps of StepVerse, as the reader's scroll ranges count them.
enum TVerseStep : int32_t {
    vsPreviousChapter = 2,
    vsNextChapter = 3,
    vsPreviousVerse = 4,
    vsNextVerse = 5,
};

// The hand marker's picture, served as "orres:Hand"; registering again does no harm.
void RegisterVerseMarkerPicture();

class TBibleContentFrame : public TScriptureContentFrame {
    Q_OBJECT

  public:
    explicit TBibleContentFrame(IBookFrameParts* parts = nullptr, QWidget* parent = nullptr);
    ~TBibleContentFrame() override;

    void SetParagraphMode(bool on);
    void SetRedLetters(bool on);
    void SetShowStrongs(bool on);
    bool ParagraphMode() const { return FParagraphMode; }
    bool RedLetters() const { return FRedLetters; }
    bool ShowStrongs() const { return FShowStrongs; }
    // The cross-reference pane right of the text, made when it is first shown; it follows the
    // current verse while it is visible.
    void SetXRefPaneVisible(bool visible);
    bool XRefPaneWanted() const { return FXRefsWanted; }
    TXRefFrame* XRefPane() const { return FXRefPane; }
    void ResetXRefPane();
    void ShowXRefs();
    // The book frame's panes with the cross-reference pane after the page.
    std::vector<QWidget*> KeyPanes() override;
    // A reference of the pane: the book at the position (a negative one is a note's).
    void OpenCrossReference(const TLibraryBookPtr& book, int32_t position);
    // The cross-reference window of the current verse.
    void OpenTSKForLocation();
    bool StrongsAvailable() const { return FStrongsAvailable; }
    void StepVerse(TVerseStep step);
    void PrevChapterBtnClick() { StepVerse(vsPreviousChapter); }
    void NextChapterBtnClick() { StepVerse(vsNextChapter); }
    void UpdateVerseMarker();
    void ShowVerseMarker(int32_t position);
    void RemoveVerseMarker();
    // The click of a verse at a point of the page (the click record's point).
    void VerseClick(const TPageClick& click);
    // A wheel turn: positive steps one verse back, negative one on.
    void WheelScroll(int32_t delta);
    // Called when a verse click has been placed (for tests and the notes pane).
    std::function<void(int32_t position)> OnVerseClicked;
    // The note icon of a verse was clicked: the notes of that position.
    std::function<void(const std::string& alt)> OnShowNotes;

    int32_t GetTopPosition() override;
    void ApplyParameters() override;
    int32_t GetStartPosition() override;
    void SetupView() override;
    using TScriptureContentFrame::UpdateNavigationButtons;
    void UpdateNavigationButtons(int32_t position) override;
    bool HandleKey(const TKeyShift& key) override;
    void BookSwitching(bool after) override;
    bool GoToBibleLocation(TVerseRef ref) override;

  protected:
    void ButtonClick(const std::string& name) override;
    // A link inside a verse makes that verse current before it is followed.
    void LinkClicking(const TLinkRequest& request) override;
    bool FollowsOnLinking(TVerseRef shared) const override;
    void MoveScrolling(int32_t position) override;

  private:
    // The hand at the verse; none when the verse has no position.
    void MarkVerse(TVerseRef verse);
    // The verse of the unit anchor becomes current when it is another one.
    void MakeVerseCurrent(const std::string& anchor);
    void SetButton(const char* name, bool down);
    void EnableButton(const char* name, bool enabled);

    // The display options; the buttons only show them.
    bool FParagraphMode = false;
    bool FRedLetters = false;
    bool FShowStrongs = false;
    bool FStrongsAvailable = false;
    bool FXRefsWanted = false;
    bool FOptionsSetUp = false;
    TVerseRef FSavedLocation = 0;
    TXRefFrame* FXRefPane = nullptr;
};

}  // namespace orinthe
