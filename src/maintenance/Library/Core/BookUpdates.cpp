#include "maintenance/Library/Core/BookUpdates.h"

#include "engine/UserPrompts.h"
#include "foundation/Containers/GlobalTypes.h"
#include "foundation/GlobalUtils.h"

namespace orinthe {

std::string SetVolumesMessage(const std::string& setName, int32_t count) {
    return FormatText(FormatNumber(kSetVolumesText, count), setName);
}

void UpdateLibraryBooks(const std::vector<TLibraryBookPtr>& books, const std::string& setName,
                        const TBookUpdateRoutes& routes) {
    if (!routes.AskMethod) throw EInternalException("BookUpdates: no method dialog");
    const TBookUpdateMethod method = routes.AskMethod();
    if (method == TBookUpdateMethod::umCancel) return;
    if (!setName.empty() && books.size() > 1)
        UserPrompter().ShowMessage(TPromptKind::pkInformation,
                                   SetVolumesMessage(setName, static_cast<int32_t>(books.size())));
    const bool disc = method == TBookUpdateMethod::umFromCD;
    const TBookUpdateRoute& route = disc ? routes.FromDisc : routes.FromInternet;
    if (!route) {
        UserPrompter().ShowMessage(TPromptKind::pkInformation,
                                   disc ? kNoDiscInstallerText : kNoDownloadsText);
        return;
    }
    route(books);
}

}  // namespace orinthe
