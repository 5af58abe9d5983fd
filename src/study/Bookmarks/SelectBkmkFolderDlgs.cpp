/*
 * Shows a folder tree with OK and Cancel and passes the picked folder's identifier to a callback.
 * The constructor wires the tree, the buttons and the finished signal; Start then stores the
 * callback and opens the dialog without waiting. However the dialog finishes, the handler of that
 * signal works out the answer and runs the callback.
 */
#include "study/Bookmarks/SelectBkmkFolderDlgs.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "shell/Dialogs/Core/HelpPages.h"
#include "shell/MainWindow/Core/CommandGuards.h"
#include "study/Bookmarks/Core/BookmarkDialogRules.h"
#include "study/Bookmarks/Core/BookmarkTrees.h"
#include "ui/DialogButtons.h"

namespace orinthe {

TSelectBkmkFolderDlg::TSelectBkmkFolderDlg(QWidget* parent, std::unique_ptr<TTreeNode> root)
    : QDialog(parent), FRoot(std::move(root)) {
    setProperty(kHelpContextProperty, kBookmarkDialogHelpContext);
    setWindowTitle("Select Folder");
    setObjectName("SelectBkmkFolderDlg");
    auto* label = new QLabel("Select a bookmark folder", this);
    FTree = new TBookmarkTreeFrame(this);
    FTree->setObjectName("BookmarkTree");
    FTree->Tree()->header()->hide();
    FTree->setMinimumSize(249, 265);
    FTree->SetNameColumnFillsFrame(true);
    const TOKCancelButtons buttons = MakeOKCancelButtons(*this);
    FOK = buttons.OK;
    FOK->setEnabled(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(FTree, 1);
    layout->addWidget(buttons.Box);

    connect(buttons.Box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    // A tree taking the keyboard focus makes its first node current by itself, without
    // selecting it: that is no node the user focused.
    FTree->OnFocusChanged = [this] {
        QTreeView* tree = FTree->Tree();
        FOK->setEnabled(FTree->FocusedItem().has_value() &&
                        tree->selectionModel()->isSelected(tree->currentIndex()));
    };
    FTree->OnDoubleClick = [this] { accept(); };
    connect(this, &QDialog::finished, this, [this](int result) {
        // Taken out of the member before the call, so that the callback may call Start again
        // without losing its new callback, and each Start is answered at most once.
        TDone done = std::move(FDone);
        FDone = {};
        if (!done) return;
        std::optional<int32_t> folder;
        // An empty answer stands both for Cancel and for an accept with no sub-folder focused.
        if (result == QDialog::Accepted) folder = ChosenFolder();
        RunGuarded("SelectFolder", [&] { done(folder); });
    });
    // Comes last, so that the handlers and the OK button they use exist before the tree gets nodes
    // to show.
    FTree->SetRoot(FRoot.get());
}

TSelectBkmkFolderDlg::~TSelectBkmkFolderDlg() {
    // FRoot is freed with the members, before the QWidget base deletes its child widgets, so the
    // frame has to let go of the nodes first.
    FTree->SetRoot(nullptr);
}

void TSelectBkmkFolderDlg::Start(TDone done) {
    FDone = std::move(done);
    open();
}

std::optional<int32_t> TSelectBkmkFolderDlg::ChosenFolder() const {
    if (TTreeNode* folder = FTree->FocusedSubfolder()) return folder->Id();
    return std::nullopt;
}

}  // namespace orinthe
