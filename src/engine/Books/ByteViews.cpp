/*
 * Backs the checked reader with the mapping's address and size, and builds its errors. The range
 * checks compare against FSize before touching FData. Their failures end in Fail, which throws
 * with the file's name in the message.
 */
#include "engine/Books/ByteViews.h"

#include <cstring>
#include <limits>

namespace orinthe {

std::string DamagedBookMessage(const std::string& fileName, const std::string& problem) {
    return "The book file \"" + fileName + "\" is damaged and cannot be read (" + problem +
           "). Install the book again.";
}

TByteView::TByteView(std::shared_ptr<const platform::IMappedFile> file, std::string fileName)
    : FFile(std::move(file)), FFileName(std::move(fileName)) {
    if (FFile) {
        FData = FFile->Data();
        // A mapping without data gets size 0, so field loads fail their range check before they
        // reach the null pointer.
        FSize = FData ? FFile->Size() : 0;
    }
}

bool TByteView::Contains(const void* address) const {
    const auto* p = static_cast<const uint8_t*>(address);
    return FData && p >= FData && p <= FData + FSize;
}

void TByteView::CheckUnchanged() const {
    // A view of no file passes, having nothing that could change.
    if (FFile && FFile->State() == platform::TMappingState::msChangedInPlace)
        Fail("it was changed while it was open; open the book again");
}

void TByteView::Fail(const std::string& problem) const {
    throw EBookReadError(DamagedBookMessage(FFileName, problem), EBookReadError::DamagedFile);
}

void TByteView::RangeFailed(size_t offset, size_t count, size_t recordSize) const {
    if (offset > FSize) Fail("offset " + std::to_string(offset) + " lies past the end of the file");
    Fail(std::to_string(count) + " records of " + std::to_string(recordSize) + " bytes at offset " +
         std::to_string(offset) + " run past the end of the file");
}

size_t TByteView::Add(size_t offset, size_t delta) const {
    // The first test catches a sum that would wrap round to a small offset and pass the second. A
    // sum equal to FSize is allowed.
    if (delta > std::numeric_limits<size_t>::max() - offset || offset + delta > FSize)
        Fail("offset " + std::to_string(offset) + " + " + std::to_string(delta) +
             " lies past the end of the file");
    return offset + delta;
}

std::string_view TByteView::Bytes(size_t offset, size_t length) const {
    CheckRange(offset, length, 1);
    // The offset has been checked even for an empty range; returning here avoids arithmetic on a
    // null FData.
    if (length == 0) return {};
    return {reinterpret_cast<const char*>(FData + offset), length};
}

std::string_view TByteView::CStr(size_t offset) const {
    // Even an empty text needs its zero byte, so the end of the file is refused too.
    if (offset >= FSize)
        Fail("a text at offset " + std::to_string(offset) + " lies outside the file");
    // The search is bounded by the bytes left, so a text without its zero cannot lead it past the
    // mapping.
    const void* zero = std::memchr(FData + offset, 0, FSize - offset);
    if (!zero)
        Fail("the text at offset " + std::to_string(offset) + " runs past the end of the file");
    return {reinterpret_cast<const char*>(FData + offset),
            static_cast<size_t>(static_cast<const uint8_t*>(zero) - (FData + offset))};
}

}  // namespace orinthe
