/*
 * Builds the tree of community library categories from an ini file: sets at the top, each with a
 * root node under which category paths are split into nested nodes. Which sets get in depends on
 * the sources, that is, the program's brands and the books the user has. The tree comes either
 * from the cached copy on disk or from the server, whose answer is written to the cache before it
 * is parsed. Both ways hand back a tree that may be empty but is never null.
 */
#include "community/Community/CLCategories.h"

#include <filesystem>
#include <utility>

#include "engine/Library/LibraryManagers.h"
#include "foundation/GlobalUtils.h"
#include "foundation/Links/ExternalPages.h"
#include "foundation/Program/Brands.h"
#include "foundation/Settings/DataPaths.h"
#include "foundation/Settings/IniFiles.h"
#include "foundation/Settings/PropertyStreamImpl.h"
#include "maintenance/Downloads/GeneralConnections.h"
#include "maintenance/Downloads/HTTPUtils.h"
#include "platform/Files.h"

namespace orinthe {

// Nodes ------------------------------------------------------------------------------------------

TCommunityLibraryNode::TCommunityLibraryNode(std::string name, int32_t categoryID,
                                             TCommunityLibraryNode* parent,
                                             TCommunityLibrarySet* set)
    : FName(std::move(name)), FCategoryID(categoryID), FParent(parent), FSet(set) {}

// The parent owns its children through unique_ptr, so the returned pointer stays good as more are
// added. Duplicates are not looked for; AddCategoryPath() calls FindChild() first.
TCommunityLibraryNode* TCommunityLibraryNode::AddChild(const std::string& name,
                                                       int32_t categoryID) {
    FChildren.push_back(std::make_unique<TCommunityLibraryNode>(name, categoryID, this, FSet));
    return FChildren.back().get();
}

TCommunityLibraryNode* TCommunityLibraryNode::FindChild(std::string_view name) const {
    for (const auto& child : FChildren)
        if (SameTextNoCase(child->FName, name)) return child.get();
    return nullptr;
}

TCommunityLibraryNode* TCommunityLibraryNode::GetChild(int32_t index) const {
    if (index < 0 || index >= ChildCount())
        throw EInternalException("CLCategories: child index " + std::to_string(index) +
                                 " out of range");
    return FChildren[static_cast<size_t>(index)].get();
}

// Searches depth first, beginning with the node itself, so the first match in that order wins. A
// set's root carries number 0, so searching from it for 0 finds the root.
const TCommunityLibraryNode* TCommunityLibraryNode::FindCategory(int32_t number) const {
    if (FCategoryID == number) return this;
    for (const auto& child : FChildren)
        if (const TCommunityLibraryNode* found = child->FindCategory(number)) return found;
    return nullptr;
}

// An empty result means that the number was not found or that it belongs to the root.
std::string TCommunityLibraryNode::GetPath(int32_t number) const {
    const TCommunityLibraryNode* node = FindCategory(number);
    return node ? node->Path() : std::string();
}

std::string TCommunityLibraryNode::Path() const {
    // The root contributes nothing, so a path starts below the set's name: "Oil" under "Art" gives
    // "Art", the delimiter and "Oil".
    if (!FParent) return {};
    std::string above = FParent->Path();
    return above.empty() ? FName : above + CategoryPathDelimiter + FName;
}

// The set's name goes in front, so equal paths in two differently named sets get different keys.
// The root's key is the name alone.
std::string TCommunityLibraryNode::TreeStateKey() const {
    std::string path = Path();
    std::string key = FSet ? FSet->Name() : std::string();
    return path.empty() ? key : key + CategoryPathDelimiter + path;
}

// Sets -------------------------------------------------------------------------------------------

TCommunityLibrarySet::TCommunityLibrarySet(int32_t setID, std::string name)
    : FSetID(setID), FName(std::move(name)), FRoot(FName, 0, nullptr, this) {}

// Walks down from the root one name at a time, reusing children that match without regard to case.
// For "Art", delimiter, "Oil" both nodes are made if absent, but only "Oil" gets the number and
// count. A path given again overwrites the earlier values.
void TCommunityLibrarySet::AddCategoryPath(std::string_view path, int32_t categoryID,
                                           int32_t count) {
    TCommunityLibraryNode* node = &FRoot;
    size_t start = 0;
    // The "<=" lets the last name through: its end is path.size(), which puts start one past that
    // and ends the loop. Empty names, as from a doubled delimiter, are skipped.
    while (start <= path.size()) {
        size_t end = path.find(CategoryPathDelimiter, start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view name = path.substr(start, end - start);
        if (!name.empty()) {
            TCommunityLibraryNode* child = node->FindChild(name);
            node = child ? child : node->AddChild(std::string(name));
        }
        start = end + 1;
    }
    // A path without any name must not overwrite the root's number 0.
    if (node == &FRoot) return;
    node->SetCategoryID(categoryID);
    node->SetCount(count);
}

// The tree ---------------------------------------------------------------------------------------

TCommunityLibrarySet& TCommunityLibraryTree::AddSet(std::unique_ptr<TCommunityLibrarySet> set) {
    // Nodes keep a pointer to their set, so a set must stay at one address. Holding it by
    // unique_ptr ensures that while the vector grows.
    FSets.push_back(std::move(set));
    return *FSets.back();
}

TCommunityLibrarySet& TCommunityLibraryTree::GetSet(int32_t index) const {
    if (index < 0 || index >= SetCount())
        throw EInternalException("CLCategories: set index " + std::to_string(index) +
                                 " out of range");
    return *FSets[static_cast<size_t>(index)];
}

TCommunityLibrarySet* TCommunityLibraryTree::FindSet(int32_t setID) const {
    for (const auto& set : FSets)
        if (set->SetID() == setID) return set.get();
    return nullptr;
}

TCommunityLibrarySet* TCommunityLibraryTree::FindSetByName(std::string_view name) const {
    for (const auto& set : FSets)
        if (SameTextNoCase(set->Name(), name)) return set.get();
    return nullptr;
}

std::string TCommunityLibraryTree::GetCategoryPath(int32_t setID, int32_t categoryID) const {
    const TCommunityLibrarySet* from = FindSet(setID);
    std::string path = from ? from->GetCategoryPath(categoryID) : std::string();
    // Only an unknown set number leads to a search through all sets, where the first path found
    // wins. A known set that lacks the category gives an empty path.
    if (!from) {
        for (const auto& set : FSets) {
            path = set->GetCategoryPath(categoryID);
            if (!path.empty()) {
                from = set.get();
                break;
            }
        }
    }
    // The set's name is needed only to tell several sets apart. A path that is not empty implies
    // that from was found.
    if (SetCount() > 1 && !path.empty()) path = from->Name() + CategoryPathDelimiter + path;
    return path;
}

// Reading the information ------------------------------------------------------------------------

namespace {

constexpr const char* kBrands = "Brands";
constexpr const char* kBookSets = "BookSets";
constexpr const char* kSets = "Sets";
constexpr const char* kSetContents = "SetContents";
constexpr const char* kCategories = "Categories";
constexpr const char* kCounts = "Counts";

// "pub-book", both decimal.
std::optional<TBookID> ParseBookKey(std::string_view key) {
    // The search starts at index 1 so that a leading minus sign is not taken for the separator:
    // "-5-12" splits into "-5" and "12".
    size_t dash = key.find('-', 1);
    if (dash == std::string_view::npos) return std::nullopt;
    auto pub = ParseDecimalInteger(key.substr(0, dash));
    auto book = ParseDecimalInteger(key.substr(dash + 1));
    if (!pub || !book) return std::nullopt;
    return TBookID{*pub, *book};
}

// Adds one set per call. The set contents are copied once up front, since each call goes through
// all of them; ini and tree are held by reference and must outlive the reader.
class TInfoReader {
  public:
    TInfoReader(const TIniFile& ini, TCommunityLibraryTree& tree)
        : FIni(ini), FTree(tree), FContents(ini.SectionValues(kSetContents)) {}

    void AddSet(int32_t setID) {
        std::string name = FIni.ReadValue(kSets, std::to_string(setID)).value_or("");
        // A brand and several books can lead to the same set, so one already in the tree is passed
        // over.
        if (name.empty() || FTree.FindSet(setID)) return;
        // Sets of the same name are merged under the first one's number: if 3 and 7 share a name,
        // 7's categories join set 3 and FindSet(7) still finds nothing.
        TCommunityLibrarySet* set = FTree.FindSetByName(name);
        std::unique_ptr<TCommunityLibrarySet> made;
        if (!set) {
            made = std::make_unique<TCommunityLibrarySet>(setID, name);
            set = made.get();
        }
        for (const auto& [key, value] : FContents) {
            // The key is the set's number and the value a category's. A key that is no number
            // parses to an empty optional, which equals no setID, and is skipped as well.
            if (ParseDecimalInteger(key) != setID || value.empty()) continue;
            auto category = ParseDecimalInteger(value);
            if (!category) continue;
            std::string path = FIni.ReadValue(kCategories, value).value_or("");
            // A missing or unreadable count becomes 0; the category is still added.
            int32_t count =
                ParseDecimalInteger(FIni.ReadValue(kCounts, value).value_or("")).value_or(0);
            set->AddCategoryPath(path, *category, count);
        }
        if (made) FTree.AddSet(std::move(made));
    }

  private:
    const TIniFile& FIni;
    TCommunityLibraryTree& FTree;
    std::vector<std::pair<std::string, std::string>> FContents;
};

}  // namespace

void ParseCommunityLibraryInfo(const TIniFile& ini, TCommunityLibraryTree& tree,
                               const TCommunityLibrarySources& sources) {
    TInfoReader reader(ini, tree);
    // Brands come before books, which settles the order of the sets in the tree. Set numbers of 0
    // or less are ignored.
    for (int32_t brand : sources.BrandIDs) {
        auto setID =
            ParseDecimalInteger(ini.ReadValue(kBrands, std::to_string(brand)).value_or(""));
        if (setID && *setID > 0) reader.AddSet(*setID);
    }
    for (const auto& [key, value] : ini.SectionValues(kBookSets)) {
        auto id = ParseBookKey(key);
        if (!id || !sources.HasBook || !sources.HasBook(*id)) continue;
        auto setID = ParseDecimalInteger(value);
        if (setID && *setID > 0) reader.AddSet(*setID);
    }
}

TCommunityLibrarySources ProgramCommunityLibrarySources() {
    TCommunityLibrarySources sources;
    if (TBrandList* brands = BrandList())
        for (int32_t i = 0; i < brands->Count(); ++i)
            sources.BrandIDs.push_back(brands->GetBrand(i).ID);
    // The library is looked up at each call rather than captured, so a manager that is absent at
    // that moment just means the book is not there.
    sources.HasBook = [](TBookID id) {
        TLibraryManager* library = LibraryManager();
        return library && library->Books().FindByID(id) != nullptr;
    };
    return sources;
}

std::string CommunityLibraryCacheFile() {
    return GetUserDataFile(dfData, CommunityLibraryCacheName);
}

std::unique_ptr<TCommunityLibraryTree> LoadCommunityLibraryTree(
    const TCommunityLibrarySources& sources) {
    auto tree = std::make_unique<TCommunityLibraryTree>();
    std::string fileName = GetDataFile(dfData, CommunityLibraryCacheName);
    std::string text;
    try {
        // A missing file and one that fails to read are treated alike: the caller gets an empty
        // tree instead of an error.
        if (!platform::FileExists(fileName)) return tree;
        text = LoadFileString(fileName);
    } catch (const platform::EFileError&) {
        return tree;
    }
    ParseCommunityLibraryInfo(TIniFile(text), *tree, sources);
    return tree;
}

std::unique_ptr<TCommunityLibraryTree> LoadCommunityLibraryTree() {
    return LoadCommunityLibraryTree(ProgramCommunityLibrarySources());
}

std::unique_ptr<TCommunityLibraryTree> DownloadCommunityLibraryTree(
    const TCommunityLibrarySources& sources, THTTPDownloadResult* result) {
    auto tree = std::make_unique<TCommunityLibraryTree>();
    // Returning here leaves result untouched, so the caller should set it up beforehand.
    if (!EnsureInternetConnection(OpenCommunityLibraryReason, true)) return tree;
    TIniFile ini;
    THTTPDownloadResult answer;
    HTTPGetIniFile(ServerURL(CommunityLibraryInfoPath), ini, answer);
    if (result) *result = answer;
    // A failed download returns before the cache is written, so the previous copy survives.
    if (!answer.Success) return tree;
    std::string cache = CommunityLibraryCacheFile();
    std::filesystem::create_directories(std::filesystem::path(cache).parent_path());
    // The whole answer is saved, not just the sets chosen by the sources, so a later load can pick
    // others when brands or books have changed.
    SaveFileString(cache, ini.Text());
    ParseCommunityLibraryInfo(ini, *tree, sources);
    return tree;
}

std::unique_ptr<TCommunityLibraryTree> DownloadCommunityLibraryTree() {
    return DownloadCommunityLibraryTree(ProgramCommunityLibrarySources());
}

void InstallCommunityCategoryPaths() {
    // Registers a loader that builds a new tree from the cached file at each call, without a
    // download. The stated return type is needed to convert the tree's pointer to that of the
    // interface.
    SetDownloadCategoryPathsLoader(
        []() -> std::unique_ptr<IDownloadCategoryPaths> { return LoadCommunityLibraryTree(); });
}

}  // namespace orinthe
