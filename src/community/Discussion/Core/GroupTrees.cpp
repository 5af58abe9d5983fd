/*
 * Builds one brand's group tree from the server's list, or from the locally cached list when the
 * request fails. LoadGroupTree makes that choice once: the reply is parsed into an ini object, and
 * only a successful reply sets online, which then picks AddGroupsFromIni over AddOfflineGroups.
 * The online path combines three sources for each group: the reply, the user's header cache for
 * the read count, and the kill file for the highest known deletion. The offline path fills in just
 * the number and the name.
 */
#include "community/Discussion/Core/GroupTrees.h"

#include <algorithm>
#include <set>

#include "community/Tasks/Core/CommunityHosts.h"
#include "community/Discussion/Core/HeaderTrees.h"
#include "community/Discussion/Core/KillFiles.h"
#include "community/Discussion/Core/NewsgroupCacheModel.h"
#include "engine/UserPrompts.h"
#include "foundation/Books/MorvaUtils.h"
#include "foundation/GlobalUtils.h"
#include "foundation/Links/ExternalPages.h"
#include "foundation/Logs/AppLogs.h"
#include "maintenance/Downloads/Core/HTTPUtils.h"
#include "platform/Files.h"

namespace orinthe {

namespace {

// A missing key and a value that is no number both give 0, so callers cannot tell either from a
// stored 0.
int32_t ReadInt(const TIniFile& ini, std::string_view section, std::string_view key) {
    const auto value = ini.ReadValue(section, key);
    return value ? ParseInt32(*value).value_or(0) : 0;
}

// "True"/"False" in any case, or a number (non-zero true).
bool ReadBoolText(const TIniFile& ini, std::string_view section, std::string_view key) {
    const auto value = ini.ReadValue(section, key);
    if (!value) return false;
    if (SameTextNoCase(*value, "true")) return true;
    if (SameTextNoCase(*value, "false")) return false;
    return ParseInt32(*value).value_or(0) != 0;
}

}  // namespace

void LoadGroupReadCount(const std::string& userFolder, TNewsgroupNode& node) {
    node.SetReadCount(ReadHeaderCacheInfo(userFolder, node.GroupID).ReadCount);
}

void AddGroupsFromIni(TNewsgroupNode& root, const TIniFile& groups,
                      const TGroupTreeContext& context) {
    TKillFile killFile(context.DiscussionFolder, true);
    std::set<int32_t> excluded;
    // Each key is a publisher and book pair and its value is the group's number. The set has to be
    // complete before the loop below, which consults it ahead of creating a node. Without a
    // HasBook callback every valid book counts as missing, so its group is left out.
    for (const auto& [key, value] : groups.SectionValues("BookGroups")) {
        const TNumberPair pair = ParseNumberPair(key);
        const TBookID book = MakeBookID(pair.First, pair.Second);
        if (!IsValidBookID(book)) continue;
        if (!context.HasBook || !context.HasBook(book.Pub, book.Book))
            excluded.insert(ParseInt32(value).value_or(0));
    }
    for (const std::string& section : groups.SectionNames()) {
        // The reply mixes group sections with named ones such as "BookGroups", "Messages" and
        // "Deletes". Those names do not parse as numbers, and that is what keeps them from
        // becoming groups.
        const auto groupID = ParseInt32(section);
        if (!groupID || *groupID == -1 || excluded.count(*groupID)) continue;
        TNewsgroupNode* node =
            root.AddGroup(*groupID, groups.ReadValue(section, "Name").value_or(""));
        if (!node) continue;
        node->GroupID = *groupID;
        node->Moderated = ReadInt(groups, section, "Moderated") != 0;
        node->AboutPage = groups.ReadValue(section, "AboutPage").value_or("");
        // Write permission outranks read permission: 2 when PublicWrite is true, whatever
        // PublicRead says, 1 for PublicRead alone, 0 for neither.
        node->Access = ReadBoolText(groups, section, "PublicWrite")  ? 2
                       : ReadBoolText(groups, section, "PublicRead") ? 1
                                                                     : 0;
        node->SetMessageCount(ReadInt(groups, "Messages", section));
        node->ServerDeletes = ReadInt(groups, "Deletes", section);
        LoadGroupReadCount(context.UserFolder, *node);
        int32_t highest = node->LocalDeletes();
        const auto& entries = killFile.Entries();
        // The binary search needs the kill file's entries ordered by GroupID. It lands on the
        // group's first entry, and the loop then runs through the neighbours with the same number.
        auto it = std::lower_bound(entries.begin(), entries.end(), *groupID,
                                   [](const TKillEntry& e, int32_t g) { return e.GroupID < g; });
        for (; it != entries.end() && it->GroupID == *groupID; ++it)
            highest = std::max(highest, it->DeletionID);
        // The mark is only ever raised here: with 40 on the node and entries 35 and 52 it becomes
        // 52, with 35 alone it stays at 40.
        if (highest > node->LocalDeletes()) node->SetLocalDeletes(highest);
    }
}

void AddOfflineGroups(TNewsgroupNode& root, const TGroupTreeContext& context) {
    const std::string fileName = NewsgroupCacheFileName(context.UserFolder, context.BrandID);
    if (!platform::FileExists(fileName)) return;
    std::string error;
    // Groups read before an error still enter the tree; the error goes to the log afterwards and
    // no message box appears.
    for (const auto& item : LoadNewsgroupcache(fileName, error))
        if (TNewsgroupNode* node = root.AddGroup(item.Id, item.Name)) node->GroupID = item.Id;
    if (!error.empty()) AddAppLog(error);
}

void LoadGroupTree(TNewsgroupNode& root, const TGroupTreeContext& context, bool& online) {
    online = false;
    TIniFile groups;
    try {
        // The busy box lives inside the try block, so it is gone before a handler below shows its
        // message.
        std::optional<TBusyBoxScope> busy;
        if (context.Host) busy.emplace(*context.Host, GettingGroupListText);
        THTTPDownloadResult result;
        HTTPGetIniFile(ProductPageURL("dggroups2", "?b=" + std::to_string(context.BrandID)), groups,
                       result);
        if (!result.Success)
            throw std::runtime_error("The group list could not be fetched (server status " +
                                     std::to_string(result.StatusCode) + ").");
        online = true;
    } catch (const EHTTPTransferError&) {
        // The transport's text names the whole address; the box names the page only.
        UserPrompter().ShowMessage(TPromptKind::pkError,
                                   "The group list could not be fetched: the server of the page "
                                   "\"dggroups2\" could not be reached.");
    } catch (const std::exception& e) {
        UserPrompter().ShowMessage(TPromptKind::pkError, e.what());
    }
    if (online)
        AddGroupsFromIni(root, groups, context);
    else
        AddOfflineGroups(root, context);
}

}  // namespace orinthe
