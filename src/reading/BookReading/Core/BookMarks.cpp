/*
 * Keeps the bookmarks of a book sorted by position in memory and mirrors them in an XML file. A
 * change goes through memory first, then the file, then the listeners; if the write fails, memory
 * is put back and nobody is told. Find supplies the sorted index that adding, deleting and the
 * Seek and Next cursor build on. The manager caches one shared list per book, while the functions
 * at the end scan a folder's file names to learn which books have bookmarks.
 */
#include "reading/BookReading/Core/BookMarks.h"

#include <algorithm>
#include <limits>

#include <pugixml.hpp>

#include "engine/Library/XmlValues.h"
#include "foundation/Containers/GlobalTypes.h"
#include "foundation/GlobalUtils.h"
#include "foundation/Settings/DataPaths.h"
#include "platform/Files.h"

namespace orinthe {

namespace {

constexpr const char* kRootTag = "bookmarks";
constexpr const char* kItemTag = "bookmark";
constexpr const char* kSectionAttr = "section";
constexpr const char* kNameAttr = "name";
constexpr const char* kCategoryAttr = "category";

// Marked as not returning, so LoadFromFile needs no exit of its own after a call.
[[noreturn]] void FailRead(const std::string& fileName, const std::string& problem) {
    throw EBookmarkFileError("The bookmark file \"" + fileName + "\" cannot be read: " + problem +
                             ".\n\nThe book shows no bookmarks and the file is left as it is. "
                             "Delete the file to start the book's bookmarks anew, or restore it "
                             "from a backup of your data (Options | Restore...).");
}

bool SectionBelow(const std::unique_ptr<TBookmark>& item, int32_t section) {
    return item->Section < section;
}

}  // namespace

// TBookmarkListEvent ----------------------------------------------------------------------------

int32_t TBookmarkListEvent::Add(IBookmarkListListener* listener) {
    const auto at = std::find(FListeners.begin(), FListeners.end(), listener);
    // A second subscription changes nothing, so a single Remove is enough to end it.
    if (at != FListeners.end()) return static_cast<int32_t>(at - FListeners.begin());
    FListeners.push_back(listener);
    return Count() - 1;
}

void TBookmarkListEvent::Remove(IBookmarkListListener* listener) {
    std::erase(FListeners, listener);
}

void TBookmarkListEvent::Fire(TBookmarkList& list, int32_t section, bool deleted) {
    // Works on a copy, because a listener may subscribe or unsubscribe during its call and upset
    // the loop. The search in the live list skips those removed meanwhile; one added meanwhile is
    // first called at the next change.
    const std::vector<IBookmarkListListener*> listeners = FListeners;
    for (IBookmarkListListener* l : listeners)
        if (std::find(FListeners.begin(), FListeners.end(), l) != FListeners.end())
            l->BookmarkListChanged(list, section, deleted);
}

// TBookmarkList ---------------------------------------------------------------------------------

std::string BookmarkFileName(const std::string& desktopFolder, int32_t pub, int32_t book) {
    return platform::WithTrailingSlash(desktopFolder) + std::to_string(pub) + "-" +
           std::to_string(book) + kBookmarkFileExt;
}

TBookmarkList::TBookmarkList(const std::string& desktopFolder, int32_t pub, int32_t book)
    : FFileName(BookmarkFileName(desktopFolder, pub, book)), FBookID{pub, book} {
    // A file that cannot be read makes the constructor throw, so no half-filled list comes into
    // being.
    LoadFromFile();
}

bool TBookmarkList::Find(int32_t section, int32_t& index) const {
    // The lower bound is the first bookmark not below the position. With bookmarks at 10, 20, 20
    // and 30, position 20 gives true and index 1, and 25 gives false and index 3, where inserting
    // keeps the order.
    const auto at = std::lower_bound(FItems.begin(), FItems.end(), section, SectionBelow);
    index = static_cast<int32_t>(at - FItems.begin());
    return at != FItems.end() && (*at)->Section == section;
}

bool TBookmarkList::Contains(int32_t section) const {
    int32_t index = 0;
    return Find(section, index);
}

bool TBookmarkList::Add(int32_t section, const std::string& name, int32_t category) {
    int32_t index = 0;
    if (Find(section, index)) return false;
    auto item = std::make_unique<TBookmark>(TBookmark{section, name, category, this});
    FItems.insert(FItems.begin() + index, std::move(item));
    try {
        SaveToFile();
    } catch (...) {
        // Nothing has moved since the insertion, so the index still names the new bookmark. Any
        // exception undoes it, not just a file error.
        FItems.erase(FItems.begin() + index);
        throw;
    }
    FOnChange.Fire(*this, section, false);
    return true;
}

bool TBookmarkList::Delete(int32_t section) {
    int32_t index = 0;
    if (!Find(section, index)) return false;
    RemoveAt(index);
    return true;
}

bool TBookmarkList::DeleteBookmark(const TBookmark& bookmark) {
    // Compared by address, not by position, because several bookmarks may share a position and the
    // one meant need not be the first.
    const auto at = std::find_if(FItems.begin(), FItems.end(),
                                 [&bookmark](const auto& item) { return item.get() == &bookmark; });
    if (at == FItems.end()) return false;
    RemoveAt(static_cast<int32_t>(at - FItems.begin()));
    return true;
}

void TBookmarkList::RemoveAt(int32_t index) {
    // Ownership is taken out of the list rather than dropped, so that a failed write can put the
    // same object back at its old index and pointers to it stay good. After a successful removal
    // the bookmark is freed on return, and a reference the caller passed to DeleteBookmark must
    // not be used again.
    std::unique_ptr<TBookmark> item = std::move(FItems[static_cast<size_t>(index)]);
    FItems.erase(FItems.begin() + index);
    try {
        SaveToFile();
    } catch (...) {
        FItems.insert(FItems.begin() + index, std::move(item));
        throw;
    }
    // Told only after the file is written, when the list no longer holds the bookmark.
    FOnChange.Fire(*this, item->Section, true);
}

bool TBookmarkList::Seek(int32_t section) {
    // The cursor is a plain index that Add and Delete do not adjust, so call Seek again after a
    // change.
    return Find(section, FCursor);
}

int32_t TBookmarkList::Next() {
    // With bookmarks at 10, 20, 20 and 30, Seek(15) returns false and leaves the cursor at 1; Next
    // then gives 20, 30 and -1.
    if (FCursor < 0 || FCursor >= Count()) return -1;
    const int32_t section = FItems[static_cast<size_t>(FCursor++)]->Section;
    // A position held twice is one marker.
    while (FCursor < Count() && FItems[static_cast<size_t>(FCursor)]->Section == section) ++FCursor;
    return section;
}

TBookmark& TBookmarkList::GetItem(int32_t index) const {
    if (index < 0 || index >= Count())
        throw EInternalException("BookMarks: bookmark index " + std::to_string(index) +
                                 " out of range");
    return *FItems[static_cast<size_t>(index)];
}

void TBookmarkList::LoadFromFile() {
    // No file is the normal state of a book without bookmarks, not an error.
    if (!platform::FileExists(FFileName)) return;
    std::string bytes;
    try {
        bytes = platform::ReadWholeFile(FFileName);
    } catch (const platform::EFileError& e) {
        FailRead(FFileName, e.what());
    }
    pugi::xml_document xml;
    const std::string problem = xmlvalues::LoadXmlDocument(xml, bytes, kRootTag);
    if (!problem.empty()) FailRead(FFileName, problem);

    // Entries gather here first, so a bad one halfway through the file leaves the list as it was.
    std::vector<std::unique_ptr<TBookmark>> loaded;
    for (pugi::xml_node node : xml.document_element().children(kItemTag)) {
        auto item = std::make_unique<TBookmark>();
        item->Owner = this;
        if (!xmlvalues::ParseInt32(node.attribute(kSectionAttr).value(), item->Section))
            FailRead(FFileName, "a bookmark has no valid \"section\"");
        const pugi::xml_attribute category = node.attribute(kCategoryAttr);
        // A missing category keeps the default 0, the root folder; one that is present but not a
        // number fails the whole file.
        if (category && !xmlvalues::ParseInt32(category.value(), item->Category))
            FailRead(FFileName, "a bookmark has no valid \"category\"");
        item->Name = node.attribute(kNameAttr).value();
        loaded.push_back(std::move(item));
    }
    // The entries are added to those already held, so loading the same file twice would double
    // them. The sort is needed because Find relies on the order, and being stable it keeps the
    // file's order among bookmarks at one position.
    for (auto& item : loaded) FItems.push_back(std::move(item));
    // Every entry stays, also several at one position (two files joined), so none is lost at
    // the next write.
    std::stable_sort(FItems.begin(), FItems.end(),
                     [](const auto& a, const auto& b) { return a->Section < b->Section; });
}

void TBookmarkList::SaveToFile() const {
    try {
        // An empty list is stored as no file at all. A deletion that fails is raised as a file
        // error here, so the handler below turns it into the same EBookmarkFileError as a failed
        // write.
        if (FItems.empty()) {
            if (platform::EntryExists(FFileName) && !platform::RemoveFile(FFileName))
                throw platform::EFileError("could not delete the file", FFileName, 0);
            return;
        }
        pugi::xml_document xml;
        pugi::xml_node root = xml.append_child(kRootTag);
        root.append_attribute("vermajor") = kBookmarkFileVerMajor;
        root.append_attribute("verminor") = kBookmarkFileVerMinor;
        for (const auto& item : FItems) {
            pugi::xml_node node = root.append_child(kItemTag);
            node.append_attribute(kSectionAttr) = item->Section;
            node.append_attribute(kNameAttr) = item->Name.c_str();
            node.append_attribute(kCategoryAttr) = item->Category;
        }
        xmlvalues::SaveXmlDocument(xml, FFileName);
    } catch (const platform::EFileError& e) {
        throw EBookmarkFileError("The bookmark file \"" + FFileName +
                                 "\" cannot be written: " + e.what() + ".");
    }
}

// TBookmarkManager ------------------------------------------------------------------------------

TBookmarkListPtr TBookmarkManager::GetList(int32_t pub, int32_t book) {
    if (TBookmarkListPtr list = FindList(pub, book)) return list;
    // The folder is asked for at this moment, so lists made before a desktop switch keep their old
    // file. If the constructor throws, the line that stores the list is not reached.
    auto list = std::make_shared<TBookmarkList>(FDesktop.GetFolder(), pub, book);
    FLists.push_back(list);
    return list;
}

TBookmarkListPtr TBookmarkManager::FindList(int32_t pub, int32_t book) const {
    for (const TBookmarkListPtr& list : FLists)
        if (list->BookID().Pub == pub && list->BookID().Book == book) return list;
    return nullptr;
}

// ListBookmarkedBooks ---------------------------------------------------------------------------

namespace {

// The (publisher, book) of every bookmark file in the folder, as its name reads.
std::vector<TBookID> BookmarkFileBooks(const std::string& desktopFolder) {
    std::vector<TBookID> books;
    const std::string folder = platform::WithTrailingSlash(desktopFolder);
    if (!platform::FolderExists(folder)) return books;
    for (const platform::TFolderEntry& entry : platform::ListFolder(folder)) {
        if (entry.Kind == platform::TEntryKind::Folder) continue;
        // An entry that is neither a folder nor a plain file still counts if FileExists finds a
        // file at its path.
        if (entry.Kind != platform::TEntryKind::File && !platform::FileExists(folder + entry.Name))
            continue;
        if (!FileMatchesMask(entry.Name, std::string("*") + kBookmarkFileExt)) continue;
        const size_t dash = entry.Name.find('-');
        if (dash == std::string::npos) continue;
        const std::string name = entry.Name.substr(0, entry.Name.rfind('.'));
        if (name.empty()) continue;
        int32_t pub = -1;
        int32_t book = -1;
        // The first dash separates the numbers, which leaves a negative book number its sign:
        // "12--5.bkm" reads as publisher 12 and book -5.
        const size_t nameDash = name.find('-');
        if (nameDash == std::string::npos) continue;
        if (!xmlvalues::ParseInt32(std::string_view(name).substr(0, nameDash), pub)) pub = -1;
        if (!xmlvalues::ParseInt32(std::string_view(name).substr(nameDash + 1), book)) book = -1;
        // Here -1 marks a number that did not read, so a name with a real -1 is skipped as well.
        if (pub == -1 || book == -1) continue;
        books.push_back(TBookID{pub, book});
    }
    return books;
}

}  // namespace

void ListBookmarkedBooks(TLibraryBookList& list, const std::string& desktopFolder,
                         const TLibraryBookList& libraryBooks) {
    for (const TBookID& id : BookmarkFileBooks(desktopFolder))
        if (TLibraryBookPtr found = libraryBooks.FindBook(id.Pub, id.Book)) list.Add(found);
}

int32_t GreatestBookmarkFolder(const std::string& desktopFolder) {
    // Starting from 0 means that negative identifiers never lower the answer.
    int32_t greatest = 0;
    for (const TBookID& id : BookmarkFileBooks(desktopFolder)) {
        try {
            const TBookmarkList list(desktopFolder, id.Pub, id.Book);
            // The largest int32_t value is passed over, so the result can be raised by one without
            // overflow: folders 0, 4 and 2147483647 give 4.
            for (int32_t i = 0; i < list.Count(); ++i)
                if (list.GetItem(i).Category < std::numeric_limits<int32_t>::max())
                    greatest = std::max(greatest, list.GetItem(i).Category);
        } catch (const EBookmarkFileError&) {
            // A damaged file is reported where its book's list is asked for.
        }
    }
    return greatest;
}

}  // namespace orinthe
