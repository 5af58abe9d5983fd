// The two cross-reference windows. TXRefContentFrame shows one installed collection for one verse:
// a root "Cross references for <verse>" over the verse's headings and references, a location box,
// previous and next verse buttons, window linking and a book selector for another collection
// (toolbar "XRefToolbar"). TTSKContentFrame is the cross-reference pane alone, for the links to
// publisher 0, book -102 ("TSK:ref=" content links).
//
// A click on the root opens the verse in a Bible, a click on a reference its verse in the
// default Bible; resting on a reference pops its verse up.
//
// Thread-safety: GUI thread only.
#pragma once

#include <memory>
#include <string>

#include "engine/Library/LibraryManagers.h"
#include "reading/Frames/BookOpeners.h"
#include "reading/Frames/Core/ContentSyncing.h"
#include "reading/Frames/Core/ScriptureLocations.h"
#include "reading/XRefs/Core/XRefWindows.h"
#include "shell/Content/ContentFrames.h"

class QStandardItemModel;

namespace orinthe {

class TCaptionTreeView;
class TUIToolbar;
class TXRefFrame;
class TXRefPopups;

class TXRefContentFrame : public TContentFrame, public IOwnBookLoad {
    Q_OBJECT

  public:
    // The collections of the library (the program's manager when null), linked to the other
    // windows through the manager (none: never linked); both must outlive it.
    explicit TXRefContentFrame(TLibraryManager* library = nullptr,
                               TContentSyncManager* sync = nullptr, QWidget* parent = nullptr);
    ~TXRefContentFrame() override;

    void OwnLoadBook(const TLibraryBookPtr& book) override;
    void LoadBook(const TLibraryBookPtr& book) { OwnLoadBook(book); }

    std::string GetCaption() override { return FTitle; }
    std::string GetShortCaption() override { return FShortName; }
    std::string GetContentURL() override;
    void FocusNavigator() override;
    void SetDragHandlers(const TStartDrag& startDrag) override;

    // The user confirmed the location box's text.
    void NavigatorChanged();
    void Step(int32_t direction);
    void SetLinked(bool linked);
    void ToolbarClick(const std::string& name);

    bool Linked() const { return FLinked; }
    TClient* SyncClient() const { return FClient; }
    TVerseRef Verse() const { return FLocation ? FLocation->Location() : 0; }
    const TXRefArray& Items() const { return FItems; }
    const std::string& RootCaption() const { return FRootCaption; }
    TUIToolbar* Toolbar() const { return FToolbar; }
    TCaptionTreeView* Tree() const { return FTree; }
    // The text of the location box.
    std::string NavigatorText() const;

  private:
    class TNavigatorBox;
    // True when the collection was found.
    bool ShowVerse(TVerseRef verse);
    void LocationReceived(TVerseRef verse);
    void TreeClick(const QModelIndex& index);
    bool IsReference(const QModelIndex& index) const;
    TContentSyncManager* ContentSyncManager() const { return FSync; }

    TLibraryManager* FLibrary;
    TContentSyncManager* FSync;
    std::string FTitle, FShortName;
    TUIToolbar* FToolbar = nullptr;
    std::unique_ptr<TNavigatorBox> FBox;
    std::shared_ptr<TScriptureLocation> FLocation;
    TCaptionTreeView* FTree = nullptr;
    std::unique_ptr<QStandardItemModel> FModel;
    TXRefPopups* FPopups = nullptr;
    TXRefArray FItems;
    std::string FRootCaption;
    bool FLinked = false;
    TClient* FClient = nullptr;
};

inline constexpr int32_t kTSKHelpContext = 1080;

class TTSKContentFrame : public TContentFrame {
    Q_OBJECT

  public:
    explicit TTSKContentFrame(TLibraryManager* library = nullptr, QWidget* parent = nullptr);

    // Shows the verse of the "ref" parameter.
    void ShowReference();
    void XRefClicked(const TLibraryBookPtr& book, int32_t value);
    TXRefFrame* XRefs() const { return FXRefs; }

    std::string GetShortCaption() override { return kTSKShortCaption; }
    std::string GetCaption() override { return kTSKCaption; }
    std::string GetContentURL() override;

  private:
    TXRefFrame* FXRefs = nullptr;
    TVerseRef FVerse = 0;
};

// The collection windows for the book opener.
void InstallXRefViews(TBookOpener& opener, TContentSyncManager& sync);
// The cross-reference window of the TSK links, at the reference of its parameters.
TContentFrame* MakeTSKView(const TParamLines& params);
// Hides and empties the cross-reference pane of a Bible view (the library is rebuilt).
void ClearCrossReferences(TContentFrame* frame);

}  // namespace orinthe
