/*
 * Builds the tree of sets and categories from ini text and answers lookups by number, name and
 * path. Loading from the cache and downloading both end in ParseCommunityLibraryInfo, which picks
 * set numbers from the sources and has one TInfoReader fill each set path by path. Ownership runs
 * from the tree to its sets to their nodes, while nodes point back to parent and set with raw
 * pointers, so sets and nodes must keep their addresses. A download stores the text before parsing
 * it, and later loads read that text again.
 */
#include "community/Library/Core/CLCategories.h"

#include <filesystem>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "engine/Library/LibraryManagers.h"
#include "foundation/GlobalUtils.h"
#include "foundation/Links/ExternalPages.h"
#include "foundation/Program/Brands.h"
#include "foundation/Settings/DataPaths.h"
#include "foundation/Settings/IniFiles.h"
#include "maintenance/Connections/Core/GeneralConnections.h"
#include "maintenance/Downloads/Core/HTTPUtils.h"
#include "platform/Files.h"

namespace orinthe {

// Nodes ------------------------------------------------------------------------------------------

TCommunityLibraryNode::TCommunityLibraryNode(std::string name, int32_t categoryID,
                                             TCommunityLibraryNode* parent,
                                             TCommunityLibrarySet* set)
    : FName(std::move(name)), FCategoryID(categoryID), FParent(parent), FSet(set) {}

// Nodes live on the heap, so the returned pointer stays valid as FChildren grows. With a repeated
// name emplace keeps the earlier index entry: both children are listed, but FindChild gives the
// first.
TCommunityLibraryNode* TCommunityLibraryNode::AddChild(const std::string& name,
                                                       int32_t categoryID) {
    FChildren.push_back(std::make_unique<TCommunityLibraryNode>(name, categoryID, this, FSet));
    FChildIndex.emplace(LowerCaseAsciiText(name), FChildren.back().get());
    return FChildren.back().get();
}

TCommunityLibraryNode* TCommunityLibraryNode::FindChild(std::string_view name) const {
    auto found = FChildIndex.find(LowerCaseAsciiText(name));
    return found == FChildIndex.end() ? nullptr : found->second;
}

TCommunityLibraryNode* TCommunityLibraryNode::GetChild(int32_t index) const {
    if (index < 0 || index >= ChildCount())
        throw EInternalException("CLCategories: child index " + std::to_string(index) +
                                 " out of range");
    return FChildren[static_cast<size_t>(index)].get();
}

// Searches the whole subtree, recursing as deep as the tree goes. A set's root has number 0, so
// asking it for 0 gives the root itself and not some unnumbered node below.
const TCommunityLibraryNode* TCommunityLibraryNode::FindCategory(int32_t number) const {
    if (FCategoryID == number) return this;
    for (const auto& child : FChildren)
        if (const TCommunityLibraryNode* found = child->FindCategory(number)) return found;
    return nullptr;
}

std::string TCommunityLibraryNode::GetPath(int32_t number) const {
    const TCommunityLibraryNode* node = FindCategory(number);
    return node ? node->Path() : std::string();
}

// The root adds nothing: under a set "Atlas", the node "Cities" inside "Maps" gives "Maps\Cities".
std::string TCommunityLibraryNode::Path() const {
    if (!FParent) return {};
    std::string above = FParent->Path();
    return above.empty() ? FName : above + CategoryPathDelimiter + FName;
}

// The set's name in front keeps equal paths of two sets apart, such as "Atlas\Maps" and
// "History\Maps".
std::string TCommunityLibraryNode::TreeStateKey() const {
    std::string path = Path();
    std::string key = FSet ? FSet->Name() : std::string();
    return path.empty() ? key : key + CategoryPathDelimiter + path;
}

// Sets -------------------------------------------------------------------------------------------

TCommunityLibrarySet::TCommunityLibrarySet(int32_t setID, std::string name)
    : FSetID(setID), FName(std::move(name)), FRoot(FName, 0, nullptr, this) {}

// The path is split completely before the tree is touched, so a path that is too deep leaves no
// half-made branch behind.
void TCommunityLibrarySet::AddCategoryPath(std::string_view path, int32_t categoryID,
                                           int32_t count) {
    std::vector<std::string_view> names;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find(CategoryPathDelimiter, start);
        if (end == std::string_view::npos) end = path.size();
        // Empty pieces from leading, trailing or doubled delimiters are dropped: "\Maps\\Cities\"
        // gives the two names "Maps" and "Cities".
        if (end > start) names.push_back(path.substr(start, end - start));
        // Tested inside the loop, so an overlong path is given up at its 33rd name instead of
        // being split to the end.
        if (static_cast<int32_t>(names.size()) > MaxCategoryDepth) return;
        start = end + 1;
    }
    if (names.empty()) return;
    TCommunityLibraryNode* node = &FRoot;
    for (std::string_view name : names) {
        // The lookup ignores ASCII case, so "maps\Rivers" joins an existing "Maps", which keeps
        // its first spelling.
        TCommunityLibraryNode* child = node->FindChild(name);
        node = child ? child : node->AddChild(std::string(name));
    }
    // When two lines carry the same path, the later one's number and count win.
    node->SetCategoryID(categoryID);
    node->SetCount(count);
}

// The tree ---------------------------------------------------------------------------------------

TCommunityLibrarySet& TCommunityLibraryTree::AddSet(std::unique_ptr<TCommunityLibrarySet> set) {
    // The sets are held by pointer, so references given out stay valid when more sets are added.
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
    // Other sets are asked only when no set has that number. A known set without the category
    // gives an empty path.
    if (!from) {
        for (const auto& set : FSets) {
            path = set->GetCategoryPath(categoryID);
            if (!path.empty()) {
                from = set.get();
                break;
            }
        }
    }
    // A path that is not empty implies that from is set. With two sets, "Maps\Cities" of the set
    // "Atlas" becomes "Atlas\Maps\Cities"; with a single set it stays as it is.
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
    // The search starts at the second character, so a leading minus sign is not taken for the
    // separator: "-5-12" splits into "-5" and "12".
    size_t dash = key.find('-', 1);
    if (dash == std::string_view::npos) return std::nullopt;
    auto pub = ParseDecimalInteger(key.substr(0, dash));
    auto book = ParseDecimalInteger(key.substr(dash + 1));
    if (!pub || !book) return std::nullopt;
    return TBookID{*pub, *book};
}

using TValueMap = std::unordered_map<std::string, std::string>;

// The section's values by lower-case key, the first of each key.
TValueMap SectionMap(const TIniFile& ini, const char* section) {
    TValueMap map;
    for (auto& [key, value] : ini.SectionValues(section))
        map.emplace(LowerCaseAsciiText(key), std::move(value));
    return map;
}

// A missing key and an empty value look alike to callers: a set without a name is left out, a
// category without a path adds nothing.
std::string Lookup(const TValueMap& map, const std::string& key) {
    auto found = map.find(LowerCaseAsciiText(key));
    return found == map.end() ? std::string() : found->second;
}

// Indexes the sections once and then builds sets on demand, so a category costs hash lookups
// instead of a fresh scan of the text.
class TInfoReader {
  public:
    TInfoReader(const TIniFile& ini, TCommunityLibraryTree& tree)
        : FTree(tree),
          FSets(SectionMap(ini, kSets)),
          FCategories(SectionMap(ini, kCategories)),
          FCounts(SectionMap(ini, kCounts)) {
        // SectionMap would keep only the first line of each key, but here the key repeats once per
        // category, so the values are gathered per set in the order of the text.
        for (auto& [key, value] : ini.SectionValues(kSetContents))
            if (auto setID = ParseDecimalInteger(key); setID && !value.empty())
                FContents[*setID].push_back(std::move(value));
    }

    void AddSet(int32_t setID) {
        // A number met before adds nothing new, also when its set was merged into another.
        if (!FAdded.insert(setID).second) return;
        std::string name = Lookup(FSets, std::to_string(setID));
        // The tree may already hold sets when the reader starts, so its numbers are checked as
        // well as FAdded.
        if (name.empty() || FTree.FindSet(setID)) return;
        // Sets of the same name are merged. If set 3 is "Atlas" and set 7 is "atlas", the
        // categories of 7 go into set 3, and FindSet(7) still finds nothing.
        TCommunityLibrarySet* set = FTree.FindSetByName(name);
        std::unique_ptr<TCommunityLibrarySet> made;
        if (!set) {
            made = std::make_unique<TCommunityLibrarySet>(setID, name);
            set = made.get();
        }
        for (const std::string& value : FContents[setID]) {
            auto category = ParseDecimalInteger(value);
            if (!category) continue;
            // Path and count are looked up by the text of the value, not by the parsed number. A
            // category without a readable count gets 0.
            int32_t count = ParseDecimalInteger(Lookup(FCounts, value)).value_or(0);
            set->AddCategoryPath(Lookup(FCategories, value), *category, count);
        }
        // A new set joins the tree only once it is filled; until then made owns it. A set without
        // contents is added with its root alone.
        if (made) FTree.AddSet(std::move(made));
    }

  private:
    TCommunityLibraryTree& FTree;
    TValueMap FSets, FCategories, FCounts;
    std::unordered_map<int32_t, std::vector<std::string>> FContents;
    std::unordered_set<int32_t> FAdded;
};

}  // namespace

void ParseCommunityLibraryInfo(const TIniFile& ini, TCommunityLibraryTree& tree,
                               const TCommunityLibrarySources& sources) {
    TInfoReader reader(ini, tree);
    // Brands come before books, and this order decides the order of the sets and which number and
    // spelling a merged set keeps.
    for (int32_t brand : sources.BrandIDs) {
        auto setID =
            ParseDecimalInteger(ini.ReadValue(kBrands, std::to_string(brand)).value_or(""));
        if (setID && *setID > 0) reader.AddSet(*setID);
    }
    for (const auto& [key, value] : ini.SectionValues(kBookSets)) {
        auto id = ParseBookKey(key);
        // Without a HasBook function no book line counts, and the tree holds only the sets of the
        // brands.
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
    // The library manager is looked up at each call, not captured, so the function follows the
    // manager present at that moment. The brand numbers, in contrast, are copied once above.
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
    // Both the existence test and the reading may raise EFileError, and either gives the empty
    // tree. Parsing stands outside the try, so its exceptions reach the caller.
    try {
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
    // Returns before result is written, so a caller who reads it must have initialised it.
    if (!EnsureInternetConnection(OpenCommunityLibraryReason, true)) return tree;
    TIniFile ini;
    THTTPDownloadResult answer;
    HTTPGetIniFile(ServerURL(CommunityLibraryInfoPath), ini, answer);
    // Copied before the success test, so the caller can also see why an answer failed.
    if (result) *result = answer;
    if (!answer.Success) return tree;
    std::string cache = CommunityLibraryCacheFile();
    // SaveFileString needs the folder to be there; for an existing one this call does nothing.
    std::filesystem::create_directories(std::filesystem::path(cache).parent_path());
    // The whole text is kept, not just the sets chosen by sources, so a later load with other
    // brands or books can still find theirs in it.
    SaveFileString(cache, ini.Text());
    ParseCommunityLibraryInfo(ini, *tree, sources);
    return tree;
}

std::unique_ptr<TCommunityLibraryTree> DownloadCommunityLibraryTree() {
    return DownloadCommunityLibraryTree(ProgramCommunityLibrarySources());
}

}  // namespace orinthe
