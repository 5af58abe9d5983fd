// The community library's categories: the sets that concern this program (those of its brands
// and of the books in its library), each with its tree of categories and document counts, read
// from the server page "clibinfo.asp" and kept as "clcache.dat" in the user's Data folder.
//
// The category information is ini text: "Brands" (brand -> set), "BookSets" ("pub-book" -> set),
// "Sets" (set -> name), "SetContents" (set -> category, one line per category, the key
// repeating), "Categories" (category -> path of names joined by "\") and "Counts" (category ->
// documents). A line whose number is not a number is skipped, so one bad line never hides the
// rest, and reading stays linear in the size of the text. Nodes made on the way to a deeper
// category have number 0 and count 0 until their own line comes, which gives them its number and
// count; a category's path is always its own.
//
// The tree is also the download scanner's source of category paths (DownloadCategoryPaths.h):
// the community layer hands the maintenance layer LoadCommunityLibraryTree.
//
// Thread-safety: a tree is used by one thread at a time. DownloadCommunityLibraryTree blocks on
// the network: run it off the GUI thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundation/Books/MorvaTypes.h"
#include "maintenance/Downloads/Core/DownloadCategoryPaths.h"
#include "maintenance/Downloads/Core/HTTPDownloaders.h"

namespace orinthe {

class TIniFile;
class TCommunityLibrarySet;

inline constexpr const char* CommunityLibraryCacheName = "clcache.dat";
inline constexpr const char* CommunityLibraryInfoPath = "clibinfo.asp";
inline constexpr const char* OpenCommunityLibraryReason =
    "Orinthe is ready to open the Community Library.";
inline constexpr const char* NoCommunityCategoriesText =
    "This edition does not contain any community library categories.";
// Joins the names of a category path.
inline constexpr char CategoryPathDelimiter = '\\';
// A path of more names is skipped: the tree is walked recursively.
inline constexpr int32_t MaxCategoryDepth = 32;

class TCommunityLibraryNode {
  public:
    TCommunityLibraryNode(std::string name, int32_t categoryID, TCommunityLibraryNode* parent,
                          TCommunityLibrarySet* set);
    TCommunityLibraryNode(const TCommunityLibraryNode&) = delete;
    TCommunityLibraryNode& operator=(const TCommunityLibraryNode&) = delete;

    const std::string& Name() const { return FName; }
    int32_t CategoryID() const { return FCategoryID; }
    void SetCategoryID(int32_t id) { FCategoryID = id; }
    int32_t Count() const { return FCount; }
    void SetCount(int32_t count) { FCount = count; }
    TCommunityLibraryNode* Parent() const { return FParent; }
    TCommunityLibrarySet* Set() const { return FSet; }

    // Appends a child of this node's set.
    TCommunityLibraryNode* AddChild(const std::string& name, int32_t categoryID = 0);
    // The first child of that name, ASCII letters compared without case; null when none.
    TCommunityLibraryNode* FindChild(std::string_view name) const;
    int32_t ChildCount() const { return static_cast<int32_t>(FChildren.size()); }
    // Raises EInternalException for an index outside the children.
    TCommunityLibraryNode* GetChild(int32_t index) const;
    // The first node of this subtree in depth-first order (a node before its children) with that
    // number; null when none.
    const TCommunityLibraryNode* FindCategory(int32_t number) const;
    // The path of FindCategory(number); empty when there is none or it is the root.
    std::string GetPath(int32_t number) const;
    // The names from the top level down to this node joined by "\" (a root gives "").
    std::string Path() const;
    // The node's key in the category tree's saved state: the set's name, then Path(), joined by
    // "\" (a root gives the set's name).
    std::string TreeStateKey() const;

  private:
    std::string FName;
    int32_t FCategoryID;
    std::vector<std::unique_ptr<TCommunityLibraryNode>> FChildren;
    // The first child of each name, by its lower-case name.
    std::unordered_map<std::string, TCommunityLibraryNode*> FChildIndex;
    int32_t FCount = 0;
    TCommunityLibraryNode* FParent;
    TCommunityLibrarySet* FSet;
};

class TCommunityLibrarySet {
  public:
    TCommunityLibrarySet(int32_t setID, std::string name);
    TCommunityLibrarySet(const TCommunityLibrarySet&) = delete;
    TCommunityLibrarySet& operator=(const TCommunityLibrarySet&) = delete;

    int32_t SetID() const { return FSetID; }
    const std::string& Name() const { return FName; }
    TCommunityLibraryNode& Root() { return FRoot; }
    const TCommunityLibraryNode& Root() const { return FRoot; }

    // Walks the "\"-separated names from the root, making missing nodes; the last node takes the
    // number and the count. Empty names are skipped; a path of none, or of more than
    // MaxCategoryDepth names, changes nothing.
    void AddCategoryPath(std::string_view path, int32_t categoryID, int32_t count);
    std::string GetCategoryPath(int32_t categoryID) const { return FRoot.GetPath(categoryID); }

  private:
    int32_t FSetID;
    std::string FName;
    TCommunityLibraryNode FRoot;
};

class TCommunityLibraryTree : public IDownloadCategoryPaths {
  public:
    TCommunityLibraryTree() = default;
    TCommunityLibraryTree(const TCommunityLibraryTree&) = delete;
    TCommunityLibraryTree& operator=(const TCommunityLibraryTree&) = delete;

    TCommunityLibrarySet& AddSet(std::unique_ptr<TCommunityLibrarySet> set);
    int32_t SetCount() const { return static_cast<int32_t>(FSets.size()); }
    // Raises EInternalException for an index outside the sets.
    TCommunityLibrarySet& GetSet(int32_t index) const;
    TCommunityLibrarySet* FindSet(int32_t setID) const;
    // ASCII letters compared without case.
    TCommunityLibrarySet* FindSetByName(std::string_view name) const;

    // The document's category path: from the set of that number, else from the first set that
    // knows the category; with more than one set, the set's name and "\" before it.
    std::string GetCategoryPath(int32_t setID, int32_t categoryID) const;
    std::string CategoryPath(int32_t setID, int32_t categoryID) const override {
        return GetCategoryPath(setID, categoryID);
    }

  private:
    std::vector<std::unique_ptr<TCommunityLibrarySet>> FSets;
};

// What decides which sets concern the program: its brands in list order, and whether the library
// holds a book.
struct TCommunityLibrarySources {
    std::vector<int32_t> BrandIDs;
    std::function<bool(TBookID)> HasBook;
};

// The program's brand list and library manager (either may be missing: no brands, no books).
TCommunityLibrarySources ProgramCommunityLibrarySources();

// Adds the sets of the sources' brands, then those of the listed books the library holds.
void ParseCommunityLibraryInfo(const TIniFile& ini, TCommunityLibraryTree& tree,
                               const TCommunityLibrarySources& sources);

// The user's cache file (for writing) and the one read (the user's, else a shipped one).
std::string CommunityLibraryCacheFile();

// From the cache; an empty tree when there is none or it cannot be read. No network.
std::unique_ptr<TCommunityLibraryTree> LoadCommunityLibraryTree(
    const TCommunityLibrarySources& sources);
std::unique_ptr<TCommunityLibraryTree> LoadCommunityLibraryTree();

// The connection policy first (an empty tree without a connection, the cache untouched); then
// "clibinfo.asp" from the web server. A successful answer replaces the cache and gives the tree;
// a failed one (another status, cancelled) leaves the cache as it was and gives an empty tree,
// with the answer in Result when given. A transport failure raises EHTTPTransferError and leaves
// the cache as well.
std::unique_ptr<TCommunityLibraryTree> DownloadCommunityLibraryTree(
    const TCommunityLibrarySources& sources, THTTPDownloadResult* result = nullptr);
std::unique_ptr<TCommunityLibraryTree> DownloadCommunityLibraryTree();

}  // namespace orinthe
