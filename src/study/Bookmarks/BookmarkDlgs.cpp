/*
 * Shows the desktop's bookmarks in a folder tree and carries out the commands on the focused
 * entry. The constructor attaches the bookmarks of each readable book to the folder tree it owns
 * and only then gives the tree to the frame; Start reports problems and opens the dialog. Focus
 * changes in the frame lead to UpdateButtons, which enables the commands that fit the entry.
 * Commands change the objects in memory and their files, and the tree frame follows by notices,
 * removed rows or a rebuild.
 */
#include "study/Bookmarks/BookmarkDlgs.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPointer>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "engine/Library/LibraryManagers.h"
#include "engine/UserPrompts.h"
#include "shell/Dialogs/AppDialogs.h"
#include "shell/MainWindow/Core/CommandGuards.h"
#include "study/Bookmarks/SelectBkmkFolderDlgs.h"
#include "study/Bookmarks/Core/BookmarkTrees.h"
#include "ui/BrowserView.h"

namespace orinthe {

namespace {

// One row per button. Name becomes the object name that Button() searches for, so the two must
// stay in step. A null Click means the constructor connects the button separately.
struct TButtonDef {
    const char* Name;
    const char* Caption;
    void (TBookmarkDlg::*Click)();
};

const TButtonDef kButtons[] = {
    {"GoToButton", "Go To", &TBookmarkDlg::GoToButtonClick},
    {"NewFolderButton", "New folder...", &TBookmarkDlg::NewFolderButtonClick},
    {"RenameButton", "Rename", &TBookmarkDlg::RenameButtonClick},
    {"DeleteButton", "Delete", &TBookmarkDlg::DeleteButtonClick},
    {"MoveButton", "Move to...", &TBookmarkDlg::MoveButtonClick},
    {"CopyButton", "Copy", &TBookmarkDlg::CopyButtonClick},
    {"HelpButton", "Help", nullptr},
};

}  // namespace

TBookmarkDlg::TBookmarkDlg(QWidget* parent, const IDesktopSettings& desktop,
                           const TLibraryManager& library, TBookmarkManager& manager)
    : TBookmarkDlg(parent, desktop, LoadBookmarkFolders(desktop), library, manager) {}

TBookmarkDlg::TBookmarkDlg(QWidget* parent, const IDesktopSettings& desktop,
                           std::unique_ptr<TTreeNode> root, const TLibraryManager& library,
                           TBookmarkManager& manager)
    : QDialog(parent), FDesktop(desktop), FRoot(std::move(root)) {
    setWindowTitle("Manage and Use Bookmarks");
    setProperty(kHelpContextProperty, kBookmarkDialogHelpContext);
    setObjectName("BookmarkDlg");
    InputQuery = DialogInputQuery(this);

    TLibraryBookList books;
    ListBookmarkedBooks(books, desktop.GetFolder(), library.Books());
    for (const TLibraryBookPtr& book : books) {
        TBookmarkListPtr list;
        try {
            list = manager.GetList(book->PubNum, book->BookNum);
        } catch (const EBookmarkFileError& e) {
            // A book whose file fails is skipped. Its error is kept for Start only when the
            // manager returns true here, so a book can be left out without an entry in
            // FLoadErrors.
            if (manager.TakeDamageReport(e.what())) FLoadErrors.push_back(e.what());
            continue;
        }
        list->SetTitle(library.GetBookTitle(*book, true));
        for (int32_t i = 0; i < list->Count(); ++i) {
            TBookmark& bookmark = list->GetItem(i);
            // The folder tree gets a bare pointer to the bookmark, filed by its Category. FLists
            // keeps the list, and so the bookmark, for as long as the dialog lives.
            FRoot->AttachBookmark(&bookmark, bookmark.Category);
        }
        FLists.push_back(std::move(list));
    }

    FTree = new TBookmarkTreeFrame(this);
    FTree->setObjectName("BookmarkTree");
    FTree->SetManageSort(true);
    FTree->setMinimumSize(401, 276);
    FTree->Tree()->header()->resizeSection(0, 240);
    auto* buttons = new QVBoxLayout;
    for (const TButtonDef& def : kButtons) {
        auto* button = new QPushButton(def.Caption, this);
        button->setObjectName(def.Name);
        button->setAutoDefault(false);
        buttons->addWidget(button);
        if (def.Click)
            connect(button, &QPushButton::clicked, this,
                    [this, def] { RunGuarded(def.Name, [this, def] { (this->*def.Click)(); }); });
    }
    connect(Button("HelpButton"), &QPushButton::clicked, this,
            [] { RunGuarded("HelpButton", [] { ShowHelpContext(kBookmarkDialogHelpContext); }); });
    buttons->addStretch();
    auto* close = new QPushButton("Close", this);
    close->setObjectName("CloseButton");
    close->setAutoDefault(false);
    buttons->addWidget(close);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(FTree, 1);
    layout->addLayout(buttons);

    FTree->OnFocusChanged = [this] { UpdateButtons(); };
    // A double click also lands on folders, which the view expands or collapses. The Go To
    // button's state decides whether the click counts as Go To.
    FTree->OnDoubleClick = [this] {
        if (Button("GoToButton")->isEnabled())
            RunGuarded("GoToButton", [this] { GoToButtonClick(); });
    };
    connect(this, &QDialog::finished, this, [this](int result) {
        TGoTo goTo = std::move(FGoTo);
        FGoTo = {};
        // Close accepts the dialog too, so an accepted result does not prove a Go To. FLink is
        // filled only by GoToButtonClick, and its being non-empty makes the difference.
        if (goTo && result == QDialog::Accepted && !FLink.empty()) goTo(FLink);
    });
    FTree->SetRoot(FRoot.get());
    UpdateButtons();
}

TBookmarkDlg::~TBookmarkDlg() {
    // The frame outlives FRoot and FLists, being a child widget that the base destructor deletes.
    // It must let go of them first.
    FTree->SetRoot(nullptr);
}

void TBookmarkDlg::Start(TGoTo goTo) {
    for (const std::string& error : FLoadErrors)
        UserPrompter().ShowMessage(TPromptKind::pkError, error);
    // Both lists must be empty for the hint: after a reported read error, "no bookmarks" would
    // mislead.
    if (FLists.empty() && FLoadErrors.empty())
        UserPrompter().ShowMessage(TPromptKind::pkInformation, kNoBookmarksMessage);
    FGoTo = std::move(goTo);
    open();
}

QPushButton* TBookmarkDlg::Button(const char* name) const {
    // An unknown name gives null, and the callers here use the result unchecked.
    return findChild<QPushButton*>(name);
}

// The pointer leads into FFocused, which the next call overwrites. Code that causes a focus change
// must copy the item first, because that change calls UpdateButtons and so this method.
const TBookmarkTreeItem* TBookmarkDlg::Focused() const {
    FFocused = FTree->FocusedItem();
    return FFocused ? &*FFocused : nullptr;
}

void TBookmarkDlg::UpdateButtons() {
    const TManageButtonStates states = ManageButtonStates(*FRoot, Focused());
    Button("GoToButton")->setEnabled(states.GoTo);
    // Go To is the default button only while it can act, so Enter follows the focused entry.
    Button("GoToButton")->setDefault(states.GoTo);
    Button("MoveButton")->setEnabled(states.Move);
    Button("CopyButton")->setEnabled(states.Copy);
    Button("RenameButton")->setEnabled(states.Rename);
    Button("DeleteButton")->setEnabled(states.Delete);
}

void TBookmarkDlg::GoToButtonClick() {
    // With no bookmark focused FLink stays empty: the dialog closes and the callback hears
    // nothing.
    if (TBookmark* bookmark = FTree->FocusedBookmark()) FLink = BookmarkLink(*bookmark);
    accept();
}

void TBookmarkDlg::NewFolderButtonClick() {
    FTree->NewFolder(InputQuery, FDesktop, [this] { UpdateButtons(); });
}

void TBookmarkDlg::RenameButtonClick() {
    const TBookmarkTreeItem* focused = Focused();
    if (!focused) return;
    // The box is modal over this dialog: the entry stays as it is until the answer.
    if (TTreeNode* folder = FTree->FocusedSubfolder()) {
        InputQuery(kRenameFolderTitle, kRenamePrompt, folder->Name(),
                   [this, folder](const std::string& name) {
                       const std::string old = folder->Name();
                       // An unchanged name writes no file.
                       if (name == old) return;
                       folder->Rename(name);
                       try {
                           SaveBookmarkFolders(*FRoot, FDesktop);
                       } catch (...) {
                           // The new name is set before saving because the save writes the tree as
                           // it stands. A failed save puts the old name back, and the error goes
                           // on to the caller.
                           folder->Rename(old);
                           throw;
                       }
                   });
    } else if (TBookmark* bookmark = focused->Bookmark) {
        // Taken now, since the item behind the focused pointer can be replaced before the answer
        // comes.
        TTreeNode* holder = focused->Folder;
        InputQuery(kRenameBookmarkTitle, kRenamePrompt, bookmark->Name,
                   [bookmark, holder](const std::string& name) {
                       const std::string old = bookmark->Name;
                       if (name == old) return;
                       bookmark->Name = name;
                       try {
                           // A bookmark without an Owner is renamed in memory alone.
                           if (bookmark->Owner) bookmark->Owner->SaveToFile();
                       } catch (...) {
                           bookmark->Name = old;
                           throw;
                       }
                       // The model watches folders, not bookmarks. The holding folder therefore
                       // sends the notice, on which the model repaints that folder's children.
                       holder->Notify(kTreeNodeChanged);
                   });
    }
}

void TBookmarkDlg::DeleteButtonClick() {
    const TBookmarkTreeItem* focused = Focused();
    // The rule is checked here too, as this public method can be called without its button.
    if (!focused || !ManageButtonStates(*FRoot, focused).Delete) return;
    // A copy is needed: removing rows can move the focus, which refills FFocused.
    const TBookmarkTreeItem item = *focused;
    if (UserPrompter().Ask(TPromptKind::pkConfirmation, DeleteQuestion(item),
                           TPromptButtons::pbYesNo, TPromptAnswer::paNo) != TPromptAnswer::paYes)
        return;
    auto removeRow = [this](TBookmark& bookmark) { FTree->DeleteBookmarkNode(bookmark); };
    if (item.IsFolder()) {
        DeleteFolderBookmarks(*item.Folder, removeRow);
        // The folder's bookmarks go first, while the folder still exists. After this line
        // item.Folder must not be used; the folder file is then written from the remaining tree.
        item.Folder->Parent()->DeleteChild(*item.Folder);
        SaveBookmarkFolders(*FRoot, FDesktop);
    } else {
        DeleteFiledBookmark(*item.Folder, *item.Bookmark, removeRow);
    }
    UpdateButtons();
}

void TBookmarkDlg::MoveButtonClick() {
    TBookmark* bookmark = FTree->FocusedBookmark();
    if (!bookmark) return;
    QPointer<TBookmarkDlg> self = this;
    LoadFoldersForDialog(FDesktop, [self, bookmark](std::unique_ptr<TTreeNode> folders) {
        // A question about the folder file may have come between.
        if (!self || self->FTree->FocusedBookmark() != bookmark) return;
        self->ChooseMoveTarget(*bookmark, std::move(folders));
    });
}

void TBookmarkDlg::ChooseMoveTarget(TBookmark& bookmark, std::unique_ptr<TTreeNode> folders) {
    // The chooser gets a separately loaded tree, so its answer is a folder id, which MoveBookmark
    // resolves in FRoot. Pointers from one tree mean nothing in the other.
    auto* select = new TSelectBkmkFolderDlg(this, std::move(folders));
    select->setAttribute(Qt::WA_DeleteOnClose);
    // The chooser is a child of this dialog: it never answers after this one is gone.
    select->Start([this, bookmark = &bookmark](std::optional<int32_t> folderId) {
        // No id means no folder was chosen, and nothing changes.
        if (!folderId) return;
        const TMoveResult result =
            MoveBookmark(*FRoot, *bookmark, *folderId,
                         [this](TBookmark& moved) { FTree->DeleteBookmarkNode(moved); });
        // The removal callback only takes out the old row; after a successful move the rebuild
        // brings the bookmark up under its new folder.
        if (result == TMoveResult::mrAlreadyThere)
            UserPrompter().ShowMessage(TPromptKind::pkInformation, kAlreadyInFolderMessage);
        else if (result == TMoveResult::mrMoved)
            FTree->Rebuild();
        UpdateButtons();
    });
}

void TBookmarkDlg::CopyButtonClick() {
    // The same selection goes out as HTML and as plain text, so the place of pasting can take
    // either.
    const TBookmarkClipboard lines = BookmarkClipboardLines(CopySelection(*FRoot, Focused()));
    TBrowserView::CopyHtmlToClipboard(lines.Html, lines.Text);
}

}  // namespace orinthe
