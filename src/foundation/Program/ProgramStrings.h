// The program's messages: the texts the main window and other parts show, in one table so they
// can be translated in one place. "\r\n" in a text is a line break; "%s" and "%d" are filled in
// by the caller with printf-style formatting. Constant data; safe from any thread.
#pragma once

#include <string>

namespace orinthe {

enum class TProgramString {
    psCheckingServer,          // the update check contacts the server
    psConfigureConnection,     // start-up, connection settings not yet confirmed
    psMyBibleNotes,            // the pseudo-book of the user's Bible notes
    psBibles,                  // the category of Bibles
    psCrossReferences,         // the category of cross-reference books
    psHeapMonitorCaption,      // %d blocks, %d bytes
    psMostCurrentVersion,      // a manual update check finds nothing newer
    psNoBibleForScripture,     // a scripture link finds no Bible
    psNoDefaultBook,           // hint of a default-book button without a book
    psSelectDefaultBookHint,   // second line of that hint
    psClickToOpen,             // hint prefix of a default-book button
    psNoBooksInCategory,       // default-book menu of an empty category
    psScanningLibrary,         // busy text of a library rescan
    psReadyToBrowseCategory,   // before a community library category opens
    psInsertDisc,              // the library disc is not in the drive
    psRestoreCancelQuestion,   // the user cancels a pending restore
    psRestoreCancelled,        // after No to that question
    psRestartFailed,           // %s: the error text
    psNoSpecialOffers,         // no special offers exist
    psNoDownloadsWaiting,      // the download queue is empty
    psNoBrandInformation,      // start-up finds an empty brand list
    psOpenVolumeThroughSet,    // %s: the title of the container book
    psRegistryUnreadable,      // the library folders cannot be read
    psBookNotInLibrary,        // %d publisher, %d book
    psNoDefaultBookChosen,     // a default-book button without a book is clicked
    psBooksReadyToInstall,     // %d downloaded books
    psOneBookReadyToInstall,   // one downloaded book
    psCancelInstallDownloads,  // the user cancels that installation
    psUpdateCheckFailed,       // %s: the error text
    psFontDirectoryFailed,     // the font cache cannot be opened
    psCatalogRequired,         // the add-on catalogue is missing
    psHelpFileMissing,         // the help file is not installed
};

inline constexpr int ProgramStringCount = static_cast<int>(TProgramString::psHelpFileMissing) + 1;

// The text of a message.
std::string ProgramString(TProgramString id);

}  // namespace orinthe
