#include "study/Bookmarks/Core/BookmarkTrees.h"

#include <algorithm>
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
constexpr const char* kFolderTag = "folder";
constexpr const char* kIdAttr = "id";
constexpr const char* kNameAttr = "name";
constexpr const char* kParentAttr = "parentid";

std::string FoldersFileName(const IDesktopSettings& desktop) {
    return platform::WithTrailingSlash(desktop.GetFolder()) + kBookmarkFoldersFile;
}

[[noreturn]] void FailRead(const std::string& fileName, const std::string& problem) {
    throw EBookmarkFolderError("The bookmark folders file \"" + fileName +
                               "\" cannot be read: " + problem + ".");
}

}  // namespace

std::unique_ptr<TTreeNode> LoadBookmarkFolders(const IDesktopSettings& desktop) {
    auto root = std::make_unique<TTreeNode>(kBookmarkRootName, nullptr);
    const std::string fileName = FoldersFileName(desktop);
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

    // The first node of each identifier, as a pre-order search from the root finds it while
    // every folder comes after its parent; kept in a map so that a long file loads in linear time.
    std::unordered_map<int32_t, TTreeNode*> byId{{0, root.get()}};
    int32_t greatest = 0;
    for (pugi::xml_node node : xml.document_element().children(kFolderTag)) {
        const std::string name = node.attribute(kNameAttr).value();
        int32_t id = 0;
        int32_t parentId = 0;
        // New folders are numbered above every stored one, so the greatest number is no id.
        if (!xmlvalues::ParseInt32(node.attribute(kIdAttr).value(), id) ||
            id == std::numeric_limits<int32_t>::max())
            FailRead(fileName, "the folder " + name + " has no valid \"id\"");
        if (!xmlvalues::ParseInt32(node.attribute(kParentAttr).value(), parentId))
            FailRead(fileName, "the folder " + name + " has no valid \"parentid\"");
        const auto parent = byId.find(parentId);
        if (parent == byId.end()) FailRead(fileName, "Could not find parent for folder " + name);
        TTreeNode& child = parent->second->AddChild(name);
        child.SetId(id);
        byId.try_emplace(id, &child);
        greatest = std::max(greatest, id);
    }
    root->SetNextId(std::max(greatest, GreatestBookmarkFolder(desktop.GetFolder())) + 1);
    return root;
}

void SaveBookmarkFolders(const TTreeNode& root, const IDesktopSettings& desktop) {
    pugi::xml_document xml;
    pugi::xml_node top = xml.append_child(kRootTag);
    // Pre-order without recursion: children are pushed last first.
    std::vector<const TTreeNode*> pending;
    for (int32_t i = root.ChildCount() - 1; i >= 0; --i) pending.push_back(&root.GetChild(i));
    while (!pending.empty()) {
        const TTreeNode* node = pending.back();
        pending.pop_back();
        pugi::xml_node folder = top.append_child(kFolderTag);
        folder.append_attribute(kIdAttr) = node->Id();
        folder.append_attribute(kNameAttr) = node->Name().c_str();
        folder.append_attribute(kParentAttr) = node->Parent() ? node->Parent()->Id() : 0;
        for (int32_t i = node->ChildCount() - 1; i >= 0; --i) pending.push_back(&node->GetChild(i));
    }
    const std::string fileName = FoldersFileName(desktop);
    try {
        xmlvalues::SaveXmlDocument(xml, fileName);
    } catch (const platform::EFileError& e) {
        throw EBookmarkFolderError("The bookmark folders file \"" + fileName +
                                   "\" cannot be written: " + e.what() + ".");
    }
}

}  // namespace orinthe
