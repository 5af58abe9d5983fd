// TMessageStore: the message texts of one group that a user has opened, kept on disk so that
// they show at once and offline the next time. BasePath + ".data" holds text records appended
// one after the other (a 32-bit little-endian length, then the bytes); BasePath + ".index"
// holds 12-byte records (conversation, message, offset of the text's record), sorted by
// conversation and then message. ".data" is only ever appended to; the index is written whole
// to a temporary file and renamed.
//
// A damaged store never reads outside ".data": an index offset or a record length past its end
// reads as not stored (FindOffset -1), and AddMessage then stores the text anew.
//
// Thread-safety: one thread (the group window's).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orinthe {

class TMessageStore {
  public:
    struct TIndexRecord {
        int32_t ConversationID;
        int32_t MessageID;
        int32_t Offset;
    };

    TMessageStore(const std::string& userFolder, int32_t groupID);

    const std::string& BasePath() const { return FBasePath; }
    const std::vector<TIndexRecord>& Index() const { return FIndex; }

    // The offset of the message's record, or -1 when it is not stored (or its record is damaged).
    int32_t FindOffset(int32_t conversationID, int32_t messageID) const;
    // The text of the record at offset; empty when there is no data file; nullopt when the
    // record does not lie wholly in the file.
    std::optional<std::string> ReadMessage(int32_t offset) const;
    // Stores the text unless the message is stored and readable. Raises platform::EFileError
    // when the files cannot be written; the store stays as it was then.
    void AddMessage(int32_t conversationID, int32_t messageID, const std::string& text);

    void LoadIndex();
    void SaveIndex() const;
    void ClearIndex() { FIndex.clear(); }
    int32_t AppendText(const std::string& text);
    // Binary search; position is the record's index when found, else where the key belongs.
    bool Find(int32_t conversationID, int32_t messageID, size_t& position) const;

  private:
    std::string DataFile() const { return FBasePath + ".data"; }
    std::string IndexFile() const { return FBasePath + ".index"; }

    std::string FBasePath;
    std::vector<TIndexRecord> FIndex;
};

}  // namespace orinthe
