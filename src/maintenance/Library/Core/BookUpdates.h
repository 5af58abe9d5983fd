// "Update book ..." of the library pane, apart from its dialogs: the method the user chose, the
// note that a set's volumes can still be taken off the download list, and the hand-over to the
// disc installer or the download queue. A route that is not there gets a message saying so
// rather than silence.
//
// Thread-safety: GUI thread; messages go through the engine's prompter.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/Library/LibraryBooks.h"

namespace orinthe {

enum class TBookUpdateMethod : uint8_t { umCancel, umFromCD, umFromInternet };

inline constexpr const char* kSetVolumesText =
    "%s consists of %d individual volumes. In the following Download Manager, you can remove any "
    "of the volumes you do not wish to download.";
inline constexpr const char* kNoDiscInstallerText =
    "Books cannot be updated from a CD in this version. Please choose \"Update From Internet\".";
inline constexpr const char* kNoDownloadsText =
    "Books cannot be downloaded at the moment: the download manager is not running. Please try "
    "again after restarting the program.";

// kSetVolumesText for the set's long name and its volume count.
std::string SetVolumesMessage(const std::string& setName, int32_t count);

using TBookUpdateRoute = std::function<void(const std::vector<TLibraryBookPtr>& books)>;

struct TBookUpdateRoutes {
    // Asks for the method; required.
    std::function<TBookUpdateMethod()> AskMethod;
    // The disc installer with its update-all-newer option; none shows kNoDiscInstallerText.
    TBookUpdateRoute FromDisc;
    // The download queue; none shows kNoDownloadsText.
    TBookUpdateRoute FromInternet;
};

// Asks for the method (Cancel ends); for the volumes of a set (setName not empty) more than one
// gets the volumes note; then the chosen route takes the books.
void UpdateLibraryBooks(const std::vector<TLibraryBookPtr>& books, const std::string& setName,
                        const TBookUpdateRoutes& routes);

}  // namespace orinthe
