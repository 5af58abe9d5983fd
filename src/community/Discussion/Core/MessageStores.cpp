/*
 * Keeps the opened messages of a group in an append-only data file and finds them through a sorted
 * index held in FIndex. AddMessage looks the key up with Find, checks the old record with
 * ReadMessage, appends the text and only then saves the index. That order matters: an index saved
 * first could point at text that was never written. Every lookup is a binary search, so FIndex
 * must stay sorted by conversation and then message.
 */
#include "community/Discussion/Core/MessageStores.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "community/Discussion/Core/DiscussionFiles.h"
#include "platform/Files.h"

namespace orinthe {

namespace {

// Closes the handle on every way out of a scope, a throw included; a negative handle from a failed
// open is left alone.
struct TFd {
    int Handle;
    ~TFd() {
        if (Handle >= 0) ::close(Handle);
    }
};

[[noreturn]] void FailFile(const std::string& what, const std::string& fileName) {
    // Taken before the strings are built, because later calls may change errno.
    const int error = errno;
    throw platform::EFileError(what + " " + fileName + ": " + std::strerror(error), fileName,
                               error);
}

bool ReadAt(int handle, char* data, size_t size, off_t offset) {
    while (size > 0) {
        // pread may return fewer bytes than asked, hence the loop; 0 means the file ended early
        // and counts as a failure.
        const ssize_t n = ::pread(handle, data, size, offset);
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
        offset += n;
    }
    return true;
}

}  // namespace

TMessageStore::TMessageStore(const std::string& userFolder, int32_t groupID)
    : FBasePath(platform::WithTrailingSlash(userFolder) + GroupFileBase(groupID)) {
    LoadIndex();
}

// Narrows down to the first record that is not below the key. With (5,1), (5,3), (7,2) and the key
// (5,2), mid 1 is not below, mid 0 is, and low ends at 1, the place to insert. The bounds are
// signed because high becomes -1 for an empty index.
bool TMessageStore::Find(int32_t conversationID, int32_t messageID, size_t& position) const {
    int64_t low = 0;
    int64_t high = static_cast<int64_t>(FIndex.size()) - 1;
    bool found = false;
    while (low <= high) {
        const int64_t mid = (low + high) / 2;
        const auto& r = FIndex[static_cast<size_t>(mid)];
        if (r.ConversationID < conversationID ||
            (r.ConversationID == conversationID && r.MessageID < messageID)) {
            low = mid + 1;
        } else {
            high = mid - 1;
            if (r.ConversationID == conversationID && r.MessageID == messageID) {
                found = true;
                // With high already at mid - 1, this ends the loop and leaves low on the match.
                low = mid;
            }
        }
    }
    position = static_cast<size_t>(low);
    return found;
}

int32_t TMessageStore::FindOffset(int32_t conversationID, int32_t messageID) const {
    size_t position;
    if (!Find(conversationID, messageID, position)) return -1;
    const int32_t offset = FIndex[position].Offset;
    // The record is read in full just to prove it readable, so a lookup costs a file read.
    return ReadMessage(offset) ? offset : -1;
}

std::optional<std::string> TMessageStore::ReadMessage(int32_t offset) const {
    TFd file{::open(DataFile().c_str(), O_RDONLY | O_CLOEXEC)};
    if (file.Handle < 0) return std::string();
    struct stat info {};
    if (::fstat(file.Handle, &info) != 0 || offset < 0) return std::nullopt;
    const int64_t size = info.st_size;
    // Unsigned, so that a byte above 127 is not sign-extended when the length is put together.
    unsigned char head[4];
    if (size - offset < 4 || !ReadAt(file.Handle, reinterpret_cast<char*>(head), 4, offset))
        return std::nullopt;
    const uint32_t length =
        head[0] | (head[1] << 8) | (head[2] << 16) | (static_cast<uint32_t>(head[3]) << 24);
    // Checked before the buffer is allocated, since a damaged length could ask for up to 4 GB. In
    // a 100-byte file a record at offset 90 has 6 bytes after its length, so a length of 7 is
    // refused.
    if (length > static_cast<uint64_t>(size - offset - 4)) return std::nullopt;
    std::string text(length, '\0');
    if (!ReadAt(file.Handle, text.data(), length, offset + 4)) return std::nullopt;
    return DecodeStoredText(text);
}

// Returns the file's old size, which is the offset where the new record begins and what the index
// stores.
int32_t TMessageStore::AppendText(const std::string& text) {
    TFd file{::open(DataFile().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)};
    if (file.Handle < 0) FailFile("Cannot open", DataFile());
    const off_t size = ::lseek(file.Handle, 0, SEEK_END);
    if (size < 0) FailFile("Cannot read", DataFile());
    // Offsets are 32-bit signed in the index, so the file, with the 4 length bytes and the text
    // added, may not grow past INT32_MAX.
    if (static_cast<uint64_t>(size) + 4 + text.size() > INT32_MAX)
        throw platform::EFileError("The message store " + DataFile() + " is full.", DataFile(),
                                   EFBIG);
    std::string record;
    // Qualified because the member of the same name hides the free function.
    orinthe::AppendText(record, text);
    const char* data = record.data();
    size_t left = record.size();
    while (left > 0) {
        const ssize_t n = ::write(file.Handle, data, left);
        if (n < 0) {
            const int error = errno;
            // A part written is cut off again, so no broken record stays at the end.
            [[maybe_unused]] const int cut = ::ftruncate(file.Handle, size);
            // The truncation may have changed errno, and FailFile reports the error of the write.
            errno = error;
            FailFile("Cannot write", DataFile());
        }
        data += n;
        left -= static_cast<size_t>(n);
    }
    return static_cast<int32_t>(size);
}

void TMessageStore::AddMessage(int32_t conversationID, int32_t messageID, const std::string& text) {
    size_t position;
    const bool found = Find(conversationID, messageID, position);
    // A message that is stored but unreadable goes on: its text is appended anew and the existing
    // index record is pointed at it. The old bytes stay in the data file.
    if (found && ReadMessage(FIndex[position].Offset)) return;
    const int32_t offset = AppendText(text);
    // Kept to undo the change: when the save fails, the index in memory goes back to what it was.
    // The text already appended then stays in the data file with no record pointing to it.
    const auto saved = FIndex;
    if (found)
        FIndex[position].Offset = offset;
    else
        FIndex.insert(FIndex.begin() + static_cast<std::ptrdiff_t>(position),
                      {conversationID, messageID, offset});
    try {
        SaveIndex();
    } catch (...) {
        FIndex = saved;
        throw;
    }
}

void TMessageStore::LoadIndex() {
    ClearIndex();
    if (!platform::FileExists(IndexFile())) return;
    const std::string bytes = platform::ReadWholeFile(IndexFile());
    TFieldReader reader(bytes, IndexFile());
    // Whole 12-byte records only: an index of 30 bytes gives 2, and the last 6 bytes are ignored.
    // The records are kept in file order without sorting, so Find depends on SaveIndex having
    // written them sorted.
    const size_t count = bytes.size() / 12;
    FIndex.reserve(count);
    for (size_t k = 0; k < count; ++k) {
        TIndexRecord r{};
        r.ConversationID = reader.Int32();
        r.MessageID = reader.Int32();
        r.Offset = reader.Int32();
        FIndex.push_back(r);
    }
}

void TMessageStore::SaveIndex() const {
    std::string out;
    out.reserve(FIndex.size() * 12);
    // The field order must match the one LoadIndex reads.
    for (const auto& r : FIndex) {
        AppendInt32LE(out, r.ConversationID);
        AppendInt32LE(out, r.MessageID);
        AppendInt32LE(out, r.Offset);
    }
    platform::WriteFileAtomic(IndexFile(), out);
}

}  // namespace orinthe
