/*
 * Builds and runs the dialog that asks for a new bookmark's name and folder. The constructor takes
 * over a loaded folder tree and shows it in a part that starts hidden; Start then supplies the
 * proposed name, the fallback folder and the callback, and opens the dialog without blocking.
 * Closing it reaches one finished handler, which settles the folder and answers. The wrapper at
 * the end loads the folders first and makes a dialog that deletes itself on closing.
 */
#include "study/Bookmarks/AddBookmarkDlgs.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTreeView>
#include <QVBoxLayout>

#include "shell/Desktops/Core/DesktopHooks.h"
#include "shell/Dialogs/Core/HelpPages.h"
#include "shell/MainWindow/Core/CommandGuards.h"
#include "study/Bookmarks/Core/BookmarkTrees.h"

namespace orinthe {

namespace {

constexpr const char* kCreateCompact = "Create in >>";
constexpr const char* kCreateExpanded = "Create in <<";

}  // namespace

TAddBookmarkDlg::TAddBookmarkDlg(QWidget* parent, const IDesktopSettings& desktop)
    : TAddBookmarkDlg(parent, desktop, LoadBookmarkFolders(desktop)) {}

TAddBookmarkDlg::TAddBookmarkDlg(QWidget* parent, const IDesktopSettings& desktop,
                                 std::unique_ptr<TTreeNode> root)
    : QDialog(parent), FDesktop(desktop), FRoot(std::move(root)) {
    setProperty(kHelpContextProperty, kAddBookmarkHelpContext);
    setWindowTitle("Add Bookmark");
    setObjectName("AddBookmarkDlg");
    InputQuery = DialogInputQuery(this);

    auto* label = new QLabel("&Name:", this);
    FName = new QLineEdit(this);
    FName->setObjectName("BookmarkName");
    label->setBuddy(FName);
    auto* picture = new QLabel(this);
    picture->setPixmap(style()->standardIcon(QStyle::SP_FileLinkIcon).pixmap(32, 32));
    auto* note = new QLabel(
        "This bookmark will be added to your list of bookmarks, which are available from the "
        "View|Bookmarks menu option.",
        this);
    note->setWordWrap(true);
    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("OKButton");
    ok->setDefault(true);
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("CancelButton");
    FCreate = new QPushButton(kCreateCompact, this);
    FCreate->setObjectName("CreateButton");
    // Without auto-default, Enter goes to OK even while this button has the focus.
    FCreate->setAutoDefault(false);

    FFolderPart = new QWidget(this);
    FTree = new TBookmarkTreeFrame(FFolderPart);
    FTree->setObjectName("BookmarkTree");
    FTree->Tree()->header()->hide();
    FTree->setMinimumSize(345, 249);
    FTree->SetNameColumnFillsFrame(true);
    auto* newFolder = new QPushButton("New...", FFolderPart);
    newFolder->setObjectName("Button1");
    newFolder->setAutoDefault(false);
    auto* folderLayout = new QHBoxLayout(FFolderPart);
    folderLayout->setContentsMargins(0, 0, 0, 0);
    folderLayout->addWidget(FTree, 1);
    auto* folderButtons = new QVBoxLayout;
    folderButtons->addWidget(newFolder);
    folderButtons->addStretch();
    folderLayout->addLayout(folderButtons);

    auto* grid = new QGridLayout;
    grid->addWidget(picture, 0, 0, 2, 1, Qt::AlignTop);
    grid->addWidget(note, 0, 1);
    grid->addWidget(label, 1, 1);
    grid->addWidget(FName, 2, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(FCreate);
    buttons->addStretch();
    grid->addLayout(buttons, 0, 2, 3, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(FFolderPart);
    // The fixed-size constraint ties the window to its layout's size hint, so it grows and shrinks
    // as the folder part is shown and hidden. The user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(FCreate, &QPushButton::clicked, this,
            [this] { RunGuarded("CreateButtonClick", [this] { CreateButtonClick(); }); });
    connect(newFolder, &QPushButton::clicked, this,
            [this] { RunGuarded("NewFolderClick", [this] { NewButtonClick(); }); });
    // Runs for OK and for Cancel alike; the callback's first argument tells them apart. The
    // callback is moved out and cleared before the call, so a second finish finds nothing to call.
    connect(this, &QDialog::finished, this, [this](int result) {
        IAddBookmarkDialog::TDone done = std::move(FDone);
        FDone = {};
        if (!done) return;
        int32_t folder = FFolder;
        // A focused sub-folder wins over the folder given to Start: with 5 given and sub-folder 8
        // focused the answer is 8, with no sub-folder focused it is 5. The tree is asked even
        // while collapsed, so a choice made before collapsing still counts.
        if (TTreeNode* subfolder = FTree->FocusedSubfolder()) folder = subfolder->Id();
        const std::string name = FName->text().toStdString();
        RunGuarded("AddBookmark", [&] { done(result == QDialog::Accepted, name, folder); });
    });
    FTree->SetRoot(FRoot.get());
    SetExpanded(false);
}

TAddBookmarkDlg::~TAddBookmarkDlg() {
    // The tree frame is a child widget and dies in the base destructor, after FRoot is gone.
    // Detaching it here keeps its model from reaching freed folders.
    FTree->SetRoot(nullptr);
}

void TAddBookmarkDlg::Start(const std::string& name, int32_t folder,
                            IAddBookmarkDialog::TDone done) {
    FName->setText(QString::fromStdString(name));
    FName->selectAll();
    FName->setFocus();
    FFolder = folder;
    FDone = std::move(done);
    open();
}

void TAddBookmarkDlg::SetExpanded(bool expanded) {
    FExpanded = expanded;
    FFolderPart->setVisible(expanded);
    FCreate->setText(expanded ? kCreateExpanded : kCreateCompact);
    // The hidden tree can no longer take input, so the focus goes back to the name, selected for
    // overtyping.
    if (!expanded) {
        FName->selectAll();
        FName->setFocus();
    }
}

void TAddBookmarkDlg::CreateButtonClick() {
    SetExpanded(!FExpanded);
}

void TAddBookmarkDlg::NewButtonClick() {
    FTree->NewFolder(InputQuery, FDesktop);
}

void TAddBookmarkDialog::ExecuteAddBookmarkDialog(const std::string& caption, int32_t folder,
                                                  TDone done) {
    // Held weakly because a question about the folder file can delay the dialog; if the window has
    // gone by then, the dialog opens without a parent.
    QPointer<QWidget> parent = FParent ? FParent.data() : QApplication::activeWindow();
    const IDesktopSettings& desktop = FDesktop ? *FDesktop : CurrentDesktopSettings();
    // The desktop is captured by address, so it must outlive a late answer to that question.
    LoadFoldersForDialog(desktop, [parent, desktop = &desktop, caption, folder,
                                   done = std::move(done)](std::unique_ptr<TTreeNode> root) {
        auto* dialog = new TAddBookmarkDlg(parent, *desktop, std::move(root));
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->Start(caption, folder, done);
    });
}

}  // namespace orinthe
