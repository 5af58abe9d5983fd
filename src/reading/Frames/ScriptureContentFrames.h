// The frame of commentaries and other books keyed by Scripture: a book frame with a location box
// listing the Bible books the commentary covers, the verse last asked for (kept while the entry
// shown covers it), and the link button that joins the window to the linked windows, so that it
// follows the verse of linked Bibles and moves them when the user moves it.
//
// The Bible frame builds on it for the location box and the linking.
//
// Thread-safety: GUI thread only.
#pragma once

#include <memory>
#include <string>

#include "reading/Frames/BookContentFrames.h"
#include "reading/Frames/Core/ContentSyncing.h"
#include "reading/Frames/Core/ScriptureLocations.h"

namespace orinthe {

class TUIToolbar;

// The help topics of the windows (F1).
inline constexpr int32_t kBibleHelpContext = 1000;
inline constexpr int32_t kCommentaryHelpContext = 1010;
inline constexpr int32_t kLiteratureHelpContext = 1040;

// Arms the manager to broadcast on the next turn of the event loop whenever an announcement
// starts waiting (the idle moment); several share one turn. A manager freed by then is left
// alone.
void BroadcastWhenIdle(TContentSyncManager& manager);

class TScriptureContentFrame : public TBookContentFrame {
    Q_OBJECT

  public:
    explicit TScriptureContentFrame(IBookFrameParts* parts = nullptr, QWidget* parent = nullptr);
    ~TScriptureContentFrame() override;

    // The location box was confirmed.
    void Navigate();
    void SetLinked(bool linked, bool announce);
    bool Linked() const { return FLinked; }
    // The verse the location box shows.
    TVerseRef BoxLocation() const { return FLocations ? FLocations->Location() : 0; }
    TVerseRef RequestedLocation() const { return FRequestedLocation; }
    TUIToolbar* Toolbar() const { return FToolbar; }
    TClient* SyncClient() const { return FClient; }

    bool GoToBibleLocation(TVerseRef ref) override;
    using TBookContentFrame::UpdateNavigationButtons;
    void UpdateNavigationButtons(int32_t position) override;
    void SetupView() override;
    void ApplyParameters() override;
    int32_t GetStartPosition() override;
    void BookSwitching(bool after) override;
    void PositionChanged(int32_t position) override;
    std::string GetContentURL() override;
    void FocusNavigator() override;

  protected:
    // For the Bible frame: its own toolbar definition.
    TScriptureContentFrame(const char* toolbarName, IBookFrameParts* parts, QWidget* parent);
    void ButtonClick(const std::string& name) override;
    // The location callback of the window's registration.
    void SyncLocation(TClient* sender, TVerseRef location);
    // Whether following the shared location on linking is wanted (the Bible frame asks more).
    virtual bool FollowsOnLinking(TVerseRef shared) const;
    TScriptureLocation& Locations() { return *FLocations; }
    bool SetUpDone() const { return FSetUpDone; }
    // Makes the location list on the reader and gives it to the location box.
    void MakeLocationList();
    // The start of the verse range a (set-wide) position covers.
    TVerseRef VerseAt(int32_t position);

  private:
    class TLocationBox;
    TUIToolbar* FToolbar = nullptr;
    std::unique_ptr<TLocationBox> FBox;
    std::shared_ptr<TScriptureLocation> FLocations;
    TClient* FClient = nullptr;
    TVerseRef FRequestedLocation = 0;
    bool FLinked = false;
    bool FSetUpDone = false;
};

// The frame of literature and of every book kind without a frame of its own.
class TLitContentFrame : public TBookContentFrame {
    Q_OBJECT

  public:
    explicit TLitContentFrame(IBookFrameParts* parts = nullptr, QWidget* parent = nullptr);
    TUIToolbar* Toolbar() const { return FToolbar; }

  private:
    TUIToolbar* FToolbar = nullptr;
};

// A toolbar of the definition placed at the top of the frame; null without a toolbar manager.
TUIToolbar* MakeFrameToolbar(TBookContentFrame& frame, const char* name);

}  // namespace orinthe
