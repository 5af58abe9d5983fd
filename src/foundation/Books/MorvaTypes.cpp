/*
 * Turns book types and subtypes into names and back, reads version and text-encoding facts from a
 * raw book file header, and manages a singly linked chain of data blocks. The name tables are
 * indexed by enum value in both directions. Header reads go through a size check first, and the
 * encoding test builds on the version comparison. In the chain each block owns the next, while a
 * plain pointer to the last block makes appending quick.
 */
#include "foundation/Books/MorvaTypes.h"

#include <array>
#include <stdexcept>
#include <utility>

#include "foundation/Containers/GlobalTypes.h"
#include "foundation/Containers/LittleEndian.h"
#include "foundation/GlobalUtils.h"

namespace orinthe {
namespace {

// The order must follow the values of TBookType, because BookTypeToStr indexes with the enum and
// StrToBookType casts the found index back.
constexpr std::array<std::string_view, 11> kBookTypeNames = {
    "btBible",  "btCommentary",   "btWordIndexed", "btDateIndexed", "btLiterature",     "btAtlas",
    "btLesson", "btUnstructured", "btNotes",       "btVerseList",   "btCrossReference",
};

constexpr std::array<std::string_view, 5> kBookSubTypeNames = {
    "bstNone", "bstTopics", "bstStrongsCompatible", "bstStudyNotes", "bstInterlinear",
};

template <std::size_t N>
int FindName(const std::array<std::string_view, N>& names, std::string_view text) {
    for (std::size_t i = 0; i < N; ++i) {
        if (SameTextNoCase(names[i], text)) return static_cast<int>(i);
    }
    return -1;
}

// Must run before any header field is read, since LoadU32LE gets a bare pointer and no length.
void CheckHeaderSize(std::span<const uint8_t> header) {
    if (header.size() < kBookFileHeaderSize) {
        throw EInternalException("MorvaTypes: a book file header needs " +
                                 std::to_string(kBookFileHeaderSize) + " bytes, got " +
                                 std::to_string(header.size()));
    }
}

constexpr std::size_t kVersionHighOffset = 9;
constexpr std::size_t kVersionLowOffset = 13;
constexpr std::size_t kUTF8FlagOffset = 21;

}  // namespace

std::string BookTypeToStr(TBookType type) {
    const auto index = static_cast<std::size_t>(type);
    if (index >= kBookTypeNames.size()) {
        throw EInternalException("MorvaTypes: invalid book type " + std::to_string(index));
    }
    return std::string(kBookTypeNames[index]);
}

std::string BookSubTypeToStr(TBookSubType subType) {
    const auto index = static_cast<std::size_t>(subType);
    if (index >= kBookSubTypeNames.size()) {
        throw EInternalException("MorvaTypes: invalid book subtype " + std::to_string(index));
    }
    return std::string(kBookSubTypeNames[index]);
}

TBookType StrToBookType(std::string_view text) {
    const int index = FindName(kBookTypeNames, text);
    if (index < 0) {
        throw std::runtime_error("\"" + std::string(text) + "\" is not a valid book type");
    }
    return static_cast<TBookType>(index);
}

TBookSubType StrToBookSubType(std::string_view text) {
    // Empty text counts as no subtype; StrToBookType has no such case and raises on it.
    if (text.empty()) return TBookSubType::bstNone;
    const int index = FindName(kBookSubTypeNames, text);
    if (index < 0) {
        throw std::runtime_error("\"" + std::string(text) + "\" is not a valid book subtype");
    }
    return static_cast<TBookSubType>(index);
}

int CompareBookFileVersion(std::span<const uint8_t> header, uint8_t major, uint8_t minor,
                           uint8_t release, uint8_t build) {
    CheckHeaderSize(header);
    // In 64 bits: a damaged header with a huge major version must not wrap to "older".
    int64_t d = static_cast<int64_t>(LoadU32LE(header.data() + kVersionHighOffset)) -
                ((static_cast<int64_t>(major) << 16) + minor);
    if (d == 0) {
        d = static_cast<int64_t>(LoadU32LE(header.data() + kVersionLowOffset)) -
            ((static_cast<int64_t>(release) << 16) + build);
    }
    return d < 0 ? -1 : (d > 0 ? 1 : 0);
}

bool IsUTF8BookHeader(std::span<const uint8_t> header) {
    CheckHeaderSize(header);
    // Read as signed, so flag bytes from 128 up turn negative and count as not set, as 0 does.
    if (static_cast<int8_t>(header[kUTF8FlagOffset]) < 1) return false;
    if (CompareBookFileVersion(header, 3, 0, 0, 0) <= 0) return false;
    // These writers set the flag on 8-bit text.
    return CompareBookFileVersion(header, 3, 0, 7, 2) != 0 &&
           CompareBookFileVersion(header, 3, 0, 6, 1) != 0 &&
           CompareBookFileVersion(header, 3, 0, 4, 1) != 0;
}

// The move takes the second block out of the first before the first is deleted, so each deleted
// block has an empty Next.
TChainBlock::~TChainBlock() {
    // Unlink one block at a time so that a long chain does not recurse.
    while (Next) Next = std::move(Next->Next);
}

// Moving a raw pointer or a count leaves the source unchanged, so both are cleared by exchange;
// otherwise the emptied chain would still point at a block it no longer owns.
TBlockChain::TBlockChain(TBlockChain&& other) noexcept
    : FFirst(std::move(other.FFirst)),
      FLast(std::exchange(other.FLast, nullptr)),
      FCount(std::exchange(other.FCount, 0)) {}

TBlockChain& TBlockChain::operator=(TBlockChain&& other) noexcept {
    if (this != &other) {
        FFirst = std::move(other.FFirst);
        FLast = std::exchange(other.FLast, nullptr);
        FCount = std::exchange(other.FCount, 0);
    }
    return *this;
}

// Spans handed out earlier stay valid as the chain grows, because each block is a heap object of
// its own and is not moved.
std::span<uint8_t> TBlockChain::AddBlock(std::size_t size) {
    auto block = std::make_unique<TChainBlock>();
    block->Data.resize(size);
    TChainBlock* added = block.get();
    if (FLast) {
        FLast->Next = std::move(block);
    } else {
        FFirst = std::move(block);
    }
    FLast = added;
    ++FCount;
    return added->Data;
}

void FreeBlockChain(TBlockChain& chain) {
    chain.FFirst.reset();
    // AddBlock takes a non-null FLast as a live block, so it must be cleared along with the chain.
    chain.FLast = nullptr;
    chain.FCount = 0;
}

}  // namespace orinthe
