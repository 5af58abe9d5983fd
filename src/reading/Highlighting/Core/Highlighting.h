// The user's highlights: one list per book of coloured ranges of words, each a 31-byte record,
// kept in the book's file "<publisher>-<book>.hlt" of the desktop folder, and one program-wide
// manager that caches the lists. A range runs from (StartPos, StartWord) to (EndPos, EndWord),
// both ends included: the position of the unit anchor before a word and the word's number after
// it. Adding a range merges it with the overlapping ranges of its pen, takes a range inside one
// of them out again, and the eraser (kEraserPen) takes out every range it touches.
//
// File: the records in list order, no header; an empty list has no file. A record, little-endian:
//   0 StartPos int32 | 4 StartWord uint16 | 6 EndPos int32 | 10 EndWord uint16 | 12 Pen uint8 |
//   13 FirstChars (length byte, 8 bytes) | 22 LastChars (length byte, 8 bytes)
// A file whose size is no multiple of 31, or with a pen above 12, raises EHighlightFileError
// naming it and gives no list, so it is never written over. Files are written to a temporary
// file and renamed.
//
// Thread-safety: GUI thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Books/MorvaTypes.h"
#include "reading/Frames/Core/BookFrameCore.h"
#include "reading/Pages/Core/DOMUtils.h"
#include "reading/Pages/Core/PageRendering.h"

namespace orinthe {

inline constexpr size_t kHighlightRecSize = 31;
inline constexpr size_t kHighlightChars = 8;
inline constexpr const char* kHighlightFileExt = ".hlt";
inline constexpr const char* kRetiredFileExt = ".del";
inline constexpr const char* kNoSelectionText =
    "Please select text before attempting to highlight or unhighlight.";

// A highlight file that could not be read or written; the message names it.
class EHighlightFileError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The 31 bytes of a record.
std::string EncodeHighlightRec(const THighlightRecord& rec);
// The records of a file's bytes, in file order. Raises EHighlightFileError naming FileName.
std::vector<THighlightRecord> DecodeHighlightRecs(std::string_view bytes,
                                                  const std::string& fileName);
// The book's file in a desktop folder (ending in "/").
std::string HighlightFileName(const std::string& desktopFolder, TBookID book);
// A record of the location: FirstChars the first 8 bytes of Text (in the book's encoding),
// LastChars the 8 that end it.
THighlightRecord MakeHighlightRec(const TBookLocation& location, uint8_t pen,
                                  std::string_view text);
// Whether the two ranges share a word (ends included).
bool HighlightsOverlap(const THighlightRecord& a, const THighlightRecord& b);

class THighlightList : public IHighlightList {
  public:
    // Loads the book's file from the folder when it exists. Raises EHighlightFileError.
    THighlightList(const std::string& desktopFolder, TBookID book);
    // Saves; a failure is logged.
    ~THighlightList() override;
    THighlightList(const THighlightList&) = delete;
    THighlightList& operator=(const THighlightList&) = delete;

    // Applies the range with its pen and saves. False when the range took a highlight out
    // (the same pen over, or inside, a highlight of that pen). Raises EHighlightFileError when
    // the file cannot be written; the list is then as it was.
    bool Add(THighlightRecord rec);
    // Takes out the overlapping ranges of Rec's pen (every pen for the eraser), putting back
    // their parts outside Rec; true when a part was put back. Does not save.
    bool Remove(const THighlightRecord& rec);
    // Raises EHighlightFileError.
    void Load();
    // Writes the records, or deletes the file when there are none. Raises EHighlightFileError.
    void Save() override;
    // Later saves write to the file name with ".del" appended; the current file is renamed to
    // it (over an older one). Raises EHighlightFileError.
    void Retire();
    // The start positions of the records, in list order; -1 past either end.
    int32_t NextPosition();
    int32_t PreviousPosition();

    const THighlightRecord& GetItem(int32_t n) const;
    int32_t GetCount() const { return static_cast<int32_t>(FItems.size()); }
    const std::string& FileName() const { return FFileName; }
    TBookID BookID() const { return FBookID; }

    // IHighlightList
    int32_t Count() override { return GetCount(); }
    THighlightRecord Get(int32_t i) override { return GetItem(i); }
    void Set(int32_t i, const THighlightRecord& record) override;
    void Delete(int32_t n) override;

  private:
    // Add without the save.
    bool Apply(THighlightRecord rec);
    void Insert(const THighlightRecord& rec);
    // The index of the record with the same four positions, or -1.
    int32_t IndexOf(const THighlightRecord& rec) const;

    std::string FFileName;
    std::vector<THighlightRecord> FItems;
    TBookID FBookID;
    int32_t FWalk = 0;
};

using THighlightListPtr = std::shared_ptr<THighlightList>;

class THighlightManager : public IHighlightSource {
  public:
    // Lists are made in the folder the function names when they are first asked for.
    explicit THighlightManager(std::function<std::string()> desktopFolder);
    ~THighlightManager() override;

    // The cached list or null.
    THighlightListPtr Find(TBookID book) const;
    // The book's list, made (and loaded) on first use. Raises EHighlightFileError; nothing is
    // kept for the book then.
    THighlightListPtr GetBookList(TBookID book);
    // Drops the list from the cache; it is saved when its last holder lets it go.
    void Forget(const THighlightListPtr& list);
    int32_t Count() const { return static_cast<int32_t>(FLists.size()); }
    // Saves and lets go of every cached list and forgets the damaged files (a new desktop was
    // loaded).
    void Reset();
    // Whether the book has highlights (its cached list, else its file).
    bool HasHighlights(TBookID book) const;

    // IHighlightSource. A damaged file gives no list: it is told to OnFileError once, and the
    // book shows without highlights.
    std::shared_ptr<IHighlightList> GetList(TBookID book) override;
    void Retire(TBookID book) override;

    std::function<void(const std::string& message)> OnFileError;

  private:
    std::function<std::string()> FDesktopFolder;
    std::vector<THighlightListPtr> FLists;
    std::set<TBookID> FDamaged;
};

}  // namespace orinthe
