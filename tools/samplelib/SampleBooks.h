// The books of the sample library, made from module texts already read (tools/samplelib/
// SwordSource.h): a Bible with its verse table, contents by testament, book and chapter, and
// Strong's table; a commentary whose entries are verse ranges; a Strong's dictionary whose
// contents name every number under one sync-word group ("G" or "H"), as the word-book view
// looks numbers up; a topical index with one outline per topic. Each book comes with its ".mbp"
// properties and the style sheets of its "Linked" folder, and is written with the book writer.
//
// Every book begins with a title page at text position 0 and keeps one chapter (Bible,
// commentary) or one entry (dictionary, topics) per text block; its text is UTF-8 and its
// blocks are compressed.
//
// Pure functions apart from WriteSampleBook; safe from any thread.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "bookwriter/BookWriter.h"
#include "bookwriter/LibraryWriter.h"

namespace orinthe::samplelib {

// What the library says about a book.
struct TSampleBookInfo {
    int32_t Pub = 0;
    int32_t Book = 0;
    std::string ShortName;
    std::string Title;
    std::string Summary;
    std::string Copyright;
    std::string Language;
    std::string Category;
    std::vector<TAuthor> Authors;
    // Where the text came from (module name and version), kept as a book attribute.
    std::string Source;
};

struct TSampleBook {
    // The book's folder in the library, which is also the base name of its files.
    std::string Folder;
    TBookDesc Text;
    TBookPropertiesDesc Properties;
    // File name in "Linked", contents.
    std::vector<std::pair<std::string, std::string>> StyleSheets;
};

// The OSIS of every verse, keyed by its 24-bit reference (MakeRef24) in the program's
// versification; verses without text may be missing. Verse 0 of a chapter holds the chapter's
// introduction, verse 0 of chapter 0 the book's.
using TBibleVerses = std::map<uint32_t, std::string>;

// Every verse of books 1-66 of the canon gets a verse entry, whether it has text or not;
// introductions are text positions of their own before the chapter's first verse.
// With Strongs, the words' Strong's numbers become tags and the book's Strong's table.
TSampleBook BuildBible(const TSampleBookInfo& info, const TBibleVerses& verses, bool strongs);

struct TCommentaryEntry {
    uint32_t First = 0;  // 24-bit references
    uint32_t Last = 0;
    std::string Osis;
};

// Entries in verse order; each becomes one text position with a verse-range entry.
TSampleBook BuildCommentary(const TSampleBookInfo& info,
                            const std::vector<TCommentaryEntry>& entries);

struct TLexiconEntry {
    std::string Key;
    std::string Markup;
};

// Entries keyed by their number ("03439" or "3439"); Letter is 'G' or 'H'. Keys that are no
// number are left out.
TSampleBook BuildStrongsDictionary(const TSampleBookInfo& info,
                                   const std::vector<TLexiconEntry>& entries, char letter);

// Entries keyed by their topic, in the index's order.
TSampleBook BuildTopicalIndex(const TSampleBookInfo& info,
                              const std::vector<TLexiconEntry>& entries);

// An atlas: a title page and the map movie beside the book (WriteSampleAtlas), its cities
// looked up in the book Lookup.
TSampleBook BuildAtlas(const TSampleBookInfo& info, TBookID lookup);
// WriteSampleBook, and the atlas's map movie (".swf") beside its ".mbp": a one-frame map whose
// cities are buttons asking for "or3://city/<name>", the frame itself asking for Jerusalem.
std::string WriteSampleAtlas(const std::string& libraryFolder, const TSampleBook& book);

// A page of media links: a picture and an HTML study beside the book ("media/"), and a passage of
// the book's own recording (WriteSampleMedia).
TSampleBook BuildMediaBook(const TSampleBookInfo& info);
// WriteSampleBook, the picture and the study, and when the "lame" encoder is installed the
// book's recording (".mp3", a 20-second tone) and its audio index (".aidx").
std::string WriteSampleMedia(const std::string& libraryFolder, const TSampleBook& book);

// A daily devotional of the 366 days of a leap year, without years (year 0): each day one text
// block of two readings from the verses (a Bible's), a psalm and a chapter of Proverbs, both
// going round their books; the contents list the days by month.
TSampleBook BuildDevotional(const TSampleBookInfo& info, const TBibleVerses& verses);

// Writes the book's files into LibraryFolder/Folder/, and its style sheets into the "Linked"
// folder beside them. Returns the ".mbp" file's name.
std::string WriteSampleBook(const std::string& libraryFolder, const TSampleBook& book);

}  // namespace orinthe::samplelib
