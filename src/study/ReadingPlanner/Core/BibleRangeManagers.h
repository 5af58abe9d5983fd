// The named Bible ranges: the list of passages shipped as "BibleRanges.xml" in the Data folder
// (the whole Bible, the two testaments, then smaller sections), read once when the manager is
// made and handed out by index. The reading planner relies on entry 0 being the whole Bible and
// entries 1 and 2 the Old and the New Testament; the search dialog offers every entry as a
// preset range. The file is only read.
//
//   <BibleRanges>
//     <Range name="Gospels">
//       <startloc Book="40" Chapter="1" Verse="1"/>
//       <endloc Book="43" Chapter="21" Verse="25"/>
//     </Range>
//   </BibleRanges>
//
// A location is packed as a TVerseRef: book shl 16 or chapter shl 8 or verse.
//
// Thread-safety: a manager is read-only after construction and may be read from any thread.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include <pugixml.hpp>

namespace orinthe {

inline constexpr const char* kBibleRangesFileName = "BibleRanges.xml";
inline constexpr const char* kBibleRangesRoot = "BibleRanges";

// A Bible ranges file that is not well-formed, or a location in it that is not a number from 0
// to 255.
class EBibleRangesError : public std::runtime_error {
  public:
    explicit EBibleRangesError(const std::string& message) : std::runtime_error(message) {}
};

struct TBibleRange {
    std::string Name;
    int32_t StartLoc = 0;
    int32_t EndLoc = 0;
};

// The book byte (bits 16 to 23) of a packed location.
inline int32_t RangeLocBook(int32_t loc) {
    return (loc >> 16) & 0xFF;
}

// Book shl 16 or Chapter shl 8 or Verse of a "startloc" or "endloc" element. A missing part, or
// one that is not a whole number from 0 to 255, raises EBibleRangesError naming the element and
// the value (the file is named by the caller).
int32_t EncodeRangeLoc(const pugi::xml_node& loc);

class TBibleRangeManager {
  public:
    // Reads "BibleRanges.xml" of the Data folder (GetDataFile).
    TBibleRangeManager();
    // Reads the named file. Without the file the list is empty; a damaged file raises
    // EBibleRangesError, an unreadable one platform::EFileError.
    explicit TBibleRangeManager(const std::string& FileName);

    int32_t Count() const { return static_cast<int32_t>(FRanges.size()); }
    // A copy of range Index (0-based); outside 0..Count-1 raises EInternalException.
    TBibleRange GetRange(int32_t Index) const;

  private:
    void ReadFile(const std::string& FileName);

    std::vector<TBibleRange> FRanges;  // in file order
};

}  // namespace orinthe
