// The cross-reference pane: for one verse, every cross-reference that the installed collections,
// the user's documents and downloads and the personal notes hold, as a tree of categories, books
// and references (reading/XRefs/Core/XRefPaneNodes.h) under the toolbar "XRefPaneToolbar". The
// Bible window docks it beside its text; the cross-reference window is this pane alone.
//
// Gathering reads every selected book, so owners pass verse changes through SetVerseLater: moves
// less than 250 ms apart cost one gathering, of the last verse. A gathering runs in a posted call
// after "Loading..." has been drawn; a verse asked for meanwhile is the one gathered, and a verse
// asked for during a gathering waits for the next. Which books take part comes from the desktop
// folder's "xrefoptions.ini" (reading/XRefs/Core/XRefSelections.h); the documents and downloads the
// library adds later join through its subscription, a document removed from My Documents leaves
// the tree at once, and a rebuilt library is read again.
//
// Resting on a reference of a collection pops its verse up (the smart-link manager), its text
// cached for 40 references and emptied at every verse.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QWidget>

#include <functional>
#include <memory>
#include <string>

#include "engine/Library/FileNotifiers.h"
#include "engine/Library/LibraryManagers.h"
#include "engine/Links/CrossReferences.h"
#include "foundation/Scripture/BibleTypes.h"
#include "reading/XRefs/Core/XRefPaneNodes.h"
#include "reading/XRefs/Core/XRefSelections.h"

class QAbstractItemModel;
class QTimer;

namespace orinthe {

class TCaptionTreeView;
class TUIToolbar;
class TXRefPopups;
class TXRefTreeNodes;

inline constexpr int32_t kXRefLatentInterval = 250;

// The toolbar of the definition from the program's toolbar manager; null (logged) when there is
// no manager or the definition cannot be made.
TUIToolbar* CreateXRefToolbar(const char* name, QWidget* parent);

class TXRefFrame : public QWidget {
    Q_OBJECT

  public:
    // Over the program's library manager and the current desktop's folder.
    explicit TXRefFrame(QWidget* parent = nullptr);
    // Over a library (null: none) and a desktop folder (its "xrefoptions.ini" and notes); the
    // library must outlive the pane.
    TXRefFrame(TLibraryManager* library, const std::string& desktopFolder,
               QWidget* parent = nullptr);
    ~TXRefFrame() override;

    // Shows the verse's cross-references; nothing when it is the verse shown.
    void SetVerse(TVerseRef verse);
    // SetVerse 250 ms after the last call.
    void SetVerseLater(TVerseRef verse);
    // Empties the tree and forgets the verse.
    void ClearVerse();
    void HideOptionButtons();
    void OptionsClick() {}
    // Reads the selection and the library's collections again.
    void ReloadSelection();

    TVerseRef Verse() const { return FVerse; }
    bool Busy() const { return FBusy; }
    bool GatheringPending() const { return FGatherPosted; }
    int32_t GatherCount() const { return FGatherCount; }
    const TXRefSelection& Selection() const { return FSelection; }
    TCaptionTreeView* Tree() const { return FTree; }
    QAbstractItemModel* Model() const;
    TXRefPaneTree& PaneTree();
    TUIToolbar* Toolbar() const { return FToolbar; }
    QTimer* LatentTimer() const { return FTimer; }
    TXRefPopups* Popups() const { return FPopups; }
    // The label's text (the verse, abbreviated).
    std::string RefLabel() const { return FRefLabel; }

    // A reference was clicked: its library book and value (negative for a note).
    std::function<void(const TLibraryBookPtr& book, int32_t value)> OnXRefClick;
    std::function<void(TXRefFrame* pane)> OnTearOff;

  private:
    void Build();
    void Gather();
    void ShowTree();
    void ExpandSingleChildren(const QModelIndex& parent);
    void EntryClick(const QModelIndex& index);
    void DocumentFileChanged(const std::string& fileName, TFileChangeKind kind);
    void LibraryRebuilding(TLibraryManager* library);
    void LibraryChanged(TLibraryManager* library);
    void Subscribe();
    void Unsubscribe();

    TLibraryManager* FLibrary = nullptr;
    std::string FDesktopFolder;
    TXRefSelection FSelection;
    TXRefBookList FNoXRefBooks;
    std::unique_ptr<TCrossReferenceTree> FXRefTree;
    std::unique_ptr<TXRefTreeNodes> FNodes;
    TCaptionTreeView* FTree = nullptr;
    TUIToolbar* FToolbar = nullptr;
    QTimer* FTimer = nullptr;
    TXRefPopups* FPopups = nullptr;
    std::string FRefLabel;
    TVerseRef FVerse = 0;
    TVerseRef FPendingVerse = 0;
    TVerseRef FLatentVerse = 0;
    bool FBusy = false;
    bool FGatherPosted = false;
    bool FShownOnce = false;
    bool FRebuilt = false;
    bool FSubscribed = false;
    bool FProgramLibrary = false;
    int32_t FGatherCount = 0;
    std::string FDocumentsFolder;
};

}  // namespace orinthe
