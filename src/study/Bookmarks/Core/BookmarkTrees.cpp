/*
 * Reads and writes the desktop's bookmark folders as a flat XML list in which each folder names
 * its parent by number. Loading rebuilds the tree in one pass, so a parent has to stand before its
 * children; saving writes in that order. Any folder that fails a check fails the whole load with
 * EBookmarkFolderError, and no partial tree is returned. SetBookmarkFoldersAside moves an
 * unreadable file away, after which a load finds no file and starts with the root alone.
 */
#include "study/Bookmarks/Core/BookmarkTrees.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <vector>

#include <pugixml.hpp>

#include "engine/Library/XmlValues.h"
#include "foundation/Settings/DataPaths.h"
#include "platform/Files.h"

namespace orinthe {

namespace {

constexpr const char* kRootTag = "bookmarktree";
// Loading visits only elements with this tag, so after a change here a stored file would load
// without folders and without an error.
constexpr const char* kFolderTag = "folder";
constexpr const char* kIdAttr = "id";
constexpr const char* kNameAttr = "name";
constexpr const char* kParentAttr = "parentid";
constexpr const char* kDamagedSuffix = ".damaged";

std::string FoldersFileName(const IDesktopSettings& desktop) {
    return platform::WithTrailingSlash(desktop.GetFolder()) + kBookmarkFoldersFile;
}

// Throws in every case, so the callers go on as if the value they checked were valid.
[[noreturn]] void FailRead(const std::string& fileName, const std::string& problem) {
    throw EBookmarkFolderError("The bookmark folders file \"" + fileName +
                               "\" cannot be read: " + problem + ".");
}

}  // namespace

std::unique_ptr<TTreeNode> LoadBookmarkFolders(const IDesktopSettings& desktop) {
    auto root = std::make_unique<TTreeNode>(kBookmarkRootName, nullptr);
    const std::string fileName = FoldersFileName(desktop);
    // A missing file is a normal start, not an error. Numbering still begins above what
    // GreatestBookmarkFolder reports: 7 there makes 8 the next identifier.
    if (!platform::FileExists(fileName)) {
        root->SetNextId(GreatestBookmarkFolder(desktop.GetFolder()) + 1);
        return root;
    }
    std::string bytes;
    try {
        bytes = platform::ReadWholeFile(fileName);
    } catch (const platform::EFileError& e) {
        FailRead(fileName, e.what());
    }
    pugi::xml_document xml;
    const std::string problem = xmlvalues::LoadXmlDocument(xml, bytes, kRootTag);
    if (!problem.empty()) FailRead(fileName, problem);

    // Every identifier names one folder, kept in a map so that a long file loads in linear time.
    std::unordered_map<int32_t, TTreeNode*> byId{{0, root.get()}};
    // Starts at the root's number, so with no folders and nothing greater reported the first new
    // folder gets 1.
    int32_t greatest = 0;
    for (pugi::xml_node node : xml.document_element().children(kFolderTag)) {
        // pugixml gives an empty string for a missing attribute, so a folder without a name is
        // loaded with an empty one.
        const std::string name = node.attribute(kNameAttr).value();
        int32_t id = 0;
        int32_t parentId = 0;
        // New folders are numbered above every stored one, so the greatest number is no id.
        if (!xmlvalues::ParseInt32(node.attribute(kIdAttr).value(), id) ||
            id == std::numeric_limits<int32_t>::max())
            FailRead(fileName, "the folder " + name + " has no valid \"id\"");
        if (!xmlvalues::ParseInt32(node.attribute(kParentAttr).value(), parentId))
            FailRead(fileName, "the folder " + name + " has no valid \"parentid\"");
        // A number given twice (0 is the root's): which folder its bookmarks meant is unknowable.
        if (const auto same = byId.find(id); same != byId.end())
            FailRead(fileName, "the folders " + same->second->Name() + " and " + name +
                                   " have the same \"id\" " + std::to_string(id));
        // Zero was already refused above as a duplicate of the root, which leaves the negative
        // numbers.
        if (id < 0) FailRead(fileName, "the folder " + name + " has no valid \"id\"");
        // Looks only among the root and the folders read so far. A folder listed before its
        // parent, or naming itself as parent, is refused, which also rules out cycles.
        const auto parent = byId.find(parentId);
        if (parent == byId.end()) FailRead(fileName, "Could not find parent for folder " + name);
        TTreeNode& child = parent->second->AddChild(name);
        // Gives the child its stored number, which bookmarks and later "parentid" values refer to.
        // The map keeps the child's address, so adding further folders must not move existing
        // ones.
        child.SetId(id);
        byId.emplace(id, &child);
        greatest = std::max(greatest, id);
    }
    // Set after the loop, when the greatest stored number is known. With 4 in the file and 9 from
    // GreatestBookmarkFolder, the next identifier is 10.
    root->SetNextId(std::max(greatest, GreatestBookmarkFolder(desktop.GetFolder())) + 1);
    return root;
}

std::string SetBookmarkFoldersAside(const IDesktopSettings& desktop) {
    const std::string fileName = FoldersFileName(desktop);
    const std::string aside = platform::SetFileAside(fileName, kDamagedSuffix);
    // An empty name is the sign of failure, and errno supplies the reason.
    if (aside.empty())
        throw EBookmarkFolderError("The bookmark folders file \"" + fileName +
                                   "\" cannot be set aside: " + std::strerror(errno) + ".");
    return aside;
}

std::string DamagedFoldersQuestion(const std::string& error) {
    return error + "\n\nSet it aside as \"" + std::string(kBookmarkFoldersFile) + kDamagedSuffix +
           "\" and start with no folders? Your bookmarks are kept.";
}

void SaveBookmarkFolders(const TTreeNode& root, const IDesktopSettings& desktop) {
    pugi::xml_document xml;
    pugi::xml_node top = xml.append_child(kRootTag);
    // Pre-order without recursion: children are pushed last first.
    std::vector<const TTreeNode*> pending;
    // Starts with the root's children, since the root is not written; loading creates it anew.
    // Folders A and B, with C below A, are written A, C, B, so each parent precedes its children
    // as loading requires.
    for (int32_t i = root.ChildCount() - 1; i >= 0; --i) pending.push_back(&root.GetChild(i));
    while (!pending.empty()) {
        const TTreeNode* node = pending.back();
        pending.pop_back();
        pugi::xml_node folder = top.append_child(kFolderTag);
        folder.append_attribute(kIdAttr) = node->Id();
        folder.append_attribute(kNameAttr) = node->Name().c_str();
        // Top-level folders write the root's own number, which has to be 0 for loading to find
        // their parent.
        folder.append_attribute(kParentAttr) = node->Parent() ? node->Parent()->Id() : 0;
        for (int32_t i = node->ChildCount() - 1; i >= 0; --i) pending.push_back(&node->GetChild(i));
    }
    const std::string fileName = FoldersFileName(desktop);
    try {
        // A file error is rethrown as EBookmarkFolderError with the file name, the same type that
        // loading raises.
        xmlvalues::SaveXmlDocument(xml, fileName);
    } catch (const platform::EFileError& e) {
        throw EBookmarkFolderError("The bookmark folders file \"" + fileName +
                                   "\" cannot be written: " + e.what() + ".");
    }
}

}  // namespace orinthe
