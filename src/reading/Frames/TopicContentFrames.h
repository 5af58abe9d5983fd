// The view of a topical book (a word-indexed book of topics): the section shown is not a page
// but its outline, a tree of captions some of which are links (TopicParser.h). The toolbar's
// headword box jumps to a topic, a click on a link follows it, and the mouse over a link shows
// its verses beside the node; the pop-up goes when the mouse moves onto another entry or leaves
// the tree. Copy (with the tree focused) and Print write the outline through the export writers
// (TTopicsExport, template "Topics"). The rules without Qt are Core/TopicFrames.h.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QModelIndex>

#include <cstdint>
#include <memory>
#include <string>

#include "engine/Documents/TopicNodes.h"
#include "engine/Library/LibraryBooks.h"
#include "engine/Links/SmartLinkCaches.h"
#include "engine/Readers/ReaderIntf.h"
#include "reading/Exports/Core/ExportsIntf.h"
#include "reading/Frames/BookOpeners.h"
#include "shell/Content/ContentFrames.h"

class QMenu;

namespace orinthe {

class TCaptionTreeView;
class TTopicTreeNodes;
class TUIToolbar;
class TVirtualCombo;

inline constexpr int32_t kTopicPopupCacheSize = 20;
inline constexpr int32_t kTopicHelpContext = 1050;

class TTopicContentFrame : public TContentFrame, public IOwnBookLoad {
    Q_OBJECT

  public:
    // With the "TopicToolbar" of the program's toolbar manager when there is one; Copy and Print
    // build their container with the factory (none: they raise).
    explicit TTopicContentFrame(TExportContainerFactory exports = {}, QWidget* parent = nullptr);
    ~TTopicContentFrame() override;

    // Opens the book's reader and shows its start; raises what opening raises.
    void LoadBook(const TLibraryBookPtr& book);
    void OwnLoadBook(const TLibraryBookPtr& book) override { LoadBook(book); }
    // Shows the outline of the section holding the (set-wide) position.
    void ShowSection(int32_t position);
    // The headword box chose a word: its topic shows.
    void ComboNavigate();
    void ExpandAll();
    void CollapseAll();
    // What a click on a node's caption does: a link is followed, any other node toggles.
    void NodeClicked(const QModelIndex& index);

    // TContentFrame
    void ParamsChanged() override;
    void GoToLocation(TBookID bookID, int32_t position) override;
    std::string GetCaption() override { return FTitle; }
    std::string GetShortCaption() override { return FShortName; }
    std::string GetContentURL() override;
    void CloseDropDowns() override;
    void Print(bool preview) override;
    // The outline when the tree has the focus, else the base copy.
    void Copy() override;
    uint32_t GetCapabilities() override;
    void AfterShow() override;
    void AppDeactivated() override;
    void SetDragHandlers(const TStartDrag& startDrag) override;

    int32_t Position() const { return FPosition; }
    const TTopicNode& Root() const { return FRoot; }
    TCaptionTreeView* Tree() const { return FTree; }
    TUIToolbar* Toolbar() const { return FToolbar; }
    TVirtualCombo* Navigator() const { return FNavigator; }
    QMenu* PopupMenu() const { return FMenu; }
    IBookReader* Reader() const { return FReader.get(); }
    // The node of an index; null for the root.
    const TTopicNode* NodeOf(const QModelIndex& index) const;
    // The index of the node at that path of child numbers from the top.
    QModelIndex IndexAt(std::initializer_list<int> path) const;
    // The outline's export title: "<caption> for <headword>".
    std::string ExportTitle() const;
    // The tooltip of a node: its caption, or the verses of a link.
    std::string NodeHint(const QModelIndex& index);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void SwitchBook(const TLibraryBookPtr& book);
    void ButtonClick(const std::string& name);
    void HotChanged(const QModelIndex& index);
    void CopyInterbookLink();
    std::string NavigatorText() const;

    TUIToolbar* FToolbar = nullptr;
    TVirtualCombo* FNavigator = nullptr;
    TCaptionTreeView* FTree = nullptr;
    QMenu* FMenu = nullptr;
    std::shared_ptr<IBookReader> FReader;
    std::string FTitle, FShortName;
    int32_t FPosition = -1;
    TTopicNode FRoot;
    std::unique_ptr<TTopicTreeNodes> FNodes;
    TSmartLinkCache FPopupCache;
    TExportContainerFactory FExports;
    // The link whose pop-up shows; empty when none does.
    std::string FPopupLink;
};

// Makes the book opener open topical books in TTopicContentFrame, exporting with the factory.
void InstallTopicFrame(TBookOpener& opener, const TExportContainerFactory& exports);

}  // namespace orinthe
