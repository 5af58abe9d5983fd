// "Select Folder": picks the folder a bookmark moves to, from its own copy of the desktop's
// folder tree. OK is disabled at first and enabled once the user focuses an entry (not when the
// tree makes its first entry current on taking the focus); the answer is a folder only when a
// folder other than the root is focused, so the root is never a target. Opened with open(); the
// callback hears the answer when it closes.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>

#include "study/Bookmarks/BookmarkTreeFrames.h"

class QPushButton;

namespace orinthe {

class TSelectBkmkFolderDlg : public QDialog {
    Q_OBJECT
  public:
    using TDone = std::function<void(std::optional<int32_t> folderId)>;

    // Over a folder tree of its own, loaded before.
    TSelectBkmkFolderDlg(QWidget* parent, std::unique_ptr<TTreeNode> root);
    ~TSelectBkmkFolderDlg() override;

    void Start(TDone done);
    // The chosen folder as OK would answer it.
    std::optional<int32_t> ChosenFolder() const;
    TBookmarkTreeFrame* BookmarkTree() const { return FTree; }
    QPushButton* OKButton() const { return FOK; }

  private:
    std::unique_ptr<TTreeNode> FRoot;
    TBookmarkTreeFrame* FTree;
    QPushButton* FOK;
    TDone FDone;
};

}  // namespace orinthe
