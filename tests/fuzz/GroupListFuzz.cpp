// libFuzzer target for the group lists of the discussion groups: arbitrary bytes as the server's
// "dggroups2" ini reply, and as the offline list "newsgroupcache_N.xml". Every group placed in
// the tree is found again by its path, and the tree written as an offline list reads back with
// the same groups in the same order.
// Run: fuzz_GroupListFuzz -max_total_time=60
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "FuzzSupport.h"
#include "community/Discussion/Core/GroupTrees.h"
#include "community/Discussion/Core/NewsgroupCacheModel.h"
#include "community/Discussion/Core/NewsgroupNodes.h"
#include "engine/UserPrompts.h"
#include "foundation/Settings/IniFiles.h"

namespace {

using namespace orinthe;
using fuzz::Check;

class TSilentPrompter : public IUserPrompter {
  public:
    void ShowMessage(TPromptKind, const std::string&) override {}
    TPromptAnswer Ask(TPromptKind, const std::string&, TPromptButtons,
                      TPromptAnswer defaultAnswer) override {
        return defaultAnswer;
    }
};

void CollectGroups(const TNewsgroupNode& node, std::vector<const TNewsgroupNode*>& groups) {
    for (size_t i = 0; i < node.ChildCount(); ++i) {
        const TNewsgroupNode* child = node.GetChild(i);
        // An XML attribute holds no zero byte.
        if (child->GroupID != 0 && child->GetPath().find('\0') == std::string::npos)
            groups.push_back(child);
        CollectGroups(*child, groups);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    TSilentPrompter prompter;
    TScopedUserPrompter usePrompter(prompter);
    const std::string& folder = fuzz::FuzzFolder();

    TGroupTreeContext context;
    context.BrandID = 1;
    context.UserFolder = folder + "user/";
    context.DiscussionFolder = folder;
    context.HasBook = [](int32_t pub, int32_t book) { return pub == 1 && book == 1; };
    std::filesystem::create_directories(context.UserFolder);
    TNewsgroupNode root;
    AddGroupsFromIni(root, TIniFile(input), context);

    std::vector<const TNewsgroupNode*> groups;
    CollectGroups(root, groups);
    pugi::xml_document offline;
    pugi::xml_node list = offline.append_child("newsgroupcache");
    for (const TNewsgroupNode* group : groups) {
        Check(group->ReadCount() >= 0);
        // The same group again under its own path is silently refused.
        TNewsgroupNode* same = root.AddGroup(group->GroupID, group->GetPath());
        Check(same == nullptr || same == group);
        pugi::xml_node item = list.append_child("group");
        item.append_attribute("id").set_value(group->GroupID);
        item.append_attribute("name").set_value(group->GetPath().c_str());
    }
    const std::string fileName = NewsgroupCacheFileName(context.UserFolder, 1);
    offline.save_file(fileName.c_str());
    std::string error;
    const std::vector<TXMLGroupType> read = LoadNewsgroupcache(fileName, error);
    Check(error.empty() && read.size() == groups.size());
    for (size_t i = 0; i < read.size(); ++i)
        Check(read[i].Id == groups[i]->GroupID && read[i].Name == groups[i]->GetPath());

    fuzz::WriteFuzzFile("user/newsgroupcache_2.xml", input);
    TNewsgroupNode offlineRoot;
    context.BrandID = 2;
    AddOfflineGroups(offlineRoot, context);
    return 0;
}
