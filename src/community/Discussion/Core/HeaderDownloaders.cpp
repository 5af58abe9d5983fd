/*
 * Fetches the headers a group lacks locally and hangs them in its tree, one request per
 * conversation. Execute loads the summary, lets CountNew compare it with the tree, then requests
 * each conversation that is behind and passes the reply's lines to AddHeaders. There
 * ParseThreadLine reads the fields in order through a cursor, and a line it refuses is counted and
 * logged without stopping the rest. Summary and the counters are shared between these steps, so
 * CountNew must run after the summary is filled and before the requests, which use the LocalCount
 * it stores.
 */
#include "community/Discussion/Core/HeaderDownloaders.h"

#include <chrono>

#include "foundation/GlobalUtils.h"
#include "foundation/Links/ExternalPages.h"
#include "foundation/Logs/AppLogs.h"
#include "maintenance/Downloads/Core/HTTPDownloaders.h"
#include "maintenance/Downloads/Core/HTTPUtils.h"

namespace orinthe {

namespace {

class TLineCursor {
  public:
    explicit TLineCursor(std::string_view line) : FLine(line) {}

    bool AtEnd() const { return FPos >= FLine.size(); }

    // The characters up to the next "|" (or the end) as an integer; the cursor moves past "|".
    int32_t Integer(bool last) {
        // Every field but the last needs a closing bar, so a line cut short is refused here
        // instead of being read as a shorter record.
        const size_t bar = FLine.find('|', FPos);
        if (!last && bar == std::string_view::npos) throw EThreadLineError("a field is missing");
        const std::string_view text =
            FLine.substr(FPos, bar == std::string_view::npos ? std::string_view::npos : bar - FPos);
        const auto value = ParseInt32(text);
        if (!value) throw EThreadLineError(IntegerExpectedText);
        FPos = bar == std::string_view::npos ? FLine.size() : bar + 1;
        return *value;
    }

    // The doubled bar is looked for only after a character has been taken, so a bar in first place
    // means an empty field. For "a||b|" the loop takes "a", turns the pair into one bar, takes "b"
    // and stops at the single bar, giving "a|b" with the cursor behind it.
    std::string Text() {
        std::string text;
        while (FPos < FLine.size() && FLine[FPos] != '|') {
            text += FLine[FPos++];
            if (FLine.compare(FPos, 2, "||") == 0) {
                text += '|';
                FPos += 2;
            }
        }
        if (FPos >= FLine.size()) throw EThreadLineError("a field is missing");
        ++FPos;
        return CutHeaderText(DecodeStoredText(text));
    }

  private:
    std::string_view FLine;
    size_t FPos = 0;
};

// Fails only when there is no digit at all. The digit limit, at most 4 in the calls below, keeps
// the value well within int; a further digit stays unread and makes the next check fail.
bool ReadNumber(std::string_view text, size_t& pos, int& value, size_t maxDigits) {
    const size_t start = pos;
    int64_t n = 0;
    while (pos < text.size() && pos - start < maxDigits && text[pos] >= '0' && text[pos] <= '9')
        n = n * 10 + (text[pos++] - '0');
    value = static_cast<int>(n);
    return pos > start;
}

bool Expect(std::string_view text, size_t& pos, char c) {
    if (pos < text.size() && text[pos] == c) {
        ++pos;
        return true;
    }
    return false;
}

}  // namespace

double ParseThreadDate(std::string_view text) {
    using namespace std::chrono;
    if (text.empty()) return 0;
    size_t pos = 0;
    int month, day, yearValue, hour = 0, minute = 0, second = 0;
    bool ok = ReadNumber(text, pos, month, 2) && Expect(text, pos, '/') &&
              ReadNumber(text, pos, day, 2) && Expect(text, pos, '/') &&
              ReadNumber(text, pos, yearValue, 4);
    // The time is optional and a date alone means midnight, universal time. Once a space follows
    // the date, hour and minute are required, while seconds and the AM/PM mark may be absent.
    if (ok && Expect(text, pos, ' ')) {
        ok = ReadNumber(text, pos, hour, 2) && Expect(text, pos, ':') &&
             ReadNumber(text, pos, minute, 2);
        if (ok && Expect(text, pos, ':')) ok = ReadNumber(text, pos, second, 2);
        if (ok && Expect(text, pos, ' ')) {
            const std::string_view mark = text.substr(pos);
            if (SameTextNoCase(mark, "AM") || SameTextNoCase(mark, "PM")) {
                if (hour < 1 || hour > 12) ok = false;
                // The remainder sends 12 to 0 before the afternoon's 12 is added: 12 AM gives 0,
                // 12 PM gives 12 and 3 PM gives 15.
                hour = hour % 12 + (SameTextNoCase(mark, "PM") ? 12 : 0);
                pos = text.size();
            } else {
                ok = false;
            }
        }
    }
    const year_month_day date{year(yearValue), std::chrono::month(static_cast<unsigned>(month)),
                              std::chrono::day(static_cast<unsigned>(day))};
    // The system clock counts nanoseconds: it holds the years 1678 to 2261 only.
    if (!ok || pos != text.size() || !date.ok() || yearValue < 1678 || yearValue > 2261 ||
        hour > 23 || minute > 59 || second > 59)
        throw EThreadLineError("a date is malformed");
    const sys_seconds utc = sys_days(date) + hours(hour) + minutes(minute) + seconds(second);
    const auto local = UTCToLocalTime(utc);
    // In seconds: nanoseconds since 1899 do not fit in 64 bits past about 2190.
    const local_seconds epoch = local_days(year(1899) / December / 30);
    // The division into days keeps the time as the fraction: local noon on 2 January 1900 is 3.5
    // days after the epoch.
    return duration<double, days::period>(floor<seconds>(local) - epoch).count();
}

// The reads must follow the order of the fields, since the cursor only moves forward. From
// "5|3|Ann|1/2/2024 3:05 PM|Re: Hi|77" come message 5, parent 3 and post 77.
std::unique_ptr<THeaderNode> ParseThreadLine(std::string_view line) {
    if (line.find('\0') != std::string_view::npos)
        throw EThreadLineError("a line holds a zero byte");
    TLineCursor cursor(line);
    auto header = std::make_unique<THeaderNode>();
    header->MessageID = cursor.Integer(false);
    header->ParentID = cursor.Integer(false);
    header->From = cursor.Text();
    header->Date = ParseThreadDate(cursor.Text());
    header->Subject = cursor.Text();
    header->PostID = cursor.Integer(true);
    return header;
}

void THeaderDownloader::CountNew() {
    FConversationCount = 0;
    FNewMessages = 0;
    for (auto& entry : Summary.Conversations) {
        const THeaderNode* conversation = FRoot.FindConversation(entry.ConversationID);
        entry.LocalCount = conversation ? conversation->HighestMessageID() : 0;
        // The server's count is set against the highest local message number, not the number of
        // local messages: a count of 12 with 9 as the highest gives 3 new ones. The subtraction is
        // done in 64 bits so that extreme values cannot overflow.
        const int64_t fresh = static_cast<int64_t>(entry.Count) - entry.LocalCount;
        if (fresh > 0) {
            ++FConversationCount;
            FNewMessages += fresh;
        }
    }
}

int32_t THeaderDownloader::AddHeaders(const std::vector<std::string>& lines,
                                      int32_t conversationID) {
    int32_t placed = 0;
    for (const auto& line : lines) {
        // Longer lines that begin with "*" are passed over without being counted as skipped. A
        // lone "*" goes on to the parser, which refuses it.
        if (line.size() > 1 && line[0] == '*') continue;
        std::unique_ptr<THeaderNode> header;
        try {
            header = ParseThreadLine(line);
        } catch (const EThreadLineError& e) {
            AddAppLog("A message header of group " + std::to_string(FGroupID) +
                      " was skipped: " + e.what());
            ++FSkipped;
            continue;
        }
        // AddHeader finds the conversation by this number, so it has to be set first. A reply is
        // placed only if its parent is already in the tree, so parents must come earlier in the
        // lines; a header that finds no place is dropped and not counted in FSkipped.
        header->ConversationID = conversationID;
        if (FRoot.AddHeader(std::move(header))) ++placed;
    }
    return placed;
}

int64_t THeaderDownloader::Execute(IHeaderDownloadProgress& progress) {
    progress.SetMessageText(OneMomentText);
    FSkipped = 0;
    std::string error;
    // Reads error and FSkipped at the moment it is called, so one message can carry both the
    // failure and the number of skipped lines.
    const auto report = [&] {
        std::string text = error;
        if (FSkipped > 0)
            text += (text.empty() ? "" : "\r\n\r\n") + FormatNumber(SkippedHeadersText, FSkipped);
        if (!text.empty()) progress.ShowError(text);
    };
    try {
        Summary = THeaderSummary::Create(FGroupID);
    } catch (const std::exception&) {
        error =
            "The message list of the group could not be had from the page "
            "\"dgheadersummary\".";
        report();
        return 0;
    }
    CountNew();
    const int64_t counted = FNewMessages;
    if (FConversationCount == 0) return counted;
    progress.SetMessageText(
        FormatNumber(FormatNumber(NewMessagesText, FNewMessages), FConversationCount));
    progress.SetProgressRange(FConversationCount);
    int32_t position = 0;
    for (const auto& entry : Summary.Conversations) {
        // The same test as in CountNew, so position ends at FConversationCount, the range given to
        // the progress bar, when nothing breaks the loop.
        if (entry.LocalCount >= entry.Count) continue;
        progress.SetProgressPosition(++position);
        progress.SetProgressText(FormatNumber(DownloadingConversationText, position));
        // Stop is looked at only between conversations; a request already running is finished and
        // its headers are kept.
        if (progress.Stopped()) break;
        THTTPDownloadResult result;
        TMemoryDownloadStream reply;
        const std::string query = "?g=" + std::to_string(FGroupID) +
                                  "&c=" + std::to_string(entry.ConversationID) +
                                  "&l=" + std::to_string(entry.LocalCount);
        try {
            HTTPGetStream(ProductPageURL("dgthreads", query), reply, result);
        } catch (const std::exception&) {
            error =
                "The messages of the group could not be downloaded from the page "
                "\"dgthreads\".";
            break;
        }
        // Every line, those after a zero byte too: a line that is no header is counted, not lost.
        AddHeaders(result.Success ? SplitAtLineBreaks(reply.Data()) : std::vector<std::string>(),
                   entry.ConversationID);
    }
    // Only the summary is released; the counters stay readable. The result is the number counted
    // beforehand, even after a stop or a failed request.
    Summary = THeaderSummary();
    report();
    return counted;
}

int64_t DownloadNewHeaders(int32_t groupID, THeaderNode& root, IHeaderDownloadProgress& progress,
                           bool offline) {
    if (offline) return 0;
    THeaderDownloader downloader(groupID, root);
    return downloader.Execute(progress);
}

}  // namespace orinthe
