// The book vocabulary: book identifiers, book kinds with the names under which they are stored
// in files and settings, and the rules that read a book file's writer version and text encoding
// from its 22-byte header. Also the owned block chain of the library wizard.
// Value types and pure functions; safe from any thread.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orinthe {

// A book: publisher number and book number within the publisher. Pub is -1 for the user's own
// documents and downloaded pages, -2 for verse lists, 0 for built-in pseudo-books.
// The helpers (MakeBookID, IsValidBookID, ...) are in foundation/Books/MorvaUtils.h.
struct TBookID {
    int32_t Pub = 0;
    int32_t Book = 0;

    friend auto operator<=>(const TBookID&, const TBookID&) = default;
};

using TBookIDArray = std::vector<TBookID>;

// Stored by name (BookTypeToStr); the values are also stored as bytes in book files.
enum class TBookType : uint8_t {
    btBible = 0,
    btCommentary = 1,
    btWordIndexed = 2,
    btDateIndexed = 3,
    btLiterature = 4,
    btAtlas = 5,
    btLesson = 6,
    btUnstructured = 7,
    btNotes = 8,
    btVerseList = 9,
    btCrossReference = 10,
};

enum class TBookSubType : uint8_t {
    bstNone = 0,
    bstTopics = 1,
    bstStrongsCompatible = 2,
    bstStudyNotes = 3,
    bstInterlinear = 4,
};

// The enumeration name ("btBible", "bstNone", ...). A value outside the enumeration (a byte
// cast from a damaged file) raises EInternalException.
std::string BookTypeToStr(TBookType type);
std::string BookSubTypeToStr(TBookSubType subType);

// The value whose name equals the text without regard to ASCII case. Any other text, the empty
// one included, raises std::runtime_error "\"<text>\" is not a valid book type".
TBookType StrToBookType(std::string_view text);
// As StrToBookType, except that the empty text gives bstNone.
TBookSubType StrToBookSubType(std::string_view text);

// The header at the start of every ".dat" and ".idx" file.
inline constexpr std::size_t kBookFileHeaderSize = 22;

// Compares the writer version stored in a book file header with major.minor.release.build:
// -1 when the file was written by an older program, 0 for the same version, 1 for a newer one.
// The header must hold at least kBookFileHeaderSize bytes (else EInternalException).
int CompareBookFileVersion(std::span<const uint8_t> header, uint8_t major, uint8_t minor,
                           uint8_t release, uint8_t build);

// Whether the book's text is UTF-8: the header's flag is set and the writer is newer than
// 3.0.0.0, except the writers 3.0.7.2, 3.0.6.1 and 3.0.4.1, whose flag is not to be believed.
bool IsUTF8BookHeader(std::span<const uint8_t> header);

// One block of a chain; a chain of any length is freed without recursion.
struct TChainBlock {
    std::vector<uint8_t> Data;
    std::unique_ptr<TChainBlock> Next;

    TChainBlock() = default;
    TChainBlock(const TChainBlock&) = delete;
    TChainBlock& operator=(const TChainBlock&) = delete;
    ~TChainBlock();
};

// A singly linked chain of memory blocks, owned as a whole (the library wizard's work lists).
class TBlockChain {
  public:
    TBlockChain() = default;
    TBlockChain(TBlockChain&& other) noexcept;
    TBlockChain& operator=(TBlockChain&& other) noexcept;
    ~TBlockChain() = default;

    // Adds a zero-filled block of the given size at the end and returns its bytes.
    std::span<uint8_t> AddBlock(std::size_t size);
    const TChainBlock* First() const { return FFirst.get(); }
    TChainBlock* First() { return FFirst.get(); }
    std::size_t Count() const { return FCount; }
    bool IsEmpty() const { return FCount == 0; }

  private:
    friend void FreeBlockChain(TBlockChain& chain);

    std::unique_ptr<TChainBlock> FFirst;
    TChainBlock* FLast = nullptr;
    std::size_t FCount = 0;
};

// Frees every block of the chain and leaves it empty.
void FreeBlockChain(TBlockChain& chain);

}  // namespace orinthe
