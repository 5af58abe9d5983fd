/*
 * Builds the navigator's group tree for one user from the lists of several brands. GroupBrands and
 * LibraryBookNumbers copy what the request needs out of the live objects; LoadGroups then works
 * from the request alone and merges every list into one root.
 */
#include "community/Discussion/Core/NavigatorGroups.h"

#include <filesystem>

#include "community/Discussion/Core/GroupTrees.h"
#include "engine/Library/LibraryManagers.h"
#include "engine/UserPrompts.h"
#include "foundation/Program/BrandTypes.h"

namespace orinthe {

std::string UserSubFolder(int32_t userID) {
    // Zero and negative numbers share the guest's folder.
    return (userID > 0 ? std::to_string(userID) : std::string(GuestFolderName)) + "/";
}

std::vector<TGroupBrand> GroupBrands(const TBrandList& brands) {
    std::vector<TGroupBrand> result;
    for (int32_t i = 0; i < brands.Count(); ++i)
        result.push_back({brands.GetBrand(i).ID, brands.GetBrand(i).DefaultGroups});
    return result;
}

std::set<TBookID> LibraryBookNumbers(const TLibraryManager& library) {
    std::set<TBookID> books;
    // Empty slots in the library's list are skipped, and repeated numbers collapse in the set.
    for (const auto& book : library.Books())
        if (book) books.insert(book->GetBookID());
    return books;
}

TLoadedGroups LoadGroups(const TLoadGroupsRequest& request) {
    TLoadedGroups loaded;
    loaded.UserID = request.UserID;
    loaded.UserFolder = request.DiscussionFolder + UserSubFolder(request.UserID);
    std::error_code error;
    // The overload with an error code does not throw when the folder cannot be made; loading goes
    // on to the lists.
    std::filesystem::create_directories(loaded.UserFolder, error);
    loaded.Root = std::make_shared<TNewsgroupNode>();

    TGroupTreeContext context;
    context.UserFolder = loaded.UserFolder;
    context.DiscussionFolder = request.DiscussionFolder;
    // Holds a reference to the request's books, so the context must not outlive the request.
    context.HasBook = [&books = request.Books](int32_t pub, int32_t book) {
        return books.count(TBookID{pub, book}) != 0;
    };
    context.Host = request.Host;
    bool defaultGroups = false;
    for (const TGroupBrand& brand : request.Brands) {
        context.BrandID = brand.ID;
        LoadGroupTree(*loaded.Root, context, loaded.Online);
        defaultGroups = defaultGroups || brand.DefaultGroups;
    }
    // Loaded once, after the brands, however many of them ask for the default groups.
    if (defaultGroups) {
        context.BrandID = DefaultGroupSet;
        LoadGroupTree(*loaded.Root, context, loaded.Online);
    }
    // Without brands no list was asked for, so Online being false says nothing about the
    // connection.
    if (!loaded.Online && !request.Brands.empty())
        UserPrompter().ShowMessage(TPromptKind::pkInformation, WorkingOfflineText);
    return loaded;
}

}  // namespace orinthe
