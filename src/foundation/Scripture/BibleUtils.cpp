/*
 * Holds the tables of books, chapters and name abbreviations and builds on them the arithmetic of
 * packed verse references: comparing, overlapping, printing and stepping through ranges.
 * Comparisons use the low 24 bits of a reference, where numeric order is the order of book,
 * chapter and verse. Stepping rests on two searches, one forward and one backward, that carry over
 * chapter and book ends with the help of the chapter and verse counts. The verse counts come from
 * a compact stored array that is expanded once, on first need, and only read afterwards. The only
 * state that changes between calls is the cursor the caller passes in.
 */
#include "foundation/Scripture/BibleUtils.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <vector>

#include "foundation/Containers/GlobalTypes.h"
#include "foundation/Scripture/VerseCounts.h"

namespace orinthe {

namespace {

// Being noreturn, it lets callers test an argument on one line and index a table on the next
// without an else.
[[noreturn]] void AssertionFailed(const char* Message) {
    throw EInternalException(std::string(Message) + " (BibleUtils)");
}

// A book's position in kBooks is its number minus 1, so entries can't be reordered or inserted
// without renumbering the books in stored references and in kAbbrevs.
struct TBookInfo {
    // Indexed by the Form argument of the printing functions: 0 is the full name, 1 the usual
    // abbreviation, 2 the shortest.
    std::string_view Names[3];
    // The highest chapter number, which for the Letter of Jeremiah is 6 although just that one
    // chapter has verses.
    int32_t Chapters;
};

// clang-format off
constexpr std::array<TBookInfo, kBibleBookCount> kBooks = {{
    {{"Genesis", "Gen", "Ge"}, 50},
    {{"Exodus", "Ex", "Ex"}, 40},
    {{"Leviticus", "Lev", "Lev"}, 27},
    {{"Numbers", "Num", "Nu"}, 36},
    {{"Deuteronomy", "Deut", "Dt"}, 34},
    {{"Joshua", "Josh", "Jos"}, 24},
    {{"Judges", "Judges", "Jdg"}, 21},
    {{"Ruth", "Ruth", "Ru"}, 4},
    {{"1 Samuel", "1 Sam", "1Sa"}, 31},
    {{"2 Samuel", "2 Sam", "2Sa"}, 24},
    {{"1 Kings", "1 Kings", "1Ki"}, 22},
    {{"2 Kings", "2 Kings", "2Ki"}, 25},
    {{"1 Chronicles", "1 Chron", "1Ch"}, 29},
    {{"2 Chronicles", "2 Chron", "2Ch"}, 36},
    {{"Ezra", "Ezra", "Ezr"}, 10},
    {{"Nehemiah", "Neh", "Ne"}, 13},
    {{"Esther", "Esth", "Est"}, 10},
    {{"Job", "Job", "Job"}, 42},
    {{"Psalms", "Psalms", "Ps"}, 150},
    {{"Proverbs", "Prov", "Pr"}, 31},
    {{"Ecclesiastes", "Eccl", "Ecc"}, 12},
    {{"Song of Songs", "Song", "SS"}, 8},
    {{"Isaiah", "Isaiah", "Isa"}, 66},
    {{"Jeremiah", "Jer", "Jer"}, 52},
    {{"Lamentations", "Lam", "La"}, 5},
    {{"Ezekiel", "Ezek", "Eze"}, 48},
    {{"Daniel", "Dan", "Da"}, 12},
    {{"Hosea", "Hosea", "Hos"}, 14},
    {{"Joel", "Joel", "Joel"}, 3},
    {{"Amos", "Amos", "Am"}, 9},
    {{"Obadiah", "Ob", "Ob"}, 1},
    {{"Jonah", "Jonah", "Jnh"}, 4},
    {{"Micah", "Micah", "Mic"}, 7},
    {{"Nahum", "Nahum", "Na"}, 3},
    {{"Habakkuk", "Hab", "Hab"}, 3},
    {{"Zephaniah", "Zeph", "Zep"}, 3},
    {{"Haggai", "Hag", "Hag"}, 2},
    {{"Zechariah", "Zech", "Zec"}, 14},
    {{"Malachi", "Mal", "Mal"}, 4},
    {{"Matthew", "Matt", "Mt"}, 28},
    {{"Mark", "Mark", "Mk"}, 16},
    {{"Luke", "Luke", "Lk"}, 24},
    {{"John", "John", "Jn"}, 21},
    {{"Acts", "Acts", "Ac"}, 28},
    {{"Romans", "Romans", "Ro"}, 16},
    {{"1 Corinthians", "1 Cor", "1Co"}, 16},
    {{"2 Corinthians", "2 Cor", "2Co"}, 13},
    {{"Galatians", "Gal", "Gal"}, 6},
    {{"Ephesians", "Eph", "Eph"}, 6},
    {{"Philippians", "Phil", "Php"}, 4},
    {{"Colossians", "Col", "Col"}, 4},
    {{"1 Thessalonians", "1 Thess", "1Th"}, 5},
    {{"2 Thessalonians", "2 Thess", "2Th"}, 3},
    {{"1 Timothy", "1 Tim", "1Ti"}, 6},
    {{"2 Timothy", "2 Tim", "2Ti"}, 4},
    {{"Titus", "Titus", "Tit"}, 3},
    {{"Philemon", "Philem", "Phm"}, 1},
    {{"Hebrews", "Heb", "Heb"}, 13},
    {{"James", "James", "Jas"}, 5},
    {{"1 Peter", "1 Peter", "1Pe"}, 5},
    {{"2 Peter", "2 Peter", "2Pe"}, 3},
    {{"1 John", "1 John", "1Jn"}, 5},
    {{"2 John", "2 John", "2Jn"}, 1},
    {{"3 John", "3 John", "3Jn"}, 1},
    {{"Jude", "Jude", "Jude"}, 1},
    {{"Revelation", "Rev", "Rev"}, 22},
    {{"Tobit", "Tobit", "Tob"}, 14},
    {{"Judith", "Jdth", "Jdth"}, 16},
    {{"Esther (Greek)", "Est (Greek)", "REsth"}, 16},
    {{"Wisdom of Solomon", "Wis", "Wis"}, 19},
    {{"Sirach", "Sirach", "Sir"}, 51},
    {{"Baruch", "Baruch", "Bar"}, 5},
    {{"Letter of Jeremiah", "Let Jer", "LetJer"}, 6},
    {{"Prayer of Azariah", "Azar", "PrAz"}, 1},
    {{"Susanna", "Sus", "Sus"}, 1},
    {{"Bel and the Dragon", "Bel", "Bel"}, 1},
    {{"1 Maccabees", "1 Macc", "1Ma"}, 16},
    {{"2 Maccabees", "2 Macc", "2Ma"}, 15},
    {{"1 Esdras", "1 Esd", "1Es"}, 9},
    {{"Prayer of Manasseh", "Man", "PrMa"}, 1},
    {{"Psalm 151", "Ps 151", "Ps151"}, 1},
    {{"3 Maccabees", "3 Macc", "3Ma"}, 7},
    {{"2 Esdras", "2 Esd", "2Es"}, 16},
    {{"4 Maccabees", "4 Macc", "4Ma"}, 18},
}};

// Names are lower case without blanks and must stay in byte order, the order a binary search
// needs; "(" sorts before letters, so "est(greek)" stands between "est" and "esther". Book numbers
// 0 and 85 have no entry in kBooks, so check a number taken from here before using it as an index.
constexpr std::array<TBibleAbbrev, 187> kAbbrevs = {{
    {"1chronicles", 13, 3}, {"1corinthians", 46, 3}, {"1esdras", 79, 4}, {"1jn", 62, 2},
    {"1john", 62, 2}, {"1kgs", 11, 3}, {"1kings", 11, 3}, {"1maccabees", 77, 5}, {"1peter", 60, 3},
    {"1pt", 60, 0}, {"1qs", 85, 0}, {"1samuel", 9, 3}, {"1sm", 9, 0}, {"1thessalonians", 52, 3},
    {"1timothy", 54, 3}, {"1tm", 54, 0}, {"2baruch", 85, 0}, {"2chronicles", 14, 3},
    {"2corinthians", 47, 3}, {"2esdras", 83, 4}, {"2jn", 63, 2}, {"2john", 63, 2}, {"2kgs", 12, 3},
    {"2kings", 12, 3}, {"2maccabees", 78, 5}, {"2peter", 61, 3}, {"2pt", 61, 0}, {"2samuel", 10, 3},
    {"2sm", 10, 0}, {"2thessalonians", 53, 3}, {"2timothy", 55, 3}, {"2tm", 55, 0},
    {"3ezra", 85, 0}, {"3jn", 64, 2}, {"3john", 64, 2}, {"3maccabees", 82, 5}, {"4ezra", 85, 0},
    {"4maccabees", 84, 5}, {"aboth", 85, 0}, {"acts", 44, 2}, {"addesther", 69, 3},
    {"additionstoesther", 69, 0}, {"amos", 30, 2}, {"at", 85, 0}, {"azariah", 74, 4},
    {"baruch", 72, 0}, {"bdrag", 76, 0}, {"bel", 76, 0}, {"belandthedragon", 76, 0},
    {"canticles", 22, 0}, {"colossians", 51, 3}, {"daniel", 27, 2}, {"deuteronomy", 5, 2},
    {"dn", 27, 0}, {"dt", 5, 0}, {"ecclesiastes", 21, 2}, {"ecclesiasticus", 71, 6},
    {"ecclus", 71, 0}, {"enoch", 85, 0}, {"ephesians", 49, 2}, {"epistleofjeremiah", 73, 0},
    {"epjeremiah", 73, 0}, {"est", 17, 2}, {"est(greek)", 69, 0}, {"esther", 17, 2},
    {"esther(greek)", 69, 0}, {"esther(lxx)", 69, 0}, {"estherx", 69, 0}, {"esthx", 69, 0},
    {"exodus", 2, 2}, {"ezekiel", 26, 3}, {"ezk", 26, 0}, {"ezra", 15, 3}, {"first", 0, 0},
    {"fourth", 0, 0}, {"galatians", 48, 2}, {"genesis", 1, 2}, {"gl", 48, 0}, {"gn", 1, 0},
    {"habakkuk", 35, 3}, {"haggai", 37, 3}, {"hebrews", 58, 3}, {"hg", 37, 0}, {"hosea", 28, 2},
    {"hs", 28, 0}, {"isaiah", 23, 3}, {"james", 59, 2}, {"jas", 59, 0}, {"jb", 18, 0},
    {"jd", 65, 0}, {"jdg", 7, 0}, {"jdth", 68, 0}, {"jeremiah", 24, 2}, {"jgd", 7, 0},
    {"jgs", 7, 0}, {"jl", 29, 0}, {"jms", 59, 0}, {"jn", 43, 0}, {"jnh", 32, 0}, {"jo", 43, 2},
    {"job", 18, 0}, {"joel", 29, 3}, {"john", 43, 3}, {"jonah", 32, 3}, {"joshua", 6, 3},
    {"jr", 24, 0}, {"jude", 65, 0}, {"judges", 7, 2}, {"judith", 68, 0}, {"kah", 85, 0},
    {"lamentations", 25, 2}, {"le", 3, 0}, {"letjeremiah", 73, 6}, {"letterofjeremiah", 73, 0},
    {"leviticus", 3, 3}, {"lk", 42, 0}, {"lm", 25, 0}, {"luke", 42, 2}, {"lv", 3, 0},
    {"malachi", 39, 3}, {"manasseh", 80, 0}, {"mark", 41, 3}, {"matthew", 40, 3}, {"mc", 33, 0},
    {"micah", 33, 2}, {"mk", 41, 0}, {"mos", 85, 0}, {"mr", 41, 0}, {"mt", 40, 0}, {"nahum", 34, 2},
    {"nehemiah", 16, 2}, {"nm", 4, 0}, {"numbers", 4, 2}, {"obadiah", 31, 2}, {"phil", 50, 4},
    {"philemon", 57, 5}, {"philippians", 50, 4}, {"phlm", 57, 3}, {"phm", 57, 0}, {"php", 50, 0},
    {"portionsofesther", 69, 0}, {"pr", 20, 0}, {"prayerofazariah", 74, 0},
    {"prayerofmanasseh", 80, 0}, {"prazariah", 74, 0}, {"prmanasseh", 80, 0}, {"proverbs", 20, 2},
    {"ps", 19, 0}, {"ps151", 81, 0}, {"psalm", 19, 2}, {"psalm151", 81, 0}, {"psalms", 19, 0},
    {"psalms151", 81, 0}, {"pss", 19, 0}, {"re", 66, 0}, {"resther", 69, 0},
    {"restofesther", 69, 0}, {"revelation", 66, 2}, {"rm", 45, 0}, {"romans", 45, 2},
    {"ruth", 8, 2}, {"rv", 66, 0}, {"s.ofsol.", 22, 0}, {"second", 0, 0}, {"sg", 22, 0},
    {"sirach", 71, 0}, {"sol", 22, 0}, {"songofsolomon", 22, 4}, {"songofsongs", 22, 0},
    {"songsolomon", 22, 0}, {"sop", 85, 0}, {"ss", 22, 0}, {"str-b", 85, 0}, {"sus", 75, 2},
    {"susanna", 75, 0}, {"tb", 67, 0}, {"thesongofthethreechildren", 74, 0}, {"third", 0, 0},
    {"titus", 56, 3}, {"tobit", 67, 3}, {"wisdom", 70, 3}, {"wisdomofsirach", 71, 0},
    {"wisdomofsolomon", 70, 0}, {"zch", 38, 0}, {"zechariah", 38, 3}, {"zephaniah", 36, 3},
    {"zph", 36, 0},
}};
// clang-format on

static_assert(std::is_sorted(kAbbrevs.begin(), kAbbrevs.end(),
                             [](const TBibleAbbrev& A, const TBibleAbbrev& B) {
                                 // is_sorted rejects a name smaller than the one before it, so a
                                 // misplaced entry stops the build, but two equal names pass.
                                 return A.Name < B.Name;
                             }));

// Esther (Greek) shares its first chapters with Esther; the Letter of Jeremiah keeps only its
// chapter 6 (it is chapter 6 of Baruch in other numberings).
constexpr int32_t kGreekEsther = 69;
// Chapters 1-9 are copied from Esther, so the stored data holds 16 - 9 = 7 chapters for the Greek
// book.
constexpr int32_t kGreekEstherShared = 9;
constexpr int32_t kLetterOfJeremiah = 73;
// Its full and short names already end in the number 151, which is why VerseRefToText treats it
// apart.
constexpr int32_t kPsalm151 = 81;

// How many entries the book takes up in VerseCountsData, as opposed to how many chapters it has: 7
// of 16 for Greek Esther, 1 of 6 for the Letter of Jeremiah, all of them for other books. It must
// agree with what the TVerseTable constructor reads.
constexpr int32_t StoredChapters(int32_t Book) {
    if (Book == kGreekEsther) return kBooks[Book - 1].Chapters - kGreekEstherShared;
    if (Book == kLetterOfJeremiah) return 1;
    return kBooks[Book - 1].Chapters;
}

// The stored counts carry no book marks, so a wrong chapter number in kBooks would shift the
// counts of all later books. Comparing the totals at compile time catches that, unless two errors
// cancel out.
constexpr bool StoredCountsFit() {
    std::size_t Total = 0;
    for (int32_t Book = 1; Book <= kBibleBookCount; ++Book) Total += StoredChapters(Book);
    return Total == kVerseCountsSize;
}
static_assert(StoredCountsFit());

// One array per book, expanded from the stored table on first use.
struct TVerseTable {
    // Indexed by book number, with element 0 left empty; within a book, chapter N is at N - 1.
    std::array<std::vector<uint8_t>, kBibleBookCount + 1> Books;

    // Pos runs on through all books, so VerseCountsData must list them in the order of kBooks.
    // Chapters that are not stored keep the 0 from assign, which the searches below read as a
    // chapter without verses.
    TVerseTable() {
        std::size_t Pos = 0;
        for (int32_t Book = 1; Book <= kBibleBookCount; ++Book) {
            std::vector<uint8_t>& Counts = Books[Book];
            Counts.assign(kBooks[Book - 1].Chapters, 0);
            std::size_t First = 0;
            if (Book == kGreekEsther) {
                // Book 17 is Esther; it has been filled by now because the loop goes upward and 17
                // comes before 69.
                std::copy_n(Books[17].begin(), kGreekEstherShared, Counts.begin());
                First = kGreekEstherShared;
            } else if (Book == kLetterOfJeremiah) {
                // Chapters 1-5 stay at 0 verses and the single stored count goes to chapter 6.
                First = Counts.size() - 1;
            }
            for (std::size_t Chapter = First; Chapter < Counts.size(); ++Chapter)
                Counts[Chapter] = VerseCountsData[Pos++];
        }
    }
};

// A local static is built once even when several threads make the first call, and is const from
// then on.
const TVerseTable& VerseTable() {
    static const TVerseTable Table;
    return Table;
}

// Drops the top byte, which is no part of book, chapter or verse. The result is below 2^24, so the
// difference of two keys can't overflow an int32_t.
constexpr uint32_t Key(TVerseRef Ref) {
    return Ref & 0xFFFFFF;
}

bool IsBook(int32_t Book) {
    return Book >= 1 && Book <= kBibleBookCount;
}

// The first verse at or after (Book, Chapter, Verse), skipping chapters without verses;
// 0 past the last book.
TVerseRef FirstVerseFrom(int32_t Book, int32_t Chapter, int32_t Verse) {
    // Verse needs no reset here, since chapter 0 leads into the next branch, which sets it.
    if (Book < 1) {
        Book = 1;
        Chapter = 0;
    }
    if (Chapter < 1) {
        Chapter = 1;
        Verse = 1;
    }
    Verse = std::max(Verse, 1);
    while (Book <= kBibleBookCount) {
        // This test must come before VerseCount, which throws for a chapter past the end of the
        // book. Each pass that doesn't return moves on by a chapter or a book, so the loop ends.
        // From (64, 2, 1) it goes to (65, 1, 1), as 3 John has one chapter.
        if (Chapter > ChapterCount(Book)) {
            ++Book;
            Chapter = 1;
            Verse = 1;
        } else if (Verse > VerseCount(Book, Chapter)) {
            // A chapter with 0 verses also ends up here, so (73, 1, 1) moves on to chapter 6 of
            // the Letter of Jeremiah.
            ++Chapter;
            Verse = 1;
        } else {
            return MakeVerseRef(Book, Chapter, Verse);
        }
    }
    return 0;
}

// The last verse at or before (Book, Chapter, Verse), where verse 0 lies before verse 1 and
// chapter 0 before chapter 1; 0 before the first book.
TVerseRef LastVerseUpTo(int32_t Book, int32_t Chapter, int32_t Verse) {
    // 255 stands for "past the end" and is cut down to the real last chapter and verse in the
    // loop; no count can exceed it, as the parts of a reference and the stored counts are single
    // bytes.
    if (Book > kBibleBookCount) {
        Book = kBibleBookCount;
        Chapter = 255;
    }
    while (Book >= 1) {
        if (Chapter > ChapterCount(Book)) {
            // A chapter past the end means the end of the book, so the verse passed in no longer
            // applies.
            Chapter = ChapterCount(Book);
            Verse = 255;
        }
        if (Chapter < 1) {
            --Book;
            Chapter = 255;
            Verse = 255;
            // Goes back to the loop test because Book may now be 0, for which ChapterCount throws.
            continue;
        }
        // Gives 0 both for a requested verse 0 and for a chapter without verses, and either way
        // the search goes back a chapter. From (73, 5, 255) it passes chapters 5 to 1 and ends at
        // the last verse of Baruch 5.
        Verse = std::min(Verse, VerseCount(Book, Chapter));
        if (Verse >= 1) return MakeVerseRef(Book, Chapter, Verse);
        --Chapter;
        Verse = 255;
    }
    return 0;
}

// The first and the last verse a reference covers (a whole chapter or book covers all of its
// verses). An invalid reference stands for itself.
TVerseRef FirstCovered(TVerseRef Ref) {
    // Returning the bad value unchanged lets the cursor functions recognise it and end; the search
    // would turn book 0 into Genesis 1:1.
    if (IsInvalidVerseRef(Ref)) return Ref;
    return FirstVerseFrom(VerseRefBook(Ref), VerseRefChapter(Ref), VerseRefVerse(Ref));
}

TVerseRef LastCovered(TVerseRef Ref) {
    if (IsInvalidVerseRef(Ref)) return Ref;
    // Missing parts become 255, to be cut to the real end: John as a whole, (43, 0, 0), is
    // searched as (43, 255, 255) and gives the last verse of chapter 21.
    const int32_t Chapter = VerseRefChapter(Ref) == 0 ? 255 : VerseRefChapter(Ref);
    const int32_t Verse =
        VerseRefVerse(Ref) == 0 || VerseRefChapter(Ref) == 0 ? 255 : VerseRefVerse(Ref);
    return LastVerseUpTo(VerseRefBook(Ref), Chapter, Verse);
}

}  // namespace

// John 3:16 is (43, 3, 16) and gives 0x2B0310. Whether the chapter and verse exist is not checked.
TVerseRef MakeVerseRef(int32_t Book, int32_t Chapter, int32_t Verse) {
    auto Fits = [](int32_t Part) { return Part >= 0 && Part < 256; };
    // Without this test a verse of 256 would spill into the chapter bits and silently name another
    // verse.
    if (!Fits(Book) || !Fits(Chapter) || !Fits(Verse))
        throw std::out_of_range("MakeVerseRef: a part is outside 0-255");
    return static_cast<TVerseRef>(Book) << 16 | static_cast<TVerseRef>(Chapter) << 8 |
           static_cast<TVerseRef>(Verse);
}

// Looks at the book alone: chapter 99 of John passes, so code that needs a real chapter must
// compare it with ChapterCount itself.
bool IsInvalidVerseRef(TVerseRef Ref) {
    return !IsBook(VerseRefBook(Ref));
}

// Compares all 32 bits, so two references that differ only in the top byte are different here and
// equal in SameVerseKey.
bool SameVerseRef(TVerseRef A, TVerseRef B) {
    return A == B;
}

bool SameVerseKey(TVerseRef A, TVerseRef B) {
    return Key(A) == Key(B);
}

// The packed form is three bytes with the verse first: John 3:16 is 10 03 2B in hexadecimal. The
// top byte of the result is 0.
TVerseRef ReadPackedVerseRef(const uint8_t* P) {
    return static_cast<TVerseRef>(P[0]) | static_cast<TVerseRef>(P[1]) << 8 |
           static_cast<TVerseRef>(P[2]) << 16;
}

// P must have room for three bytes. The top byte of Ref is lost, so reading back restores the key,
// not necessarily the whole value.
void WritePackedVerseRef(TVerseRef Ref, uint8_t* P) {
    P[0] = static_cast<uint8_t>(Ref);
    P[1] = static_cast<uint8_t>(Ref >> 8);
    P[2] = static_cast<uint8_t>(Ref >> 16);
}

// B minus A, the opposite sign of CompareVerses. The size counts verses only within a chapter:
// 3:16 to 3:18 is 2, but 3:36 to 4:1 is 0x401 - 0x324 = 221.
int32_t VerseKeyDiff(TVerseRef A, TVerseRef B) {
    return static_cast<int32_t>(Key(B)) - static_cast<int32_t>(Key(A));
}

int32_t CompareVerseRefs(const uint8_t* A, const uint8_t* B) {
    return static_cast<int32_t>(ReadPackedVerseRef(A)) -
           static_cast<int32_t>(ReadPackedVerseRef(B));
}

int32_t CompareVerses(TVerseRef A, TVerseRef B) {
    return static_cast<int32_t>(Key(A)) - static_cast<int32_t>(Key(B));
}

// Of two ranges with the same start, the one with Stop 0 sorts first.
int32_t CompareVerseRanges(const TVerseRange& A, const TVerseRange& B) {
    const int32_t R = CompareVerses(A.Start, B.Start);
    return R != 0 ? R : CompareVerses(A.Stop, B.Stop);
}

// Range points to six bytes, a packed start followed by a packed stop. The result is positive when
// the range starts after the verse, negative when it ends before it and 0 when the verse lies in
// it.
int32_t CompareVerseToRange(const uint8_t* Range, const uint8_t* Verse) {
    int32_t R = CompareVerseRefs(Range, Verse);
    if (R >= 0) return R;
    uint8_t End[3] = {Range[3], Range[4], Range[5]};
    // The first byte is the verse, so a stop at a whole chapter is stretched to take in its
    // verses: John 4 becomes 0x2B04FF. A stop of 0 becomes 255, which is still below every verse
    // of book 1, so a single reference matches only itself. The copy leaves the caller's bytes
    // unchanged.
    if (End[0] == 0) End[0] = 255;
    R = CompareVerseRefs(End, Verse);
    return R > 0 ? 0 : R;
}

// A range without a stop counts as one that ends where it starts. Both ends belong to the range,
// so 3:16-18 and 3:18-20 overlap.
bool RangesOverlap(const TVerseRange& A, const TVerseRange& B) {
    const uint32_t AStart = Key(A.Start), AStop = Key(A.Stop == 0 ? A.Start : A.Stop);
    const uint32_t BStart = Key(B.Start), BStop = Key(B.Stop == 0 ? B.Start : B.Stop);
    auto Within = [](uint32_t X, uint32_t Lo, uint32_t Hi) { return X >= Lo && X <= Hi; };
    // Both directions are needed: when A encloses B, neither end of A lies within B, and only the
    // tests of B's ends succeed.
    return Within(AStart, BStart, BStop) || Within(AStop, BStart, BStop) ||
           Within(BStart, AStart, AStop) || Within(BStop, AStart, AStop);
}

int32_t ChapterCount(int32_t Book) {
    if (!IsBook(Book)) AssertionFailed("Book out of range");
    return kBooks[Book - 1].Chapters;
}

// May return 0, for chapters 1-5 of the Letter of Jeremiah. Chapter 0 throws std::out_of_range,
// while a wrong book or any other wrong chapter throws EInternalException, so a handler for one
// misses the other.
int32_t VerseCount(int32_t Book, int32_t Chapter) {
    if (!IsBook(Book)) AssertionFailed("Book out of range");
    if (Chapter < 0 || Chapter > kBooks[Book - 1].Chapters) AssertionFailed("Chapter out of range");
    if (Chapter == 0) throw std::out_of_range("VerseCount: chapter 0");
    return VerseTable().Books[Book][Chapter - 1];
}

std::string GetBibleName(int32_t Book, int32_t Form) {
    if (!IsBook(Book)) AssertionFailed("GetBibleName: out of range");
    // An unknown form gives an empty name, whereas an unknown book throws.
    if (Form < 0 || Form > 2) return {};
    return std::string(kBooks[Book - 1].Names[Form]);
}

std::string VerseRefToText(TVerseRef Ref, int32_t Form, bool OmitBook) {
    const int32_t Book = VerseRefBook(Ref), Chapter = VerseRefChapter(Ref);
    const int32_t Verse = VerseRefVerse(Ref);
    // Applies with OmitBook too, so a reference without a book can't be printed even as bare
    // numbers.
    if (Book == 0) AssertionFailed("Assertion failure");
    std::string Text = OmitBook ? std::string() : GetBibleName(Book, Form);
    // The name supplies the number here: verse 3 prints as "Psalm 151:3" and not "Psalm 151 1:3".
    // Form 2, "Ps151", keeps the chapter.
    if (Chapter != 0 && !(Book == kPsalm151 && (Form == 0 || Form == 1)))
        Text += " " + std::to_string(Chapter);
    if (Verse != 0) Text += ":" + std::to_string(Verse);
    return Text;
}

std::string RangeToText(const TVerseRange& Range, int32_t Form, bool OmitBook) {
    TVerseRef Start = Range.Start, Stop = Range.Stop;
    const bool SameBook = VerseRefBook(Stop) == VerseRefBook(Start);
    // Mixed whole chapters and verses within one book would print as chapter-verse confusions
    // ("John 3:16-4" reads as verse 4, "John 3-5" as chapter 5): spell out the verse instead.
    if (SameBook && VerseRefBook(Stop) != 0) {
        // The chapter is checked first because VerseCount throws for one that doesn't exist; such
        // a stop is printed as it stands.
        if (VerseRefVerse(Start) != 0 && VerseRefChapter(Stop) != 0 && VerseRefVerse(Stop) == 0 &&
            !IsInvalidVerseRef(Stop) && VerseRefChapter(Stop) <= ChapterCount(VerseRefBook(Stop))) {
            const int32_t Last = VerseCount(VerseRefBook(Stop), VerseRefChapter(Stop));
            // The verse byte is known to be 0, so the OR sets it. A chapter without verses is left
            // alone, as verse 0 would change nothing.
            if (Last > 0) Stop |= static_cast<TVerseRef>(Last);
        } else if (VerseRefChapter(Start) != 0 && VerseRefVerse(Start) == 0 &&
                   VerseRefVerse(Stop) != 0 && VerseRefChapter(Stop) == VerseRefChapter(Start)) {
            // John 3 to John 3:5 becomes 3:1 to 3:5 and prints as "John 3:1-5".
            Start |= 1;
        }
    }
    std::string Text = VerseRefToText(Start, Form, OmitBook);
    // No stop, so the start is the whole text.
    if (VerseRefBook(Stop) == 0) return Text;
    std::string Tail;
    // A new book is named even with OmitBook. A filled Tail also makes the tests below print
    // chapter and verse when they equal those of the start, since they belong to another book.
    if (!SameBook) Tail = " " + GetBibleName(VerseRefBook(Stop), Form) + " ";
    // The chapter is left out when it repeats the start's: 3:16 to 3:18 leaves just "18", while
    // 3:16 to 4:2 gives "4:2".
    if (VerseRefChapter(Stop) != 0 &&
        (!Tail.empty() || VerseRefChapter(Stop) != VerseRefChapter(Start))) {
        Tail += std::to_string(VerseRefChapter(Stop));
        if (VerseRefVerse(Stop) != 0) Tail += ":";
    }
    // After a printed chapter the verse is needed even if it is the same, as in 3:16-4:16. With
    // nothing printed yet, an equal verse means that both ends agree, and Tail stays empty.
    if (VerseRefVerse(Stop) != 0 && (!Tail.empty() || VerseRefVerse(Stop) != VerseRefVerse(Start)))
        Tail += std::to_string(VerseRefVerse(Stop));
    // Trims the blanks set around a book name, which would otherwise show in "John-Acts". An empty
    // Tail gives npos, and the range prints as a single reference.
    const std::size_t First = Tail.find_first_not_of(' ');
    if (First == std::string::npos) return Text;
    return Text + "-" + Tail.substr(First, Tail.find_last_not_of(' ') - First + 1);
}

TVerseRef NextVerseInRange(TVerseCursor& Cursor) {
    const TVerseRef Current = Cursor.Current;
    TVerseRef Next;
    // A cursor that hasn't started takes the first verse of Start, and one that stands on a whole
    // chapter or book enters it at its first verse.
    if (IsInvalidVerseRef(Current)) {
        Next = FirstCovered(Cursor.Start);
    } else if (VerseRefChapter(Current) == 0 || VerseRefVerse(Current) == 0) {
        Next = FirstCovered(Current);
    } else {
        // The verse may now be past the end of its chapter; FirstVerseFrom carries it into the
        // next chapter or book.
        Next = FirstVerseFrom(VerseRefBook(Current), VerseRefChapter(Current),
                              VerseRefVerse(Current) + 1);
    }
    // Without a stop, the range is all that Start covers, so a cursor on John 3 alone steps
    // through the whole chapter.
    const TVerseRef Last = LastCovered(Cursor.Stop == 0 ? Cursor.Start : Cursor.Stop);
    // The validity test has to be there because 0, the result past the last book, would compare as
    // lying before Last.
    if (IsInvalidVerseRef(Next) || CompareVerses(Next, Last) > 0) Next = 0;
    // Storing 0 at the end puts the cursor back to "not started", so a further call begins the
    // range again; loops must stop at the first 0.
    Cursor.Current = Next;
    return Next;
}

TVerseRef PrevVerseInRange(TVerseCursor& Cursor) {
    const TVerseRef Current = Cursor.Current;
    const int32_t Book = VerseRefBook(Current), Chapter = VerseRefChapter(Current);
    const int32_t Verse = VerseRefVerse(Current);
    TVerseRef Prev;
    if (IsInvalidVerseRef(Current)) {
        // Backward stepping starts from the end of the range, so the same fresh cursor serves both
        // directions.
        Prev = LastCovered(Cursor.Stop == 0 ? Cursor.Start : Cursor.Stop);
    } else if (Chapter == 0) {
        // A whole book or chapter is left backward and not entered, unlike in NextVerseInRange.
        // Before Genesis the book becomes 0 and the search returns 0.
        Prev = LastVerseUpTo(Book - 1, 255, 255);
    } else if (Verse == 0) {
        Prev = LastVerseUpTo(Book, Chapter - 1, 255);
    } else {
        // From verse 1 this asks for verse 0, which LastVerseUpTo takes as the last verse of the
        // chapter before.
        Prev = LastVerseUpTo(Book, Chapter, Verse - 1);
    }
    const TVerseRef First = FirstCovered(Cursor.Start);
    // As in the forward direction, the 0 stored here makes the next call start over, this time
    // from the end.
    if (IsInvalidVerseRef(Prev) || CompareVerses(Prev, First) < 0) Prev = 0;
    Cursor.Current = Prev;
    return Prev;
}

// The span refers to a constant with static storage, so callers may keep it for the life of the
// program.
std::span<const TBibleAbbrev> BibleAbbrevs() {
    return kAbbrevs;
}

}  // namespace orinthe
