// The bookmark folder tree of a desktop, read from and written to its file. The tree is built
// afresh when a bookmark dialog opens and written right after every folder change.
//
// File "bookmarktrees.xml" in the desktop folder, XML, UTF-8:
//
//   <bookmarktree>
//     <folder id="3" name="Sermons" parentid="0"/>   one per folder but the root, every folder
//     <folder id="7" name="Easter" parentid="3"/>    after its parent (pre-order)
//   </bookmarktree>
//
// Loading gives new folders identifiers above every stored one and above every folder that a
// bookmark file of the desktop names (bookmarks of a lost folder keep its number). The file is
// written to a temporary file and renamed; a file that cannot be read (damaged, or a number
// given twice or given to a folder as the root's 0) raises EBookmarkFolderError naming it, so no
// dialog opens over it and it is never written over. The user may set it aside instead and start
// again with no folders: the bookmarks then show under the root.
//
// Thread-safety: GUI thread only.
#pragma once

#include <memory>
#include <string>

#include "engine/Search/QueryDefinitions.h"
#include "reading/BookReading/Core/BookMarks.h"
#include "study/Bookmarks/Core/TreeNodes.h"

namespace orinthe {

inline constexpr const char* kBookmarkFoldersFile = "bookmarktrees.xml";

// A bookmark error like the bookmark files' own, so that one handler names either file.
class EBookmarkFolderError : public EBookmarkFileError {
  public:
    using EBookmarkFileError::EBookmarkFileError;
};

// A new root "My Bookmarks" with the desktop's folders below it; the root alone when the desktop
// has no file. Raises EBookmarkFolderError.
std::unique_ptr<TTreeNode> LoadBookmarkFolders(const IDesktopSettings& desktop);
// Renames the desktop's folder file to "bookmarktrees.xml.damaged" (a number after it when that
// is taken) and returns the new name. Raises EBookmarkFolderError when it cannot be renamed.
std::string SetBookmarkFoldersAside(const IDesktopSettings& desktop);
// The question that offers it, after the load's error.
std::string DamagedFoldersQuestion(const std::string& error);
// Writes the folders below Root (not Root itself) to the desktop's file. Raises
// EBookmarkFolderError.
void SaveBookmarkFolders(const TTreeNode& root, const IDesktopSettings& desktop);

}  // namespace orinthe
