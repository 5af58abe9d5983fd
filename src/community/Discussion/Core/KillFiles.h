// TKillFile: every message deletion the program has learnt of from the server, shared by all
// users of the computer in "communitymsgs.dat" of the Discussion data folder. Opening it (unless
// NoRefresh) asks the page "deletedmessages" for the deletions after the highest number known
// and writes the file again when some came; the entries are sorted by group, conversation and
// message. The file only grows.
//
// File: entry count n and the highest deletion number (32-bit little-endian each), then n
// entries of four 32-bit numbers. A head that announces more entries than the file holds reads
// the entries that are there. The file is written to a temporary file and renamed.
//
// Thread-safety: one operation on one thread; the refresh blocks on the network.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orinthe {

inline constexpr const char* KillFileName = "communitymsgs.dat";

struct TKillEntry {
    int32_t DeletionID = 0;
    int32_t GroupID = 0;
    int32_t ConversationID = 0;
    int32_t MessageID = 0;
};

class TKillFile {
  public:
    // discussionFolder: the Discussion data folder. Transport errors of the refresh raise.
    TKillFile(const std::string& discussionFolder, bool noRefresh);

    size_t EntryCount() const { return FEntries.size(); }
    const TKillEntry& GetEntry(size_t index) const { return FEntries.at(index); }
    const std::vector<TKillEntry>& Entries() const { return FEntries; }
    int32_t Count() const { return FCount; }
    int32_t HighestID() const { return FHighestID; }
    const std::string& FileName() const { return FFileName; }
    bool Changed() const { return FChanged; }
    bool NoRefresh() const { return FNoRefresh; }

    // Four runs of decimal digits, each followed by one character of any kind.
    static std::optional<TKillEntry> ParseLine(std::string_view line);

    void Load();
    void Save();

  private:
    std::vector<TKillEntry> FEntries;
    int32_t FCount = 0;
    int32_t FHighestID = 0;
    std::string FFileName;
    bool FChanged = false;
    bool FNoRefresh;
};

}  // namespace orinthe
