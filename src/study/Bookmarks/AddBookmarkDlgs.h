// "Add Bookmark": the name of a new bookmark and, once "Create in >>" opened the folder tree,
// the folder it goes into ("New..." adds a folder there and writes the folder file at once, so
// it stays even when the dialog is then cancelled). It opens window-modal with open() and
// answers through the callback when it closes. TAddBookmarkDialog is the book windows' way to
// it: the IAddBookmarkDialog that the study tools install as the frames' default.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QDialog>
#include <QPointer>

#include <memory>
#include <string>

#include "reading/BookReading/Core/BookmarkMarkers.h"
#include "study/Bookmarks/BookmarkTreeFrames.h"

class QLineEdit;
class QPushButton;

namespace orinthe {

class TAddBookmarkDlg : public QDialog {
    Q_OBJECT
  public:
    // Over the desktop's folder tree, loaded before (LoadBookmarkFolders raises
    // EBookmarkFolderError, and no dialog is made then).
    TAddBookmarkDlg(QWidget* parent, const IDesktopSettings& desktop,
                    std::unique_ptr<TTreeNode> root);
    TAddBookmarkDlg(QWidget* parent, const IDesktopSettings& desktop);
    ~TAddBookmarkDlg() override;

    // Shows the dialog with the proposed name; Done hears the name and the folder (the focused
    // sub-folder, else Folder) on OK, once.
    void Start(const std::string& name, int32_t folder, IAddBookmarkDialog::TDone done);
    void CreateButtonClick();
    void NewButtonClick();
    bool Expanded() const { return FExpanded; }

    QLineEdit* BookmarkName() const { return FName; }
    QPushButton* CreateButton() const { return FCreate; }
    TBookmarkTreeFrame* BookmarkTree() const { return FTree; }
    TInputQuery InputQuery;

  private:
    void SetExpanded(bool expanded);

    const IDesktopSettings& FDesktop;
    std::unique_ptr<TTreeNode> FRoot;
    QLineEdit* FName;
    QPushButton* FCreate;
    QWidget* FFolderPart;
    TBookmarkTreeFrame* FTree;
    bool FExpanded = false;
    int32_t FFolder = 0;
    IAddBookmarkDialog::TDone FDone;
};

// Opens "Add Bookmark" over the window given (or the active one) for the desktop given (or the
// current one). Over a folder file that cannot be read it asks first whether to set the file
// aside; after Cancel no dialog opens and Done hears nothing.
class TAddBookmarkDialog : public IAddBookmarkDialog {
  public:
    explicit TAddBookmarkDialog(const IDesktopSettings* desktop = nullptr) : FDesktop(desktop) {}
    void SetParent(QWidget* parent) { FParent = parent; }
    void ExecuteAddBookmarkDialog(const std::string& caption, int32_t folder, TDone done) override;

  private:
    QPointer<QWidget> FParent;
    const IDesktopSettings* FDesktop;
};

}  // namespace orinthe
