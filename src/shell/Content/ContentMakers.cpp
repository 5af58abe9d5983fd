#include "shell/Content/ContentMakers.h"

#include "shell/MainWindow/Core/MainFormHooks.h"

namespace orinthe {

TContentMakers& ContentMakers() {
    static TContentMakers makers;
    return makers;
}

std::vector<std::string> MissingContentMakers(const TContentMakers& m) {
    return MissingSlots({
        {"Book", m.Book.Available()},
        {"File", m.File.Available()},
        {"TSK", m.TSK.Available()},
        {"Document", m.Document.Available()},
        {"TopicSearch", m.TopicSearch.Available()},
        {"SearchResults", m.SearchResults.Available()},
        {"DiscussionGroup", m.DiscussionGroup.Available()},
        {"SavedDiscussionGroup", m.SavedDiscussionGroup.Available()},
        {"CommunityCategory", m.CommunityCategory.Available()},
        {"PlayAudio", m.PlayAudio.Available()},
        {"OfferMissingBooks", m.OfferMissingBooks.Available()},
        {"InstallFonts", m.InstallFonts.Available()},
        {"BookProperties", m.BookProperties.Available()},
        {"ReadDownloadBook", m.ReadDownloadBook.Available()},
        {"Unlink", m.Unlink.Available()},
        {"ClearCrossReferences", m.ClearCrossReferences.Available()},
    });
}

}  // namespace orinthe
