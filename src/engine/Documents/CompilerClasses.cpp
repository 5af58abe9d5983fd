/*
 * Collects table-of-contents entries, their sync words and scripture references while a text is
 * compiled, then encodes the references as the sections of an ".xrf" file. AddTOCEntry keeps the
 * current path and the current position; AddReference files a reference under its book and verse
 * range at that position and keeps the path text that was current at the first use of the place.
 * So an entry or position must be set before the references that belong to it. The writers run
 * after collecting, since their offsets are computed from the final counts and from the sorted
 * order of the maps.
 */
#include "engine/Documents/CompilerClasses.h"

#include <algorithm>

#include "engine/Books/ByteCodings.h"
#include "foundation/Containers/GlobalTypes.h"
#include "foundation/GlobalUtils.h"
#include "foundation/Program/ProgramVersion.h"
#include "foundation/Scripture/BibleUtils.h"

namespace orinthe {
namespace {

// Has the value of kTOCRootParent, so a top-level entry's Parent, copied from the path, reads as
// the root.
constexpr uint16_t kRootEntry = 0xFFFF;
constexpr uint16_t kBookFileLevel = 5;

[[noreturn]] void CompilerAssert(const std::string& message) {
    throw EInternalException(message + " (CompilerClasses)");
}

// Chapter, start verse and end verse sit from high to low bits, so map order is chapter, then
// start, then end. Chapter 3, verses 16 to 18 gives 0x031012; WriteVerseSection takes the key
// apart with the same shifts.
uint32_t VerseKey(uint8_t chapter, uint8_t startVerse, uint8_t endVerse) {
    return (static_cast<uint32_t>(chapter) << 16) | (static_cast<uint32_t>(startVerse) << 8) |
           endVerse;
}

}  // namespace

std::array<uint8_t, kBookFileHeaderSize> MakeBookFileHeader(const TBookID& source, uint8_t kind) {
    std::array<uint8_t, kBookFileHeaderSize> header{};
    PutU32(&header[0], static_cast<uint32_t>(source.Pub));
    PutU32(&header[4], static_cast<uint32_t>(source.Book));
    header[8] = kind;
    // Two 16-bit version parts share each word, the first in the upper half: major 4 and minor 2
    // give 0x00040002.
    PutU32(&header[9], (static_cast<uint32_t>(ProgramVersionMajor) << 16) | ProgramVersionMinor);
    PutU32(&header[13], (static_cast<uint32_t>(ProgramVersionRelease) << 16) | ProgramVersionBuild);
    header[17] = static_cast<uint8_t>(kBookFileLevel & 0xFF);
    header[18] = static_cast<uint8_t>(kBookFileLevel >> 8);
    return header;
}

// Slot 0 of the path holds the root for good, because levels start at 1. A level 1 entry therefore
// finds its parent in the same way as a deeper one.
TTOCCollection::TTOCCollection(std::span<const uint8_t> header) : FPath{kRootEntry} {
    if (header.size() < kBookFileHeaderSize)
        CompilerAssert("The header of a TOC collection is too short");
    FBookID = {static_cast<int32_t>(LoadU32(header, 0)), static_cast<int32_t>(LoadU32(header, 4))};
}

void TTOCCollection::Warn(int32_t level, const std::string& text) const {
    // An empty std::function throws when called, so the handler is tested first.
    if (FOnWarning) FOnWarning(level, text);
}

void TTOCCollection::AddTOCEntry(int32_t position, uint8_t level, uint8_t flags,
                                 std::string_view syncWords, std::string_view name) {
    // Outer spaces only cause a warning and the name is stored as it stands. An empty name returns
    // before anything changes, so the current position and path stay those of the entry before.
    if (name.empty() || name.front() == ' ' || name.back() == ' ') {
        Warn(2, "Empty TOC tag (or containing leading or trailing spaces)");
        if (name.empty()) return;
    }
    // Checked before the index is narrowed to 16 bits: the last index allowed is 0xFFFE, which
    // can't be mistaken for kRootEntry.
    if (static_cast<int32_t>(FEntries.size()) >= kMaxEntries)
        throw EInternalException("The file has more than 65535 table-of-contents entries");
    const int32_t lvl = std::max<int32_t>(level, 1);

    FCurrentPosition = position;
    const auto index = static_cast<uint16_t>(FEntries.size());
    // The path only grows. New slots start as 0, a valid entry index, so the loop and the
    // assignment below must fill them: a level 4 entry after a level 1 entry copies the level 1
    // index into slots 2 and 3, and its parent is that entry.
    if (static_cast<int32_t>(FPath.size()) < lvl + 1) FPath.resize(static_cast<size_t>(lvl) + 1);
    // Skipped levels take the entry of the level above them.
    for (int32_t l = FDepth + 1; l < lvl; ++l) FPath[static_cast<size_t>(l)] = FPath[l - 1];
    FPath[static_cast<size_t>(lvl)] = index;
    FDepth = lvl;

    TTOCItem item;
    item.Position = static_cast<uint32_t>(position);  // notes places are negative
    item.Level = static_cast<uint8_t>(lvl);
    item.Parent = FPath[static_cast<size_t>(lvl) - 1];
    item.Flags = flags;
    item.Name = std::string(name);
    FEntries.push_back(std::move(item));
    FTOCTextSize += static_cast<int32_t>(name.size()) + 2;
    FLastName = std::string(name);

    if (!syncWords.empty()) AddSyncWords(syncWords, position);
}

// Splits at "|" and judges the parts one by one, so a bad part is reported and the others are
// still added; "a||b" warns once and stores two words. Without groups a word is stored after a
// space; with groups, after a letter for its group.
void TTOCCollection::AddSyncWords(std::string_view syncWords, int32_t position) {
    FHasSyncWords = true;
    const std::string all(syncWords);
    size_t from = 0;
    for (;;) {
        const size_t bar = syncWords.find('|', from);
        const std::string_view part = syncWords.substr(
            from, bar == std::string_view::npos ? std::string_view::npos : bar - from);
        std::string word;
        bool accepted = false;
        if (part.empty()) {
            Warn(2, "Bad Syncwords property: " + all);
        } else if (FGroups.empty()) {
            word = " " + std::string(part);
            accepted = true;
        } else {
            bool grouped = false;
            for (size_t g = 0; g < FGroups.size() && !grouped; ++g) {
                // Case is ignored and the first matching prefix wins, so the order of FGroups
                // matters. With the groups "x:" and "y:", the part "Y:foo" becomes "Bfoo".
                if (!StartsNoCase(part, 0, FGroups[g])) continue;
                grouped = true;
                if (part.size() == FGroups[g].size()) {
                    Warn(3, "Empty Syncword (but has group)");
                } else {
                    word = std::string(1, static_cast<char>('A' + g));
                    word.append(part.substr(FGroups[g].size()));
                    accepted = true;
                }
            }
            if (!grouped) Warn(3, "Bad or missing Syncwords Group: " + all);
        }
        if (accepted) {
            // Keeps the list sorted at each insertion; upper_bound puts an equal word after those
            // already there, so duplicates stay in the order added.
            auto at = std::upper_bound(
                FSyncWords.begin(), FSyncWords.end(), word,
                [](const std::string& w, const std::pair<std::string, int32_t>& e) {
                    return w < e.first;
                });
            FSyncWords.insert(at, {std::move(word), position});
        }
        if (bar == std::string_view::npos) break;
        from = bar + 1;
    }
}

// The caller must have checked the book number, as it indexes the array here. An equal range
// shares one record and only adds an entry to it. Both counters must keep step with the tables,
// because section sizes and offsets are computed from them.
void TTOCCollection::AddToRecord(int32_t book, uint8_t chapter, uint8_t startVerse,
                                 uint8_t endVerse, uint32_t value) {
    TVerseTable& table = FVerses[static_cast<size_t>(book - 1)];
    auto [it, inserted] = table.try_emplace(VerseKey(chapter, startVerse, endVerse));
    if (inserted) ++FVerseRecordCount;
    it->second.push_back({FCurrentPosition, value});
    ++FXRefEntryCount;
}

// A start verse of 0 counts as 1, and a stop book of 0 means a single verse. A range from 3:16 to
// 5:4 makes three records: 3:16 to the chapter end, all of chapter 4, and 5:1 to 5:4.
void TTOCCollection::AddReference(const TVerseRange& range, uint32_t value) {
    const int32_t book = VerseRefBook(range.Start);
    if (book < 1 || book > kXRefBookCount) CompilerAssert("Bad bible book number");
    const auto chapter = static_cast<uint8_t>(VerseRefChapter(range.Start));
    const uint8_t startVerse =
        VerseRefVerse(range.Start) == 0 ? 1 : static_cast<uint8_t>(VerseRefVerse(range.Start));
    const int32_t stopBook = VerseRefBook(range.Stop);

    if (stopBook == 0) {
        AddToRecord(book, chapter, startVerse, startVerse, value);
    } else if (stopBook != book) {
        return;  // a range across books is not recorded
    } else {
        const int32_t stopChapter = VerseRefChapter(range.Stop);
        const auto stopVerse = static_cast<uint8_t>(VerseRefVerse(range.Stop));
        if (stopChapter <= chapter) {
            // One chapter; a stop at the whole chapter runs to its end.
            const uint8_t end =
                stopChapter == chapter && stopVerse == 0 ? kXRefChapterEnd : stopVerse;
            AddToRecord(book, chapter, startVerse, end, value);
        } else {
            // One record per chapter, so that every verse the range covers finds it.
            AddToRecord(book, chapter, startVerse, kXRefChapterEnd, value);
            for (int32_t c = chapter + 1; c < stopChapter; ++c)
                AddToRecord(book, static_cast<uint8_t>(c), 1, kXRefChapterEnd, value);
            AddToRecord(book, static_cast<uint8_t>(stopChapter), 1,
                        stopVerse == 0 ? kXRefChapterEnd : stopVerse, value);
        }
    }
    // Reached only when a record was added, so no place is stored without an entry, and
    // WriteEntrySection finds a place for each entry.
    if (!FPlaces.contains(FCurrentPosition)) {
        std::string path = CurrentTOCPath();
        // The stored text ends at its zero byte.
        path.erase(std::min(path.find('\0'), path.size()));
        FPlaces.emplace(FCurrentPosition, std::move(path));
    }
}

std::string TTOCCollection::CurrentTOCPath() const {
    std::string path;
    if (FDepth < 1) return path;
    // Slots beyond FDepth may still hold entries of an earlier, deeper branch, so the walk stops
    // at the current depth.
    for (int32_t l = 1; l <= FDepth && l < static_cast<int32_t>(FPath.size()); ++l) {
        const uint16_t e = FPath[static_cast<size_t>(l)];
        if (e == kRootEntry || e >= FEntries.size()) continue;
        if (!path.empty()) path += " - ";
        path += FEntries[e].Name;
    }
    return path;
}

const TTOCCollection::TVerseTable& TTOCCollection::VerseTable(int32_t book) const {
    if (book < 1 || book > kXRefBookCount) CompilerAssert("Bad bible book number");
    return FVerses[static_cast<size_t>(book - 1)];
}

void TTOCCollection::WriteHeader(std::string& out) const {
    TXRefHeaderRecord header;
    header.Encoding = FTextEncoding;
    header.Pub = FBookID.Pub;
    header.Book = FBookID.Book;
    std::array<uint8_t, kXRefHeaderSize> bytes{};
    EncodeXRefHeader(header, bytes);
    out.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

void TTOCCollection::WriteVerseSection(std::string& out) const {
    // Record offsets count from the start of this section, so the first record lies just behind
    // the book table. A book without records still gets its table row, with count 0.
    uint32_t recordOffset = kXRefBookTableSize;
    for (const TVerseTable& table : FVerses) {
        AppendU32(out, recordOffset);
        AppendU32(out, static_cast<uint32_t>(table.size()));
        recordOffset += static_cast<uint32_t>(table.size()) * kXRefVerseRecordSize;
    }
    uint32_t entryOffset = 0;
    for (const TVerseTable& table : FVerses) {
        for (const auto& [key, entries] : table) {
            TXRefVerseRecord record;
            record.Chapter = static_cast<uint8_t>(key >> 16);
            record.StartVerse = static_cast<uint8_t>(key >> 8);
            record.EndVerse = static_cast<uint8_t>(key);
            record.FirstEntry = entryOffset;
            record.EntryCount = static_cast<uint32_t>(entries.size());
            std::array<uint8_t, kXRefVerseRecordSize> bytes{};
            EncodeXRefVerseRecord(record, bytes);
            out.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
            // FirstEntry is a byte offset into the entry section, not an index: after a record
            // with two entries the next one starts 2 * kXRefEntrySize further on.
            // WriteEntrySection must walk the tables in this same order.
            entryOffset += record.EntryCount * kXRefEntrySize;
        }
    }
}

void TTOCCollection::WriteEntrySection(std::string& out) const {
    // Place records follow the entries; each is the place, its path text and a zero byte.
    std::map<int32_t, uint32_t> placeOffsets;
    // Offsets count from the start of the entry section. A place with the text "Ab" takes 4 + 2 +
    // 1 = 7 bytes, so the next place lies 7 bytes later. The last loop must write exactly these
    // sizes in the same map order.
    uint32_t offset = static_cast<uint32_t>(FXRefEntryCount) * kXRefEntrySize;
    for (const auto& [place, text] : FPlaces) {
        placeOffsets.emplace(place, offset);
        offset += 4 + static_cast<uint32_t>(text.size()) + 1;
    }
    for (const TVerseTable& table : FVerses) {
        for (const auto& [key, entries] : table) {
            for (const TXRefEntry& entry : entries) {
                const auto at = placeOffsets.find(entry.Place);
                if (at == placeOffsets.end()) CompilerAssert("XRef:Section missing");
                std::array<uint8_t, kXRefEntrySize> bytes{};
                EncodeXRefEntry({at->second, entry.Value}, bytes);
                out.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
            }
        }
    }
    for (const auto& [place, text] : FPlaces) {
        AppendU32(out, static_cast<uint32_t>(place));
        out += text;
        out += '\0';
    }
}

}  // namespace orinthe
