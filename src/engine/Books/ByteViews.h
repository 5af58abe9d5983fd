// The checked reader of book-file bytes. Every field, offset, count and zero-ended text that the
// engine takes from a ".dat", ".map" or ".idx" file is read through a TByteView, which checks it
// against the file's size and raises EBookReadError, naming the file, when it falls outside. A
// damaged or hostile book therefore gives an error, never a read outside the mapping.
//
// A view shares ownership of the mapping it reads, so it stays valid however long it is kept.
// Views are immutable and may be read from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/MappedFiles.h"

namespace orinthe {

// The book reader's exception: a message a user can act on and an error code.
class EBookReadError : public std::runtime_error {
  public:
    // The file is damaged: a value in it points outside the file or contradicts the format.
    static constexpr int32_t DamagedFile = 1;
    // The book was written for a newer program.
    static constexpr int32_t NeedsNewerProgram = 2;

    EBookReadError(const std::string& message, int32_t code)
        : std::runtime_error(message), FCode(code) {}
    int32_t Code() const { return FCode; }

  private:
    int32_t FCode;
};

class TByteView {
  public:
    // An empty view of no file.
    TByteView() = default;
    TByteView(std::shared_ptr<const platform::IMappedFile> file, std::string fileName);

    const std::string& FileName() const { return FFileName; }
    size_t Size() const { return FSize; }
    const uint8_t* Data() const { return FData; }
    // Whether the address lies inside the viewed bytes (the end included).
    bool Contains(const void* address) const;

    // Little-endian loads at a byte offset; each checks the whole field lies in the file. They
    // sit under every binary search of a table, so the check is inline and the failure cold.
    uint8_t U8(size_t offset) const {
        if (offset >= FSize) [[unlikely]]
            RangeFailed(offset, 1, 1);
        return FData[offset];
    }
    uint16_t U16(size_t offset) const {
        if (FSize < 2 || offset > FSize - 2) [[unlikely]]
            RangeFailed(offset, 1, 2);
        return static_cast<uint16_t>(FData[offset] | (FData[offset + 1] << 8));
    }
    int16_t I16(size_t offset) const { return static_cast<int16_t>(U16(offset)); }
    uint32_t U32(size_t offset) const {
        if (FSize < 4 || offset > FSize - 4) [[unlikely]]
            RangeFailed(offset, 1, 4);
        return static_cast<uint32_t>(FData[offset]) |
               (static_cast<uint32_t>(FData[offset + 1]) << 8) |
               (static_cast<uint32_t>(FData[offset + 2]) << 16) |
               (static_cast<uint32_t>(FData[offset + 3]) << 24);
    }
    int32_t I32(size_t offset) const { return static_cast<int32_t>(U32(offset)); }
    // A 3-byte verse reference {verse, chapter, book} as the 24-bit value
    // book shl 16 + chapter shl 8 + verse.
    uint32_t Ref24(size_t offset) const {
        if (FSize < 3 || offset > FSize - 3) [[unlikely]]
            RangeFailed(offset, 1, 3);
        return static_cast<uint32_t>(FData[offset]) |
               (static_cast<uint32_t>(FData[offset + 1]) << 8) |
               (static_cast<uint32_t>(FData[offset + 2]) << 16);
    }

    // Raises unless Count records of RecordSize bytes from Offset lie in the file.
    void CheckRange(size_t offset, size_t count, size_t recordSize) const {
        if (offset > FSize || (recordSize != 0 && count > (FSize - offset) / recordSize))
            [[unlikely]]
            RangeFailed(offset, count, recordSize);
    }
    // Length bytes from Offset.
    std::string_view Bytes(size_t offset, size_t length) const;
    // The zero-ended text at Offset, without its zero byte; the zero must lie in the file.
    std::string_view CStr(size_t offset) const;
    // Offset + Delta, raising when the sum would overflow (values read from files may be huge).
    size_t Add(size_t offset, size_t delta) const;

    // Raises EBookReadError (DamagedFile) when the viewed file was rewritten in place since it
    // was mapped: its bytes may be gone, and reading past its new end would kill the process.
    // One stat of the file; called where a reader starts an operation, not per field.
    void CheckUnchanged() const;

    // Raises EBookReadError (DamagedFile) with a message naming the file and the problem.
    [[noreturn]] void Fail(const std::string& problem) const;

  private:
    // The damaged-file error of a failed range check.
    [[noreturn]] [[gnu::cold]] void RangeFailed(size_t offset, size_t count,
                                                size_t recordSize) const;

    std::shared_ptr<const platform::IMappedFile> FFile;
    std::string FFileName;
    const uint8_t* FData = nullptr;
    size_t FSize = 0;
};

// The message of a damaged file: names the file and what is wrong with it.
std::string DamagedBookMessage(const std::string& fileName, const std::string& problem);

}  // namespace orinthe
