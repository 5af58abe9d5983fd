/*
 * Holds the program's fixed message texts in one table and returns them by identifier. The
 * identifier's numeric value is the index, 0 for the first entry, so a text added, removed or
 * moved needs the same change in TProgramString. Adjacent literals join into one entry and only a
 * comma ends it; a lost comma would merge two texts and shift the later ones. The array has a
 * fixed size: a surplus text fails to compile, while a shortage leaves empty texts at the end.
 */
#include "foundation/Program/ProgramStrings.h"

#include <array>
#include <string_view>

#include "foundation/Containers/GlobalTypes.h"

namespace orinthe {
namespace {

// In the order of TProgramString.
constexpr std::array<std::string_view, ProgramStringCount> kTexts = {
    "Checking server availability...",
    "Orinthe has several exciting features which require an Internet connection.\r\n\nPlease "
    "take a moment to configure Orinthe for your connection type by pressing the OK button, and "
    "then make the appropriate choices on the following dialog box.",
    "My Bible Notes",
    "Bibles",
    "Cross References",
    "(Blocks=%d  Bytes=%d)",
    "You have the most current version of Orinthe.",
    "There are no Bibles in your library that can display the requested scripture.",
    "No default book chosen.",
    "(Click the down-arrow to select a default book)",
    "Click to open ",
    "There are no books in this category.",
    "Scanning library...",
    "Orinthe is ready to browse a category.",
    "Please insert the Orinthe CD-ROM into your CD drive, and click OK. Press Cancel to exit "
    "Orinthe.",
    "You have cancelled the process of restoring your backup data. Would you still like to "
    "restore this data?\r\n\nClick Yes to restore your backup data the next time you start "
    "Orinthe.\r\n\nClick No to completely cancel the restore process.",
    "The restore process has been cancelled.",
    "Orinthe was unable to restart automatically. Please manually shut down and restart "
    "Orinthe.\r\n\nError text: %s",
    "There are no Special Offers available at this time.",
    "There are no files waiting to be downloaded at this time.",
    "Orinthe was unable to load any brand information. Please reinstall the program.",
    "The volume you clicked on can be opened by clicking on the container book, entitled %s",
    "The registry data required to run this product was unable to be read. Please contact "
    "technical support.",
    "This link leads to a book that is not part of your library. To order it, please call the "
    "Fennick Software customer service.\r\n\nPublisher number: %d\r\nBook number: %d",
    "No book chosen for this category yet. Click the down-arrow next to the button you just "
    "clicked to select a default book.",
    "There are %d books downloaded and ready to install. Would you like to install these books "
    "now?",
    "There is 1 book downloaded and ready to install. Would you like to install this book now?",
    "Pressing Cancel will delete all downloaded books that have not been installed yet. Is this "
    "what you want to do?",
    "There was an error while checking for updates, but you may continue with the current "
    "version of the software. Error text:\r\n\r\n%s",
    "Orinthe was unable to open the font directory. Select Help | Check for updates to reinstall "
    "this file.",
    " The product catalog is required for this operation.",
    "The help file has not been installed. Performing a Updrell will download a new help "
    "file.\r\rWould you like to do a Updrell now?",
};

}  // namespace

// Returns the text unformatted: placeholders such as "%d" and "%s", line breaks and leading or
// trailing blanks stay in it. A caller has to fill in the placeholders itself, with arguments that
// match in number, order and type.
std::string ProgramString(TProgramString id) {
    auto index = static_cast<size_t>(id);
    // Keeps a value cast from a bad number from reading past the table; a negative one becomes a
    // huge index and is caught by the same test.
    if (index >= kTexts.size()) throw EInternalException("ProgramStrings: unknown message");
    // The table's views refer to literals; the caller gets a copy of its own to change.
    return std::string(kTexts[index]);
}

}  // namespace orinthe
