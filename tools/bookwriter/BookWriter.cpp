/*
 * Lays a book description out as two byte strings and stores them as files. The text pass and the
 * map pass walk head blocks, blocks and units in the same nested order, so the position numbers in
 * the anchors agree with those in the tables. Each pass reserves zeroed slots for its section
 * offsets and patches one whenever a section begins. Names and texts follow their fixed-size
 * records, so their offsets are added up beforehand and the later loops must write them in exactly
 * that order.
 */
#include "bookwriter/BookWriter.h"

#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "bookwriter/IndexBuilder.h"
#include "engine/Books/BookFiles.h"
#include "engine/Books/MapFiles.h"
#include "foundation/Books/MorvaAnchors.h"
#include "platform/Files.h"

namespace orinthe {
namespace {

using namespace MapFormat;

// Little-endian output with back-patching.
class TOut {
  public:
    // The offset at which the next byte will land; section starts are taken from it.
    size_t Size() const { return FBytes.size(); }
    // Hands out the buffer itself, so the file builders can move the bytes out when they are done.
    std::string& Bytes() { return FBytes; }

    // Only the low 8 bits are kept, which lets the wider writers pass shifted values unmasked:
    // U16(0x1234) stores 0x34, then 0x12.
    void U8(uint32_t v) { FBytes.push_back(static_cast<char>(v & 0xFF)); }
    void U16(uint32_t v) {
        U8(v);
        U8(v >> 8);
    }
    void U32(uint32_t v) {
        U16(v & 0xFFFF);
        U16(v >> 16);
    }
    // The top byte is not written, so a reference has to fit in 24 bits.
    void Ref24(uint32_t ref) {
        U8(ref);
        U8(ref >> 8);
        U8(ref >> 16);
    }
    // Width bytes of V, low byte first.
    void UN(uint32_t v, uint8_t width) {
        // Shifting a 32-bit value by 32 or more is undefined, so bytes past the fourth are written
        // as zero.
        for (uint8_t i = 0; i < width; ++i) U8(i < 4 ? v >> (8 * i) : 0);
    }
    void Text(const std::string& s) { FBytes += s; }
    void CStr(const std::string& s) {
        FBytes += s;
        FBytes.push_back('\0');
    }
    // Overwrites four bytes that must already have been written; the range is not checked.
    void PatchU32(size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) FBytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    }

  private:
    std::string FBytes;
};

// Counts and offsets are 32-bit fields in both files; a larger value raises an error here instead
// of wrapping to a wrong offset.
uint32_t U32Of(size_t v) {
    if (v > 0xFFFFFFFFu) throw std::invalid_argument("book writer: the book is too large");
    return static_cast<uint32_t>(v);
}

// Case-insensitive for ASCII letters only, as the readers compare names.
bool AsciiLess(const std::string& a, const std::string& b) {
    // Bytes are compared as unsigned, so those from 0x80 up sort after ASCII whatever the
    // signedness of char. Names that differ only in ASCII case compare equal, and the stable sorts
    // then keep their given order.
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        auto lower = [](char c) {
            return static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        };
        return lower(x) < lower(y);
    });
}

// A contents block, its offsets counted from its own start.
std::string BuildContentsBlock(const TContentsDesc& contents) {
    // The order is entry count, entry records, name index, entry texts, group count, group
    // records, group names. Both the contents section and each tour embed such a block, which is
    // why nothing in it may depend on its place in the file.
    const auto& entries = contents.Entries;
    const size_t n = entries.size();
    TOut out;
    out.U32(U32Of(n));
    // Skips the count, the entry records and one 4-byte name index slot per entry. The loop below
    // writes 14 bytes per record, so with two entries the texts start at 4 + 2 * (14 + 4) = 40.
    const size_t texts = 4 + n * (ContentsEntrySize + 4);
    size_t nameAt = texts;
    for (size_t i = 0; i < n; ++i) {
        const TContentsEntryDesc& e = entries[i];
        uint32_t parent = TopLevelParent;
        if (e.Parent) {
            parent = *e.Parent;
        } else {
            // Walks back from the entry before I; the test-then-decrement form is also right for I
            // = 0, where it does not run. Levels 1, 2, 2, 3, 1 give the parents top, 0, 0, 2, top.
            for (size_t k = i; k-- > 0;)
                if (entries[k].Level < e.Level) {
                    parent = U32Of(k);
                    break;
                }
        }
        out.U32(e.Position);
        out.U32(parent);
        out.U8(e.Level);
        out.U8(e.Topic ? TopicFlag : 0);
        out.U32(U32Of(nameAt));
        // Only the name's offset is stored. The second text sits right behind the name's
        // terminator and takes one zero byte even when it is empty.
        nameAt += e.Name.size() + 1 + e.SecondText.size() + 1;
    }
    std::vector<uint32_t> byName(n);
    for (size_t i = 0; i < n; ++i) byName[i] = U32Of(i);
    std::stable_sort(byName.begin(), byName.end(), [&](uint32_t a, uint32_t b) {
        return AsciiLess(entries[a].Name, entries[b].Name);
    });
    for (uint32_t i : byName) out.U32(i);
    for (const auto& e : entries) {
        out.CStr(e.Name);
        out.CStr(e.SecondText);
    }
    const auto& groups = contents.Groups;
    out.U32(U32Of(groups.size()));
    // Group name offsets count from the first group record, not from the start of the block as the
    // entry names do. At 12 bytes per record, the first name of two groups is at 24.
    size_t groupNameAt = groups.size() * ContentsGroupSize;
    for (const auto& g : groups) {
        out.U32(U32Of(groupNameAt));
        out.U32(g.First);
        out.U32(g.Last);
        groupNameAt += g.Name.size() + 1;
    }
    for (const auto& g : groups) out.CStr(g.Name);
    return out.Bytes();
}

// Points into the book description, so it is valid only while that description lives unchanged.
struct TUnitRef {
    const TUnitDesc* Unit;
    uint32_t Position;
};

// Numbering runs on across block and head block borders: blocks of 2 and 3 units get 0, 1 and then
// 2, 3, 4. A unit's index in the result is therefore its position.
std::vector<TUnitRef> AllUnits(const TBookDesc& book) {
    std::vector<TUnitRef> units;
    uint32_t position = 0;
    for (const auto& head : book.HeadBlocks)
        for (const auto& block : head.Blocks)
            for (const auto& unit : block.Units) units.push_back({&unit, position++});
    return units;
}

// The two leading fields hold the ends of the first and second head, counted from the block's
// start. Behind these 8 bytes, heads of 10 and 5 bytes give 18 and 23; the body tag runs from
// there to the block's end.
std::string HeadBlockBytes(const THeadBlockDesc& head) {
    TOut out;
    const size_t headEnd = kHeadBlockPartsStart + head.FirstHead.size();
    out.U32(U32Of(headEnd));
    out.U32(U32Of(headEnd + head.SecondHead.size()));
    out.Text(head.FirstHead);
    out.Text(head.SecondHead);
    out.Text(head.BodyTag);
    return out.Bytes();
}

// Packs into a buffer of zlib's worst-case size, then cuts it to the length that compress2 stores
// back into its in-out argument.
std::string Deflate(const std::string& bytes) {
    uLongf length = compressBound(static_cast<uLong>(bytes.size()));
    std::string packed(length, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &length,
                  reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uLong>(bytes.size()),
                  Z_DEFAULT_COMPRESSION) != Z_OK)
        throw std::runtime_error("book writer: zlib could not pack a block");
    packed.resize(length);
    return packed;
}

bool WantsYearTable(const TBookDesc& book) {
    if (book.YearTable) return *book.YearTable;
    const TWriterVersion& v = book.Version;
    const auto version =
        std::make_pair((uint32_t{v.Major} << 16) | v.Minor, (uint32_t{v.Release} << 16) | v.Build);
    return version >= std::make_pair((uint32_t{YearTableVersion[0]} << 16) | YearTableVersion[1],
                                     (uint32_t{YearTableVersion[2]} << 16) | YearTableVersion[3]);
}

// The .dat file -------------------------------------------------------------------------------

void BuildDat(const TBookDesc& book, TBookFiles& files) {
    TOut out;
    const TWriterVersion& v = book.Version;
    out.U32(static_cast<uint32_t>(book.Pub));
    out.U32(static_cast<uint32_t>(book.Book));
    out.U8(book.FileKind);
    out.U32((uint32_t{v.Major} << 16) | v.Minor);
    out.U32((uint32_t{v.Release} << 16) | v.Build);
    out.U16(book.Level);
    out.U16(0);
    out.U8(book.UTF8 ? 1 : 0);

    // The header takes 22 bytes, so the three section offsets lie at 22, 26 and 30, and section 0
    // begins at 34.
    const size_t table = out.Size();
    for (int i = 0; i < 3; ++i) out.U32(0);

    files.DatSections.push_back(out.Size());
    out.PatchU32(table, U32Of(out.Size()));
    out.U32(static_cast<uint32_t>(book.RecordPub.value_or(book.Pub)));
    out.U32(static_cast<uint32_t>(book.RecordBook.value_or(book.Book)));
    out.U32(book.Compressed ? 1 : 0);
    out.U8(static_cast<uint8_t>(book.BookType));

    // Every block's bytes, head blocks included, in block order.
    std::vector<std::string> blocks;
    // Block numbers of the head blocks. Two heads with two and one text blocks make blocks 0 to 4,
    // with the heads at 0 and 3.
    std::vector<uint32_t> heads;
    uint32_t position = 0;
    for (const auto& head : book.HeadBlocks) {
        heads.push_back(U32Of(blocks.size()));
        blocks.push_back(HeadBlockBytes(head));
        for (const auto& block : head.Blocks) {
            std::string text;
            for (const auto& unit : block.Units) {
                // The counter is never reset between blocks; it must advance exactly as AllUnits
                // numbers the units, or the map's positions would lead to the wrong anchors.
                text += MatchAnchorTag(static_cast<int32_t>(position++));
                text += unit.Html;
            }
            blocks.push_back(std::move(text));
        }
    }

    files.DatSections.push_back(out.Size());
    out.PatchU32(table + 4, U32Of(out.Size()));
    for (uint32_t h : heads) out.U32(h);

    const size_t blockTable = out.Size();
    files.DatSections.push_back(blockTable);
    out.PatchU32(table + 8, U32Of(blockTable));
    std::vector<std::string> stored;
    // Each block is packed by itself, head blocks included, so that the table can address it
    // separately.
    for (const auto& b : blocks) stored.push_back(book.Compressed ? Deflate(b) : b);
    // Block offsets count from the start of the block table. The extra row is the closing one:
    // five blocks need 6 * 8 = 48 bytes of table before the first block.
    size_t offset = (blocks.size() + 1) * 8;
    for (size_t i = 0; i < blocks.size(); ++i) {
        out.U32(U32Of(offset));
        // This is the unpacked size, while the offset advances by the stored size; a block's
        // stored length is the difference between its offset and the next.
        out.U32(U32Of(blocks[i].size()));
        files.BlockOffsets.push_back(blockTable + offset);
        offset += stored[i].size();
    }
    // The closing row marks the end of the last block, without which that block's stored length
    // could not be worked out.
    out.U32(U32Of(offset));
    out.U32(0);
    files.BlockOffsets.push_back(blockTable + offset);
    for (const auto& s : stored) out.Text(s);
    files.Dat = std::move(out.Bytes());
}

// The .map file -------------------------------------------------------------------------------

struct TVerseRec {
    uint32_t Ref;
    uint32_t Position;
};
struct TRangeRec {
    uint32_t First, Last, Position;
};

void BuildMap(const TBookDesc& book, TBookFiles& files) {
    const std::vector<TUnitRef> units = AllUnits(book);

    // The highest section number to write. Sections 0 to 7 are always there, and a later table
    // brings in all those before it: a book with only bookmarks also gets sections 8, 9 and 10
    // with zero counts.
    uint32_t last = 7;
    if (!book.Strongs.empty()) last = std::max(last, 8u);
    if (!book.Headwords.empty() || !book.HeadwordGroups.empty()) last = std::max(last, 10u);
    if (!book.Bookmarks.empty()) last = std::max(last, 11u);
    if (book.MinMapSections > 0)
        last = std::max(last, static_cast<uint32_t>(book.MinMapSections) - 1);
    const uint32_t sectionCount = last + 1;

    TOut out;
    for (uint32_t i = 0; i < sectionCount; ++i) out.U32(0);
    // The offset table is filled by section number but MapSections by call order, so sections must
    // begin in ascending order, with none left out, for the two to agree.
    auto begin = [&](uint32_t section) {
        files.MapSections.push_back(out.Size());
        out.PatchU32(4 * section, U32Of(out.Size()));
    };

    // 0: positions per block.
    begin(Positions);
    out.U32(U32Of(units.size()));
    {
        // One row per block, matching the block numbers of the .dat file. A head block or an empty
        // block repeats the last position before it: a head, blocks of 2 and 3 units, a head and a
        // block of 1 give -1, 1, 4, 4, 5, with -1 stored as 0xFFFFFFFF.
        int32_t lastPosition = -1;
        int32_t position = 0;
        for (const auto& head : book.HeadBlocks) {
            out.U32(static_cast<uint32_t>(lastPosition));
            for (const auto& block : head.Blocks) {
                position += static_cast<int32_t>(block.Units.size());
                lastPosition = position - 1;
                out.U32(static_cast<uint32_t>(lastPosition));
            }
        }
    }

    // 1: contents.
    begin(Contents);
    out.Text(BuildContentsBlock(book.Contents));

    // 2 and 3: verses and ranges, sorted by reference; 4: both by position.
    // Readers take position 0 for "not found", so no verse may begin there.
    if (!units.empty() && (!units[0].Unit->Verses.empty() || !units[0].Unit->Ranges.empty()))
        throw std::invalid_argument(
            "book writer: unit 0 holds a verse; begin the book with a title or introduction");
    std::vector<TVerseRec> verses;
    std::vector<TRangeRec> ranges;
    for (const auto& u : units) {
        for (uint32_t ref : u.Unit->Verses) verses.push_back({ref, u.Position});
        for (const auto& [first, lastRef] : u.Unit->Ranges)
            ranges.push_back({first, lastRef, u.Position});
    }
    // Index lists are sorted in place of the records, because the position index below still needs
    // the records in unit order. Equal references keep that order too.
    std::vector<size_t> verseOrder(verses.size()), rangeOrder(ranges.size());
    for (size_t i = 0; i < verses.size(); ++i) verseOrder[i] = i;
    for (size_t i = 0; i < ranges.size(); ++i) rangeOrder[i] = i;
    std::stable_sort(verseOrder.begin(), verseOrder.end(),
                     [&](size_t a, size_t b) { return verses[a].Ref < verses[b].Ref; });
    std::stable_sort(rangeOrder.begin(), rangeOrder.end(),
                     [&](size_t a, size_t b) { return ranges[a].First < ranges[b].First; });
    // Where each record lands in its sorted table.
    std::vector<size_t> verseSlot(verses.size()), rangeSlot(ranges.size());
    // Inverts the sort order. References 30, 10, 20 sort as records 1, 2, 0, so their slots are 2,
    // 0, 1.
    for (size_t k = 0; k < verseOrder.size(); ++k) verseSlot[verseOrder[k]] = k;
    for (size_t k = 0; k < rangeOrder.size(); ++k) rangeSlot[rangeOrder[k]] = k;

    begin(Verses);
    const size_t versesStart = out.Size();
    out.U32(U32Of(verses.size()));
    for (size_t k : verseOrder) {
        out.Ref24(verses[k].Ref);
        out.U32(verses[k].Position);
    }
    begin(Ranges);
    // The distance between the two section starts, which lets the position index address verses
    // and ranges from one base.
    const size_t rangesFromVerses = out.Size() - versesStart;
    out.U32(U32Of(ranges.size()));
    for (size_t k : rangeOrder) {
        out.Ref24(ranges[k].First);
        out.Ref24(ranges[k].Last);
        out.U32(ranges[k].Position);
    }
    begin(PositionIndex);
    out.U32(U32Of(verses.size() + ranges.size()));
    {
        // Records were collected in position order, each unit's verses before its ranges.
        size_t v = 0, r = 0;
        // V and R count records across all units, so these loops must visit them in the same order
        // as the collecting loop above.
        for (const auto& u : units) {
            for (size_t i = 0; i < u.Unit->Verses.size(); ++i, ++v) {
                out.U32(u.Position);
                // An offset from the start of the verses section; the 4 skips its count. At 7
                // bytes per entry, slot 2 is at 18.
                out.U32(U32Of(4 + VerseEntrySize * verseSlot[v]));
            }
            for (size_t i = 0; i < u.Unit->Ranges.size(); ++i, ++r) {
                out.U32(u.Position);
                // Also counted from the verses section. With three verses the ranges section
                // begins 4 + 3 * 7 = 25 bytes on, and its first entry is at 29.
                out.U32(U32Of(rangesFromVerses + 4 + RangeEntrySize * rangeSlot[r]));
            }
        }
    }

    // 5: paragraphs.
    begin(Paragraphs);
    {
        uint32_t highest = 0;
        for (const auto& u : units)
            highest = std::max(highest, u.Unit->Paragraph.value_or(u.Position));
        uint8_t width = book.ParagraphWidth;
        // A highest number of 255 takes one byte, 256 takes two and 65536 takes four. A width set
        // by the caller is used unchecked, and one that is too small drops the high bytes.
        if (width == 0) width = highest <= 0xFF ? 1 : highest <= 0xFFFF ? 2 : 4;
        out.U8(width);
        for (const auto& u : units) out.UN(u.Unit->Paragraph.value_or(u.Position), width);
    }

    // 6: dates.
    begin(Dates);
    {
        out.U32(U32Of(book.Dates.size()));
        // Item offsets count from the first date record, behind the count. A record takes 7 bytes,
        // so with two dates the first item is at 14.
        size_t itemsAt = book.Dates.size() * DateEntrySize;
        for (const auto& d : book.Dates) {
            out.U8(d.Month);
            out.U8(d.Day);
            // The item count is a single byte; 256 items would be stored as 0.
            if (d.Items.size() > 0xFF)
                throw std::invalid_argument("book writer: a date holds at most 255 items");
            out.U8(static_cast<uint32_t>(d.Items.size()));
            out.U32(U32Of(itemsAt));
            for (const auto& item : d.Items) itemsAt += 4 + item.Caption.size() + 1;
        }
        for (const auto& d : book.Dates)
            for (const auto& item : d.Items) {
                out.U32(item.Position);
                out.CStr(item.Caption);
            }
        // The years have no offset of their own: they directly follow the last item, one per date
        // in the order of the records.
        if (WantsYearTable(book))
            for (const auto& d : book.Dates) out.U16(d.Year);
    }

    // 7: tours.
    begin(Tours);
    {
        out.U32(U32Of(book.Tours.size()));
        std::vector<std::string> blocks;
        size_t textsAt = 4 + book.Tours.size() * TourRecordSize;
        size_t blocksAt = textsAt;
        // All titles and images come before the first contents block, so their total size must be
        // known before the first record is written.
        for (const auto& t : book.Tours) blocksAt += t.Title.size() + 1 + t.Image.size() + 1;
        for (const auto& t : book.Tours) {
            // Built now because its size decides where the next tour's block begins, and kept
            // until the texts are out. Offsets count from the section's start: one tour with a
            // 5-byte title and no image has its title at 20, its image at 26 and its block at 27.
            blocks.push_back(BuildContentsBlock(t.Contents));
            out.U8(t.Kind);
            out.U8(t.GroupingLevel);
            out.U16(0);
            out.U32(U32Of(textsAt));
            out.U32(U32Of(textsAt + t.Title.size() + 1));
            out.U32(U32Of(blocksAt));
            textsAt += t.Title.size() + 1 + t.Image.size() + 1;
            blocksAt += blocks.back().size();
        }
        for (const auto& t : book.Tours) {
            out.CStr(t.Title);
            out.CStr(t.Image);
        }
        for (const auto& b : blocks) out.Text(b);
    }

    // 8: Strong's numbers.
    if (sectionCount > Strongs) {
        begin(Strongs);
        const auto& tags = book.Strongs;
        const size_t n = tags.size();
        // A 12-byte header: the tag count, then the starts of the two tables, both counted from
        // the section's start.
        out.U32(U32Of(n));
        out.U32(12);
        out.U32(U32Of(12 + n * StrongsEntrySize));
        std::vector<size_t> order(n), slot(n);
        for (size_t i = 0; i < n; ++i) order[i] = i;
        // Numbers compare as signed, so Hebrew tags, stored inverted and thus negative, come
        // before the Greek ones; 430 becomes -431.
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            return std::make_pair(tags[a].Number, tags[a].Suffix) <
                   std::make_pair(tags[b].Number, tags[b].Suffix);
        });
        for (size_t k = 0; k < n; ++k) slot[order[k]] = k;
        for (size_t k : order) {
            out.U16(static_cast<uint16_t>(tags[k].Number));
            out.U32(tags[k].Position);
            out.U8(tags[k].Suffix);
        }
        std::vector<size_t> byKey(n);
        for (size_t i = 0; i < n; ++i) byKey[i] = i;
        auto key = [&](size_t i) { return tags[i].KeyPosition.value_or(tags[i].Position); };
        std::stable_sort(byKey.begin(), byKey.end(),
                         [&](size_t a, size_t b) { return key(a) < key(b); });
        // The second table leads from key positions to tags. Its offsets count from the first
        // table's start, not from the section's, so slot 2 at 7 bytes per tag is stored as 14.
        for (size_t i : byKey) {
            out.U32(key(i));
            out.U32(U32Of(StrongsEntrySize * slot[i]));
        }
    }

    // 9: headwords.
    if (sectionCount > Headwords) {
        begin(Headwords);
        const auto& words = book.Headwords;
        out.U32(U32Of(words.size()));
        // Where the records start, behind this 8-byte header. Text offsets count from there, so
        // two words have their first text at 16.
        out.U32(8);
        size_t textAt = words.size() * HeadwordEntrySize;
        for (const auto& w : words) {
            out.U32(U32Of(textAt));
            out.U32(w.Position);
            textAt += w.Text.size() + 1;
        }
        for (const auto& w : words) out.CStr(w.Text);
    }

    // 10: the headwords' sync-word groups.
    if (sectionCount > SyncGroups) {
        begin(SyncGroups);
        const auto& groups = book.HeadwordGroups;
        out.U32(U32Of(groups.size()));
        // Unlike the headword texts, these offsets include the 4-byte count, as they are taken
        // from the section's start.
        size_t nameAt = 4 + groups.size() * SyncGroupSize;
        for (const auto& g : groups) {
            out.U32(U32Of(nameAt));
            out.U32(g.First);
            out.U32(g.Last);
            nameAt += g.Name.size() + 1;
        }
        for (const auto& g : groups) out.CStr(g.Name);
    }

    // 11: bookmarks, by name.
    if (sectionCount > Bookmarks) {
        begin(Bookmarks);
        // The book is read-only here, so a copy is sorted; records and names must both be written
        // from it to stay matched.
        std::vector<TBookmarkDesc> marks = book.Bookmarks;
        std::stable_sort(marks.begin(), marks.end(),
                         [](const auto& a, const auto& b) { return AsciiLess(a.Name, b.Name); });
        out.U32(U32Of(marks.size()));
        out.U32(8);
        size_t nameAt = marks.size() * BookmarkEntrySize;
        for (const auto& m : marks) {
            out.U32(U32Of(nameAt));
            out.U32(m.Position);
            nameAt += m.Name.size() + 1;
        }
        for (const auto& m : marks) out.CStr(m.Name);
    }

    // Sections beyond the known ones are left empty, at the end of the file.
    for (uint32_t s = Bookmarks + 1; s < sectionCount; ++s) begin(s);
    files.Map = std::move(out.Bytes());
}

// Only the last extension is replaced: "a.b.dat" becomes "a.b.map". A name without one gets it
// appended.
std::string WithExtension(const std::string& fileName, const char* extension) {
    return std::filesystem::path(fileName).replace_extension(extension).string();
}

}  // namespace

int32_t UnitCount(const TBookDesc& book) {
    return static_cast<int32_t>(AllUnits(book).size());
}

// Both files are complete in memory before the result is returned, so a description that is
// refused halfway has not touched the disk.
TBookFiles BuildBookFiles(const TBookDesc& book) {
    if (book.HeadBlocks.empty())
        throw std::invalid_argument("book writer: a book needs at least one head block");
    TBookFiles files;
    BuildDat(book, files);
    BuildMap(book, files);
    return files;
}

// Each file is replaced on its own, the .dat first; if writing the .map fails, the new .dat stays.
std::string WriteBookFiles(const TBookFiles& files, const std::string& fileName) {
    const std::string dat = WithExtension(fileName, ".dat");
    platform::WriteFileAtomic(dat, files.Dat);
    platform::WriteFileAtomic(WithExtension(fileName, ".map"), files.Map);
    return dat;
}

std::string WriteBook(const TBookDesc& book, const std::string& fileName) {
    const TBookFiles files = BuildBookFiles(book);
    const std::string dat = WriteBookFiles(files, fileName);
    // The index comes last, so an error raised here leaves the other two files already written.
    WriteBookIndex(book, files, fileName);
    return dat;
}

}  // namespace orinthe
