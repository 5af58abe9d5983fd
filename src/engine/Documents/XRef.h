// Reading the cross-reference file (".xrf") of a book, a user document or a notes file, and the
// lists of cross-reference items that the cross-references pane shows. TXRFReader answers which
// places of one file refer to a verse; TXRefList holds such an answer, or the headings and
// references of a cross-reference collection, and hands its texts out as UTF-8.
//
// The file's layout is in XRefTypes.h (its writer is WriteXRefFile); FileTypes.h names it
// (XRefFileNameFor). Files of format version 1 or less carry no text encoding: the book file
// (".dat") beside them decides it.
//
// Every offset and count is checked against the file: a damaged ".xrf" raises EBookReadError,
// never reads outside the mapping.
//
// Thread-safety: a reader or a list belongs to one thread at a time. The process-wide cache of
// old-format encodings is locked and may be used from any thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Books/MMFTypes.h"
#include "foundation/Scripture/BibleTypes.h"

namespace orinthe {

// One cross-reference. For ".xrf" items Start is the entry's place and Stop its value; for
// collections both hold the verse reference (0 for a heading). Text is in the file's encoding.
struct TXRefItem {
    int32_t Start = 0;
    int32_t Stop = 0;
    std::string Text;

    friend bool operator==(const TXRefItem&, const TXRefItem&) = default;
};

using TXRefArray = std::vector<TXRefItem>;

// The same with Text as UTF-8, ready to show.
struct TXRefItemW {
    int32_t Start = 0;
    int32_t Stop = 0;
    std::string Text;

    friend bool operator==(const TXRefItemW&, const TXRefItemW&) = default;
};

class IXRefList {
  public:
    virtual ~IXRefList() = default;
    // Raises EInternalException for an index outside the list.
    virtual TXRefItemW GetItem(int32_t index) = 0;
    virtual int32_t GetCount() = 0;
};

using IXRefListPtr = std::shared_ptr<IXRefList>;

class TXRefList : public IXRefList {
  public:
    // FileName: the ".xrf" file whose book file decides the encoding (an old-format file), or
    // empty when UTF8 says it.
    TXRefList(TXRefArray items, std::string fileName, bool utf8);

    TXRefItemW GetItem(int32_t index) override;
    int32_t GetCount() override { return static_cast<int32_t>(FItems.size()); }

    const TXRefArray& Items() const { return FItems; }
    // Settles the encoding first.
    bool IsUTF8();

  private:
    TXRefArray FItems;
    bool FUTF8;
    std::string FFileName;
};

// Whether the texts of an old-format ".xrf" are UTF-8, from the header of the ".dat" file beside
// it (false when there is none or it cannot be read). Asks the file once per name while the
// program runs.
bool IsUTF8XRefBook(const std::string& xrefFileName);
// Forgets every cached answer.
void ClearXRefEncodingCache();

class TXRFReader {
  public:
    TXRFReader() = default;
    ~TXRFReader();
    TXRFReader(const TXRFReader&) = delete;
    TXRFReader& operator=(const TXRFReader&) = delete;

    // Closes what is open, then opens the ".xrf" file (its full name, XRefFileNameFor) through
    // the opener when it exists. Returns whether it exists. Raises EBookReadError "Cross References
    // could not read ..." for an empty file, and EBookReadError for a header outside the file;
    // the opener's errors pass through. Nothing stays open after an error.
    bool Open(const std::string& xrefFileName, std::shared_ptr<IFileOpener> opener);
    // Closes the file in the opener; nothing when nothing is open.
    void Close();
    bool IsOpen() const { return FMapping != nullptr; }

    // The places that refer to the verse, sorted by place (equal places in file order), in a
    // new list; List is reset and stays null when there are none. Returns the number of items:
    // 0 when nothing is open. A verse whose book is not 1 to 84 raises EInternalException; a
    // value of the file outside it raises EBookReadError.
    int32_t GetXRefs(IXRefListPtr& list, TVerseRef verse);

    const std::string& FileName() const { return FFileName; }
    bool UTF8() const { return FUTF8; }
    bool OldFormat() const { return FOldFormat; }

  private:
    std::string FFileName;
    std::shared_ptr<IFileOpener> FOpener;
    std::unique_ptr<TMemoryMappedObject> FMapping;
    bool FUTF8 = false;
    bool FOldFormat = true;
};

}  // namespace orinthe
