// Feeds arbitrary bytes to the text-file and map-file readers as a ".dat" and a ".map" file and
// reads every block and table; any exception but EBookReadError is a fault, and so is any read
// outside the bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/Books/BookFiles.h"
#include "engine/Books/MapFiles.h"
#include "platform/MappedFiles.h"

namespace {

using namespace orinthe;

// Serves both the map's own contents block and the one in each tour. The results are dropped,
// since only the reads themselves matter.
void ReadContents(const TContentsBlock& contents) {
    for (int32_t n = 0; n < contents.Count(); ++n) {
        (void)contents.EntrySecondText(n);
        (void)contents.NameIndex(n);
    }
    for (int32_t g = 0; g < contents.GroupCount(); ++g) (void)contents.Group(g);
}

void ReadAll(const TTextFile& text, const TMapFile& map) {
    TBlockCache cache;
    // The text file sets this bound, so the map is asked about block numbers taken from the other
    // half of the input. Past 64 blocks nothing more is read.
    for (int32_t i = 0; i < text.BlockCount() && i < 64; ++i) {
        if (text.HeadBlockOf(i) == i) {
            std::string part;
            text.HeadPartCopy(i, cache, part);
            text.BodyTagCopy(i, cache, part);
        }
        (void)text.GetBlock(i, cache);
        (void)map.LastPositionOfBlock(i);
    }
    // Paragraph entries are read only at widths of 1, 2 or 4 bytes, and at most 4096 of them,
    // however many positions the map reports.
    const uint8_t width = map.ParagraphWidth();
    if (width == 1 || width == 2 || width == 4)
        for (int32_t p = 0; p < map.TotalPositions() && p < 4096; ++p) (void)map.ParagraphEntry(p);
    ReadContents(map.Contents());
    for (int32_t i = 0; i < map.VerseCount(); ++i) (void)map.VerseEntry(i);
    for (int32_t i = 0; i < map.RangeCount(); ++i) (void)map.RangeEntry(i);
    for (int32_t i = 0; i < map.PositionIndexCount(); ++i) (void)map.IndexedVerse(i);
    for (int32_t i = 0; i < map.DateCount(); ++i) {
        (void)map.DateItems(i);
        (void)map.DateYear(i);
    }
    for (int32_t t = 0; t < map.TourCount(); ++t) ReadContents(map.Tour(t).Contents);
    // The offset found in each key goes to the entry reader unchecked here, so that reader has to
    // cope with whatever the key holds.
    for (int32_t i = 0; i < map.StrongsCount(); ++i)
        (void)map.StrongsEntryAt(map.StrongsKey(i).EntryOffset);
    for (int32_t i = 0; i < map.HeadwordCount(); ++i) (void)map.Headword(i);
    for (int32_t i = 0; i < map.SyncGroupCount(); ++i) (void)map.SyncGroup(i);
    for (int32_t i = 0; i < map.BookmarkCount(); ++i) (void)map.Bookmark(i);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    // Without two bytes there is no split value, and size - 2 below would wrap round to a huge
    // number.
    if (size < 2) return 0;
    // The first two bytes split the rest into the two files.
    const size_t split = std::min<size_t>(size - 2, data[0] | (data[1] << 8));
    // With size 10 and first bytes 3 and 0, dat gets 3 bytes and map the last 5. With 255 and 255
    // the split is cut to 8 and map is empty.
    const std::string dat(reinterpret_cast<const char*>(data + 2), split);
    const std::string map(reinterpret_cast<const char*>(data + 2 + split), size - 2 - split);
    try {
        const TTextFile text(TByteView(platform::MakeMemoryMapping(dat), "fuzz.dat"));
        // The map reader needs the text file's header, so when the text file is refused the map
        // bytes go unread in that run.
        const TMapFile mapFile(TByteView(platform::MakeMemoryMapping(map), "fuzz.map"),
                               text.Header());
        ReadAll(text, mapFile);
    } catch (const EBookReadError&) {
    }
    return 0;
}
