// libFuzzer target for the user's bookmark files of a desktop: arbitrary bytes as a book's
// bookmark file ("<pub>-<book>.bkm") and as the folder tree "bookmarktrees.xml". A file that
// cannot be read may only raise its reader's error; what was read, written and read again is
// the same list or tree, and writes the same file again.
// Run: fuzz_BookmarkFilesFuzz -max_total_time=60
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "reading/BookReading/Core/BookMarks.h"
#include "study/Bookmarks/Core/BookmarkTrees.h"
#include "study/Bookmarks/Core/TreeNodes.h"

namespace {

using namespace orinthe;
using fuzz::Check;

class TFuzzDesktop : public IDesktopSettings {
  public:
    std::shared_ptr<IPropertyCategory> OpenCategory(const std::string&) override { return {}; }
    std::string GetFolder() const override { return fuzz::FuzzFolder(); }
};

void CheckBookmarks(std::string_view bytes) {
    const std::string fileName = BookmarkFileName(fuzz::FuzzFolder(), 7, -3);
    fuzz::WriteFuzzFile(fileName.substr(fuzz::FuzzFolder().size()), bytes);
    std::unique_ptr<TBookmarkList> list;
    try {
        list = std::make_unique<TBookmarkList>(fuzz::FuzzFolder(), 7, -3);
    } catch (const EBookmarkFileError&) {
        return;
    }
    // Sorted by position; a file holding several bookmarks at one position keeps them all.
    for (int32_t i = 1; i < list->Count(); ++i)
        Check(list->GetItem(i - 1).Section <= list->GetItem(i).Section);
    list->SaveToFile();
    const std::string written = fuzz::ReadFuzzFile(fileName);
    const TBookmarkList again(fuzz::FuzzFolder(), 7, -3);
    Check(again.Count() == list->Count());
    for (int32_t i = 0; i < list->Count(); ++i) {
        const TBookmark& a = list->GetItem(i);
        const TBookmark& b = again.GetItem(i);
        Check(a.Section == b.Section && a.Name == b.Name && a.Category == b.Category);
    }
    again.SaveToFile();
    Check(fuzz::ReadFuzzFile(fileName) == written);
}

bool SameTree(const TTreeNode& a, const TTreeNode& b) {
    if (a.Id() != b.Id() || a.Name() != b.Name() || a.ChildCount() != b.ChildCount()) return false;
    for (int32_t i = 0; i < a.ChildCount(); ++i)
        if (!SameTree(a.GetChild(i), b.GetChild(i))) return false;
    return true;
}

void CheckFolders(std::string_view bytes) {
    TFuzzDesktop desktop;
    const std::string fileName = fuzz::WriteFuzzFile(kBookmarkFoldersFile, bytes);
    std::unique_ptr<TTreeNode> root;
    try {
        root = LoadBookmarkFolders(desktop);
    } catch (const EBookmarkFolderError&) {
        return;
    }
    SaveBookmarkFolders(*root, desktop);
    const std::string written = fuzz::ReadFuzzFile(fileName);
    const auto again = LoadBookmarkFolders(desktop);
    Check(SameTree(*root, *again) && again->NextId() == root->NextId());
    SaveBookmarkFolders(*again, desktop);
    Check(fuzz::ReadFuzzFile(fileName) == written);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    CheckBookmarks(input);
    CheckFolders(input);
    return 0;
}
