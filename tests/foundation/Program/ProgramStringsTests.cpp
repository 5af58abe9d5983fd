/*
 * Checks the table of user messages: each entry has a text of its own, leading blanks and line
 * breaks survive, and texts with placeholders format correctly. ProgramString looks a message up
 * by its enum value, and the Format helper fills in the values the way printf does.
 */
#include "foundation/Program/ProgramStrings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>

namespace orinthe {
namespace {

TEST(ProgramStrings, EveryMessageHasItsOwnText) {
    // Equal texts collapse in the set, so its final size matches the count only if no two messages
    // are the same.
    std::set<std::string> texts;
    // Relies on the enum values running from 0 to ProgramStringCount - 1 without gaps.
    for (int i = 0; i < ProgramStringCount; ++i) {
        std::string text = ProgramString(static_cast<TProgramString>(i));
        EXPECT_FALSE(text.empty()) << i;
        texts.insert(text);
    }
    EXPECT_EQ(texts.size(), static_cast<size_t>(ProgramStringCount));
    EXPECT_EQ(ProgramString(TProgramString::psCheckingServer), "Checking server availability...");
    // The opening sentence is 37 characters long; the rest of the message is not compared.
    EXPECT_EQ(ProgramString(TProgramString::psHelpFileMissing).substr(0, 37),
              "The help file has not been installed.");
}

TEST(ProgramStrings, LeadingBlankAndLineBreaksAreKept) {
    EXPECT_EQ(ProgramString(TProgramString::psCatalogRequired),
              " The product catalog is required for this operation.");
    EXPECT_NE(ProgramString(TProgramString::psConfigureConnection)
                  .find("connection.\r\n\nPlease take a moment"),
              std::string::npos);
}

// The arguments must match the message's placeholders in number, type and order, since the format
// is known only at run time. Results longer than 1023 characters are cut off.
std::string Format(TProgramString id, auto... args) {
    char buffer[1024];
    std::snprintf(buffer, sizeof buffer, ProgramString(id).c_str(), args...);
    return buffer;
}

TEST(ProgramStrings, MessagesWithValuesFormat) {
    using enum TProgramString;
    EXPECT_EQ(Format(psHeapMonitorCaption, 12, 3456), "(Blocks=12  Bytes=3456)");
    EXPECT_EQ(Format(psBooksReadyToInstall, 3),
              "There are 3 books downloaded and ready to install. Would you like to install "
              "these books now?");
    EXPECT_EQ(Format(psOpenVolumeThroughSet, "Word Studies"),
              "The volume you clicked on can be opened by clicking on the container book, "
              "entitled Word Studies");
    std::string missing = Format(psBookNotInLibrary, 7, 42);
    // Finding the text with rfind at position 0 is a starts-with test; it does not search further
    // on.
    EXPECT_EQ(missing.rfind("This link leads to a book that is not part of your library.", 0), 0u);
    EXPECT_NE(missing.find("\r\n\nPublisher number: 7\r\nBook number: 42"), std::string::npos);
    EXPECT_NE(Format(psRestartFailed, "denied").find("\r\n\nError text: denied"),
              std::string::npos);
    EXPECT_NE(Format(psUpdateCheckFailed, "timeout").find("Error text:\r\n\r\ntimeout"),
              std::string::npos);
}

}  // namespace
}  // namespace orinthe
