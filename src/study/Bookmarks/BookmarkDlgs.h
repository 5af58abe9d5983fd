// "Manage and Use Bookmarks": every bookmark of the desktop by folder, folders sorted first and
// by name. Go To ends the dialog with the chosen bookmark's link; New folder, Rename, Delete,
// Move to and Copy change the folder file or the books' bookmark files at once, so closing never
// asks and loses nothing. A book whose bookmark file cannot be read is reported by name and left
// out (its file stays as it is). Opened with open(); the link goes to the callback after the
// dialog has closed.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "reading/BookReading/Core/BookMarks.h"
#include "study/Bookmarks/BookmarkTreeFrames.h"
#include "study/Bookmarks/Core/BookmarkDialogRules.h"

class QPushButton;

namespace orinthe {

class TLibraryManager;

class TBookmarkDlg : public QDialog {
    Q_OBJECT
  public:
    using TGoTo = std::function<void(const std::string& link)>;

    // Over the folder tree loaded before, with the bookmarks of the desktop's books that the
    // library holds.
    TBookmarkDlg(QWidget* parent, const IDesktopSettings& desktop, std::unique_ptr<TTreeNode> root,
                 const TLibraryManager& library, TBookmarkManager& manager);
    // Loads the folder tree too; raises EBookmarkFolderError for a folder file that cannot be
    // read.
    TBookmarkDlg(QWidget* parent, const IDesktopSettings& desktop, const TLibraryManager& library,
                 TBookmarkManager& manager);
    ~TBookmarkDlg() override;

    // Opens the dialog (after the hint when there are no bookmarks at all); GoTo hears a
    // non-empty link once the dialog has closed with Go To.
    void Start(TGoTo goTo);

    void GoToButtonClick();
    void NewFolderButtonClick();
    void RenameButtonClick();
    void DeleteButtonClick();
    void MoveButtonClick();
    void CopyButtonClick();
    void UpdateButtons();

    const std::string& Link() const { return FLink; }
    // The files that could not be read, as their errors said.
    const std::vector<std::string>& LoadErrors() const { return FLoadErrors; }
    TBookmarkTreeFrame* BookmarkTree() const { return FTree; }
    QPushButton* Button(const char* name) const;
    TInputQuery InputQuery;

  private:
    const TBookmarkTreeItem* Focused() const;
    void ChooseMoveTarget(TBookmark& bookmark, std::unique_ptr<TTreeNode> folders);

    const IDesktopSettings& FDesktop;
    std::unique_ptr<TTreeNode> FRoot;
    std::vector<TBookmarkListPtr> FLists;
    std::vector<std::string> FLoadErrors;
    TBookmarkTreeFrame* FTree;
    std::string FLink;
    TGoTo FGoTo;
    mutable std::optional<TBookmarkTreeItem> FFocused;
};

}  // namespace orinthe
