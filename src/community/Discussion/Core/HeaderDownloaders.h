// The header download: for each conversation of a group that has more messages on the server
// than the highest message number held locally, the page "dgthreads" gives the headers after
// that number, which are placed into the group's header tree. Progress and the Stop button go
// through IHeaderDownloadProgress (the "Downloading Messages" dialog in the shell).
//
// "dgthreads" lines: message number, answered message number, author, date (m/d/yyyy
// h:mm[:ss] with optional AM/PM, universal time), subject, post number, separated by "|"; in a
// text field "||" after a character stands for "|". A line with a bad number or date or a zero
// byte, or one lacking fields, is skipped and logged and the download goes on; texts past 255 characters are
// cut. A failed request ends the download; what came before stays in the tree. Once the download
// is over, one message through the progress sink tells of the failure and of the lines skipped.
//
// Thread-safety: runs on the flow's thread and blocks on the network; Stop may come from any
// thread.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "community/Discussion/Core/HeaderNodes.h"
#include "community/Discussion/Core/HeaderSummaries.h"

namespace orinthe {

inline constexpr const char* DownloadingMessagesCaption = "Downloading Messages";
inline constexpr const char* OneMomentText = "One moment please ...";
inline constexpr const char* NewMessagesText = "There are %d new messages in %d conversations.";
inline constexpr const char* DownloadingConversationText = "Downloading conversation %d";
inline constexpr const char* IntegerExpectedText = "Integer expected";
inline constexpr const char* SkippedHeadersText =
    "Message headers sent by the server could not be read and were left out: %d.";

class EThreadLineError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The dialog's side of the download.
class IHeaderDownloadProgress {
  public:
    virtual ~IHeaderDownloadProgress() = default;
    virtual void SetMessageText(const std::string& text) = 0;
    virtual void SetProgressText(const std::string& text) = 0;
    virtual void SetProgressRange(int32_t maximum) = 0;
    virtual void SetProgressPosition(int32_t position) = 0;
    // Whether the user pressed Stop.
    virtual bool Stopped() = 0;
    // Once, at the download's end, when it failed or skipped lines (the message names the page,
    // not the query). Called on the download's thread: the text is for after the dialog.
    virtual void ShowError(const std::string& text) = 0;
};

// A "dgthreads" date in universal time as the local date-time (days since 30 December 1899);
// an empty text gives 0. Raises EThreadLineError for any other form.
double ParseThreadDate(std::string_view text);
// A header from one line, Read false, ConversationID 0. Raises EThreadLineError.
std::unique_ptr<THeaderNode> ParseThreadLine(std::string_view line);

class THeaderDownloader {
  public:
    THeaderDownloader(int32_t groupID, THeaderNode& root) : FGroupID(groupID), FRoot(root) {}

    // Fills LocalCount from the tree and counts conversations with new messages and their sum.
    void CountNew();
    // Parses a reply into the tree; answers how many headers were placed.
    int32_t AddHeaders(const std::vector<std::string>& lines, int32_t conversationID);
    // The whole download; answers NewMessages as counted before it.
    int64_t Execute(IHeaderDownloadProgress& progress);

    THeaderSummary Summary;
    int32_t ConversationCount() const { return FConversationCount; }
    int64_t NewMessages() const { return FNewMessages; }
    // Lines of the replies that were no header.
    int32_t SkippedLines() const { return FSkipped; }

  private:
    int32_t FGroupID;
    THeaderNode& FRoot;
    int32_t FConversationCount = 0;
    int64_t FNewMessages = 0;
    int32_t FSkipped = 0;
};

// Offline: 0 at once, nothing fetched. Otherwise the download into root.
int64_t DownloadNewHeaders(int32_t groupID, THeaderNode& root, IHeaderDownloadProgress& progress,
                           bool offline);

}  // namespace orinthe
