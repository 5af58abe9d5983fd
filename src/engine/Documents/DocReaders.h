// Readers of the user's own HTML documents and of notes files: they read the file directly (no
// ".dat" or ".map") and mark the hits of a word-index search up in its text, like the book
// reader does for books. DocumentScanOptions is the one rule for the word-scanner options of
// such a file and IsDocumentUnitTag its rule for text positions, so the document indexer and
// these readers number positions and words alike.
//
// A reader is used by one thread at a time; the file is shared through the file opener.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Books/MMFTypes.h"
#include "engine/Index/IDXTypes.h"
#include "engine/Readers/Readers.h"
#include "foundation/Text/ParseUtils.h"

namespace orinthe {

// A file that is no HTML document (no "</head" and no "<body").
class EDocumentOpenError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// What the head of a document says.
struct TDocumentHead {
    bool Found = false;          // a "</head" or "<body" was met
    size_t HeadEnd = 0;          // where it begins
    bool CharsetSeen = false;    // a charset declaration was met before it
    bool CharsetUTF8 = false;    // that charset is "utf-8" or "utf8"
    bool ByteOrderMark = false;  // the file begins with EF BB BF

    // A declared charset decides; without one, the byte order mark.
    bool IsUTF8() const { return CharsetSeen ? CharsetUTF8 : ByteOrderMark; }
};

// Scans the head: up to the first "</head" or "<body" (any case), noting the first
// "charset" "=" declaration (blanks allowed around "=", an optional ' or " quote).
TDocumentHead ScanDocumentHead(std::string_view text);

// Whether the tag at text[pos] (a "<") opens a new text position of a user document: a tag
// whose name begins with "p" or "P", "h" or "H" and a digit 1-9, or, in any case, "blockquote",
// "li", "div" or "br". The document indexer numbers positions by the same rule.
bool IsDocumentUnitTag(std::string_view text, size_t pos);

// The next tag at or after pos that opens a text position (IsDocumentUnitTag), passing over
// other tags and raw-text elements whole; the text's size when there is none.
size_t NextDocumentUnitTag(std::string_view text, size_t pos);

// A text position of a user document holds at most this many words; the words after them go on
// in the next position, for the indexer and the readers alike.
inline constexpr int32_t kDocumentPositionWords = kMaxIndexWordNumber + 1;

// The word-scanner options of a user document (notes = false) or a notes file: apostrophes in
// words for documents only, UTF-8 as the head decides.
TWordScanOptions DocumentScanOptions(const TDocumentHead& head, bool notes);

class TDocReader : public TMorvaReader {
  public:
    explicit TDocReader(int32_t index);
    ~TDocReader() override;

    // Opens the file through the opener and scans its head. Raises what the opener raises for a
    // missing file and EDocumentOpenError for a file without "</head" or "<body".
    void Open(const std::string& fileName, std::shared_ptr<IFileOpener> opener,
              const TBookID& bookID) override;
    void Close() override;
    bool IsUTF8() override;
    // The file's bytes up to the head end, then HeadExtra.
    std::string GetPageHead(int32_t section, std::string_view headExtra,
                            std::string_view bodyAttributes) override;
    // Every record is taken as a search hit; keep is not used.
    std::string GetHitsText(const TOccurrenceList& list, bool wholeSection, bool keep) override;
    std::string GetRangeTextEx(const TVerseRange& range, bool wholeSection, bool keep) override;
    std::string GetHitCaption(int32_t, int32_t) override { return {}; }
    std::string GetFileName() override { return FFileName; }
    std::string GetBaseName() override;
    TBookPointer MakeBookPointer(int32_t position) override;
    uint8_t GetBookType() override;
    TBookID GetBookID() override { return {FPub, FBook}; }
    int32_t GetFileBookNum() override { return FBook; }
    int32_t GetFilePubNum() override { return FPub; }

    const TDocumentHead& Head() const { return FHead; }

  protected:
    // For the notes reader: publisher and book numbers 0.
    TDocReader(int32_t pub, int32_t book, bool notes);

  private:
    std::string_view Text() const;
    // Moves pos onward to where the unit of position begins; count is the position at pos and
    // words the number of the next word there.
    void SeekPosition(std::string_view text, size_t& pos, int32_t& count, int32_t position,
                      int32_t words) const;

    bool FNotes;
    int32_t FPub;
    int32_t FBook;
    std::shared_ptr<IFileOpener> FOpener;
    std::unique_ptr<TMemoryMappedObject> FView;
    TDocumentHead FHead;
    // The notes' anchors (IndexedNoteAnchors), read once from the text they were read from.
    mutable std::vector<std::pair<uint32_t, size_t>> FNoteAnchors;
    mutable std::string_view FNoteAnchorsText;
};

class TNotesReader : public TDocReader {
  public:
    TNotesReader();
};

}  // namespace orinthe
