/*
 * Tests the scanner that splits plain, HTML, 8-bit and UTF-8 text into numbered words, along with
 * the helpers it is built on. ScanWords moves a position through the text and reports words
 * through OnWord; it also returns at a stop index, a limit, a marker, a Strong's tag or a Bible
 * reference, depending on what the caller attached. Word numbers run on across such returns, so
 * much of the file checks that no word is lost, doubled or renumbered when a scan is resumed.
 * ScanPage shows the loop a caller needs for that. The last test throws random bytes at the same
 * loop.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <string>
#include <vector>

#include "foundation/Scripture/BibleRefs.h"
#include "foundation/Scripture/BibleUtils.h"
#include "foundation/Scripture/StrongsTypes.h"
#include "foundation/Text/ParseUtils.h"
#include "foundation/Text/Unicode.h"

namespace orinthe {
namespace {

// The four arguments are option bytes 0 to 3. Byte 0 reports Strong's tags as words, byte 1 keeps
// apostrophes at the edge of a word, and byte 2 reads the text as UTF-8.
constexpr TWordScanOptions kPlain = MakeScanOptions(0, 0, 0, 0);
constexpr TWordScanOptions kApostrophes = MakeScanOptions(0, 1, 0, 0);
constexpr TWordScanOptions kUtf8 = MakeScanOptions(0, 0, 1, 0);
constexpr TWordScanOptions kTagWords = MakeScanOptions(1, 0, 0, 0);
// An index that no test text reaches, so the word count doesn't end the scan. The value -1 is
// different: it turns on marker mode.
constexpr int32_t kNoStop = INT32_MAX;

std::string Join(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& item : items) {
        if (!out.empty()) out += ' ';
        out += item;
    }
    return out;
}

// "word/index ..." for every word of text, in one call.
std::string Words(std::string_view text, TWordScanOptions options) {
    TWordScanner scanner(options);
    std::vector<std::string> words;
    scanner.OnWord = [&](const std::string& w, int32_t i) {
        words.push_back(w + "/" + std::to_string(i));
    };
    std::size_t pos = 0;
    scanner.ScanWords(text, pos, kNoStop);
    return Join(words);
}

// The expected text of a list of source words: a word with a character above 127 in its search
// form, as the scanner returns it from UTF-8 text.
std::string Expected(std::initializer_list<const char*> words) {
    std::vector<std::string> out;
    int32_t index = 0;
    for (const char* w : words) {
        std::string word = w;
        if (word.front() != '<' && !IsValidUtf8(word)) ADD_FAILURE() << "bad test word";
        // Words of plain ASCII keep their case and form; one byte above 127 sends the whole word
        // through SearchForm.
        const bool high = std::any_of(word.begin(), word.end(),
                                      [](char c) { return static_cast<uint8_t>(c) >= 0x80; });
        if (word.front() == '<') {
            --index;  // a Strong's tag takes the number of the word before it
        } else if (high) {
            word = SearchForm(word);
        }
        // A tag repeats the number before it: after word 4 the index is 5, the tag steps back and
        // is written with 4, and the next word gets 5. A list therefore can't begin with a tag.
        out.push_back(word + "/" + std::to_string(index++));
    }
    return Join(out);
}

TEST(WordScanner, WordTable) {
    struct TCase {
        const char* Name;
        std::string Text;
        TWordScanOptions Options;
        std::string Words;
    };
    // A comma joins digits only before a full group of three, so "1,000" is one word and "1,00" is
    // two. 8-bit text skips entities, which cuts "caf" short, while UTF-8 text decodes them into
    // the word. In the skipping case the semicolon of &#128512; is 8 characters after the
    // ampersand and that of &verylongname; is 13, too far, so the name is read as a word.
    const std::vector<TCase> cases = {
        {"inner apostrophe", "don't", kPlain, "don't/0"},
        {"inner apostrophe, apostrophe mode", "don't", kApostrophes, "don't/0"},
        {"quoted word", "'tis'", kPlain, "tis/0"},
        {"quoted word, apostrophe mode", "'tis'", kApostrophes, "'tis'/0"},
        {"thousands group", "1,000 men", kPlain, "1,000/0 men/1"},
        {"no thousands group", "1,00", kPlain, "1/0 00/1"},
        {"two groups", "1,000,000x", kPlain, "1,000,000x/0"},
        {"entity decoded in UTF-8", "caf&eacute; au lait", kUtf8, "cafe\xCC\x81/0 au/1 lait/2"},
        {"entity skipped in 8-bit", "caf&eacute; au lait", kPlain, "caf/0 au/1 lait/2"},
        {"tags split words", "<p>In the<b>begin</b>ning</p>", kPlain, "In/0 the/1 begin/2 ning/3"},
        {"entities between words", "a&nbsp;b&amp;c", kPlain, "a/0 b/1 c/2"},
        {"entities between words, UTF-8", "a&nbsp;b&amp;c", kUtf8, "a/0 b/1 c/2"},
        {"no-break space and marks", "a&#160;&#8206;b", kUtf8, "a/0 b/1"},
        {"ASCII words keep their case", "John SAW", kUtf8, "John/0 SAW/1"},
        {"entity letters make a word", "&Alpha;&beta;&gamma;", kUtf8, "\xCE\xB1\xCE\xB2\xCE\xB3/0"},
        {"Greek capitals lower-cased", "\xCE\x98\xCE\x95\xCE\x9F\xCE\xA3", kUtf8,
         "\xCE\xB8\xCE\xB5\xCE\xBF\xCF\x82/0"},
        {"8-bit letters by their Windows-1252 character",
         "Caf\xE9 na\xEFve \x8Auma don\x92t \x93quoted\x94", kPlain,
         "Caf\xE9/0 na\xEFve/1 \x8Auma/2 don/3 t/4 quoted/5"},
        {"malformed UTF-8 separates",
         "ab\xFF"
         "cd \xCE",
         kUtf8, "ab/0 cd/1"},
        {"punctuation runs", "a...b--c", kPlain, "a/0 b/1 c/2"},
        {"numeric entity above U+FFFF is read whole", "smile&#128512;more", kUtf8,
         "smile/0 more/1"},
        {"hexadecimal entity above U+FFFF", "smile&#x1F600;more", kUtf8, "smile/0 more/1"},
        {"five-digit entity", "x&#65533;y", kUtf8, "x/0 y/1"},
        {"skipped entity looks nine characters on", "a&#128512;b &verylongname;c", kPlain,
         "a/0 b/1 verylongname/2 c/3"},
        {"zero byte ends the text", std::string("ab\0cd", 5), kPlain, "ab/0"},
    };
    for (const TCase& c : cases) EXPECT_EQ(Words(c.Text, c.Options), c.Words) << c.Name;
}

TEST(WordScanner, LongDecodedWordGoesOnAsTheNextWord) {
    std::string alphas;
    for (int i = 0; i < 300; ++i) alphas += "\xCE\xB1";
    std::string first;
    std::string second;
    // The limit of 255 counts characters, not bytes: the first piece holds 510 bytes. The other 45
    // letters follow as a word with its own number.
    for (int i = 0; i < 255; ++i) first += "\xCE\xB1";
    for (int i = 0; i < 45; ++i) second += "\xCE\xB1";
    EXPECT_EQ(Words(alphas, kUtf8), first + "/0 " + second + "/1");
    // 8-bit text has no such limit.
    EXPECT_EQ(Words(std::string(300, 'a'), kPlain), std::string(300, 'a') + "/0");
}

TEST(WordScanner, StopIndexStopsBeforeTheWord) {
    const std::string text = " one two three four";
    TWordScanner scanner(kPlain);
    // The stop index is compared with WordIndex, not with the words read in this call. Starting at
    // 10 with a stop of 10 returns before the first word, with just the space skipped.
    scanner.WordIndex = 10;
    std::size_t pos = 0;
    scanner.ScanWords(text, pos, 10);
    EXPECT_EQ(pos, 1u);  // at "one", not consumed
    EXPECT_EQ(scanner.WordIndex, 10);
    EXPECT_EQ(scanner.WordCount, 0);

    scanner.WordIndex = 0;
    pos = 0;
    // Words 0 and 1 are read, and pos rests on "three", the word that would get number 2, so the
    // next call can take it up there.
    scanner.ScanWords(text, pos, 2);
    EXPECT_EQ(pos, text.find("three"));
    EXPECT_EQ(scanner.WordIndex, 2);
    EXPECT_EQ(scanner.WordCount, 2);
    EXPECT_EQ(scanner.Word, "two");
    // The index counts across calls.
    scanner.ScanWords(text, pos, kNoStop);
    EXPECT_EQ(scanner.WordIndex, 4);
    // WordCount starts afresh with each call, while WordIndex has gone on from 2 to 4.
    EXPECT_EQ(scanner.WordCount, 2);
    EXPECT_EQ(pos, text.size());
}

TEST(WordScanner, LimitEndsTheScan) {
    const std::string text = "one two three";
    TWordScanner scanner(kPlain);
    std::size_t pos = 0;
    // The limit is a position in the text. At 4 the scan has read "one" and the space, and "two"
    // is left for the next call.
    scanner.ScanWords(text, pos, kNoStop, 4);
    EXPECT_EQ(pos, 4u);
    EXPECT_EQ(scanner.WordCount, 1);
    // A limit beyond the end is harmless; the scan stops at the end of the text.
    scanner.ScanWords(text, pos, kNoStop, 100);
    EXPECT_EQ(pos, text.size());
    EXPECT_EQ(scanner.WordIndex, 3);
}

TEST(WordScanner, MarkerModeStopsAtTagsMarkersAndTheEnd) {
    struct TCase {
        std::string Text;
        std::size_t StopsAt;
        int32_t Words;
    };
    // A single "@", "~" or "_" only separates words; it takes two to make a marker. In "x&y<p>;z"
    // the semicolon lies behind the tag, so the ampersand can't be skipped as an entity up to it,
    // and the scan stops at the "<" at 3 after reading two words.
    const std::vector<TCase> cases = {
        {"abc def", 7, 2},  // the end of the text ends marker mode too
        {"abc <b>def", 4, 1}, {"abc @@def", 4, 1}, {"abc ~~def", 4, 1},
        {"a@b~c_d", 7, 4},    {"x&y<p>;z", 3, 2},  // skipping an entity never passes the "<"
        {"x__y", 4, 2},                            // "__" without a Bible reference attached
    };
    for (const TCase& c : cases) {
        TWordScanner scanner(kPlain);
        std::size_t pos = 0;
        EXPECT_EQ(scanner.ScanWords(c.Text, pos, -1), kNoPos) << c.Text;
        EXPECT_EQ(pos, c.StopsAt) << c.Text;
        EXPECT_EQ(scanner.WordCount, c.Words) << c.Text;
    }
}

TEST(WordScanner, ReturnsTheOpenAnchor) {
    struct TCase {
        std::string Text;
        std::size_t Anchor;
    };
    const std::string two = "<a href=x>link</a> and <a name=y>more";
    // The result is the start of an anchor still open where the scan ends. In the first text the
    // closed link is forgotten and the second anchor is returned. The tag name must be a whole
    // "a", in either case, and a line break may follow it.
    const std::vector<TCase> cases = {
        {two, two.find("<a name")}, {"<a href=x>link</a> after", kNoPos},
        {"<abbr>x</abbr>", kNoPos}, {"<A HREF=x>x", 0},
        {"<a\nhref=x>x", 0},
    };
    for (const TCase& c : cases) {
        TWordScanner scanner(kPlain);
        std::size_t pos = 0;
        EXPECT_EQ(scanner.ScanWords(c.Text, pos, kNoStop), c.Anchor) << c.Text;
    }
}

TEST(WordScanner, SentenceStartAfterTheLastBreak) {
    struct TCase {
        std::string Text;
        std::size_t Start;
    };
    // The start is the position right behind the break, before any space: "He left." fills 0 to 7,
    // so the answer is 8. A closing quote belongs to the sentence it ends and moves the start to
    // 9. With several breaks the last one counts.
    const std::vector<TCase> cases = {
        {"He left. Then", 8},       {"He left.\" Then", 9}, {"St. John came", kNoPos},
        {"see (cf. John)", kNoPos}, {"in e.g. Paul", 7},    {"x<p>Text", 4},
        {"x<span>Text", kNoPos},    {"One. Two. Three", 9},
    };
    for (const TCase& c : cases) {
        TWordScanner scanner(kPlain);
        std::size_t pos = 0;
        scanner.ScanWords(c.Text, pos, kNoStop);
        EXPECT_EQ(scanner.SentenceStart, c.Start) << c.Text;
    }
}

TEST(WordScannerHelpers, SentenceBreakTable) {
    struct TCase {
        std::string Text;
        std::size_t At;
        bool Utf8;
        bool Break;
    };
    // At is the byte offset of the punctuation or of the "<". A period needs something after it
    // that can open a sentence: a capital, a tag, a closing quote, or a numbered line. A
    // lower-case word, a bare number on the same line or the end of the text is not enough.
    // Abbreviations and single initials don't end a sentence, but in "xab.St." the "St" is only
    // the tail of a longer run and the period counts. Tag names match in either case, with or
    // without a slash.
    const std::vector<TCase> cases = {
        {"He left. Then", 7, false, true},
        {"St. John", 2, false, false},
        {"(cf. John)", 3, false, false},
        {"in e.g. Paul", 4, false, false},
        {"in e.g. Paul", 6, false, true},
        {"A. Smith", 1, false, false},  // an initial
        {"by J. Smith", 4, false, false},
        {"end.\n2. Next", 3, false, true},  // a numbered line
        {"end. 20 more", 3, false, false},
        {"end. and", 3, false, false},
        {"end.&quot;", 3, false, true},
        {"end.<p>", 3, false, true},
        {"end.", 3, false, false},
        {"Lit. The", 3, false, false},
        {"see Li. The", 6, false, false},  // the beginning of an abbreviation matches
        {"Stop. Go", 4, false, true},
        // The word before is looked for only as far back as the longest abbreviation.
        {std::string(5000, 'x') + "St. Go", 5002, false, true},
        {"ab.ab.ab. Go", 8, false, true},
        {"xab.St. Go", 6, false, true},
        {"why? Because", 3, false, true},
        {"no! Never", 2, false, true},
        {".x", 0, false, false},
        {"word", 1, false, false},
        {"caf\xE9. \xC9t\xE9", 4, false, true},  // É is a capital in Windows-1252
        {"\xCE\xBB\xCF\x8C\xCE\xB3\xCE\xBF\xCF\x82. \xCE\x9A\xCE\xB1\xE1\xBD\xB6", 10, true, true},
        {"\xE1\xBC\xB8. \xCE\xA7", 3, true, false},  // Ἰ. is an initial
        {"<br>", 0, false, true},
        {"</P>", 0, false, true},
        {"<b>", 0, false, true},
        {"<i>", 0, false, true},
        {"<h3>", 0, false, true},
        {"<hr/>", 0, false, true},
        {"<img src=x>", 0, false, true},
        {"<li>", 0, false, true},
        {"<div class=x>", 0, false, true},
        {"<pre>", 0, false, true},
        {"<span>", 0, false, false},
        {"<a href=x>", 0, false, false},
        {"<table>", 0, false, false},
        {"<head>", 0, false, false},
        {"<!-- c -->", 0, false, false},
        {"<>", 0, false, false},
    };
    for (const TCase& c : cases) {
        // The UTF-8 flag decides how the letters around the period are read. In the Greek case the
        // period is at 10 because the five letters before it take two bytes each.
        EXPECT_EQ(IsSentenceBreak(c.Text, c.At, c.Utf8), c.Break) << c.Text << " at " << c.At;
    }
}

TEST(WordScannerHelpers, EntityTable) {
    struct TCase {
        std::string Text;
        char32_t Code;
        std::size_t End;
    };
    // Names are matched with their case, so &AMP; is unknown. An unknown name gives 0 and passes
    // only the ampersand, which leaves the name to be read as text. A broken or zero number also
    // gives 0 but is passed whole. Surrogates, values above U+10FFFF and numbers too large to hold
    // become U+FFFD. The semicolon may be absent.
    const std::vector<TCase> cases = {
        {"&amp;x", U'&', 5},
        {"&eacute;", 0xE9, 8},
        {"&Alpha;", 0x391, 7},
        {"&alpha;", 0x3B1, 7},
        {"&apos;", 39, 6},
        {"&nbsp", 160, 5},
        {"&frac12;", 189, 8},
        {"&#233;", 0xE9, 6},
        {"&#xE9;", 0xE9, 6},
        {"&#XE9", 0xE9, 5},
        {"&#00065;", 65, 8},
        {"&#x1F600;", 0x1F600, 9},
        {"&#128512;", 0x1F600, 9},
        {"&#xD800;", kReplacementChar, 8},
        {"&#1114112;", kReplacementChar, 10},
        {"&#99999999999999999999;", kReplacementChar, 23},
        {"&#0;", 0, 4},
        {"&#;", 0, 3},
        {"&bogus;", 0, 1},
        {"&AMP;", 0, 1},
        {"&", 0, 1},
        {"&zwnj;&zwj;&lrm;&rlm;", 8204, 6},
    };
    for (const TCase& c : cases) {
        std::size_t pos = 0;
        EXPECT_EQ(DecodeHTMLEntity(c.Text, pos), c.Code) << c.Text;
        EXPECT_EQ(pos, c.End) << c.Text;
    }
}

TEST(WordScannerHelpers, SkipsAndReads) {
    struct TSkip {
        std::string Text;
        bool Apostrophes;
        bool Utf8;
        std::size_t End;
    };
    // An apostrophe inside a word is passed in either mode, one at the end only in apostrophe
    // mode. The same Greek bytes end after 4 in UTF-8, but after 1 in Windows-1252, where the
    // second byte is no letter.
    const std::vector<TSkip> skips = {
        {"don't ", false, false, 5},
        {"tis' ", false, false, 3},
        {"tis' ", true, false, 4},
        {"1,000,000x.", false, false, 10},
        {"1,00 ", false, false, 1},
        {"\xCE\xB1\xCE\xB2 ", false, true, 4},
        {"\xCE\xB1\xCE\xB2 ", false, false, 1},  // read as Windows-1252: Î then ±
        {"\xE9t\xE9!", false, false, 3},
    };
    for (const TSkip& s : skips) {
        std::size_t pos = 0;
        SkipWordChars(s.Text, pos, s.Apostrophes, s.Utf8);
        EXPECT_EQ(pos, s.End) << s.Text;
    }

    struct TStart {
        std::string Text;
        bool Utf8;
        std::size_t At;
    };
    // Entities are judged by the character they stand for: a no-break space and a direction mark
    // are skipped, 6 + 7 + 3 = 16 with the tag, while &eacute; starts a word. An apostrophe before
    // a letter is a stopping place too. An unclosed tag runs to the end of the text.
    const std::vector<TStart> starts = {
        {"&nbsp;&#8206;<b>x", false, 16},
        {"  &eacute;", false, 2},
        {"<p>'tis", false, 3},
        {"...", false, 3},
        {"<unclosed", false, 9},
        {"\xE2\x80\x9C\xCE\xB1", true, 3},
        {"\x93\xE9", false, 1},
    };
    for (const TStart& s : starts) {
        std::size_t pos = 0;
        SkipToWordStart(s.Text, pos, s.Utf8);
        EXPECT_EQ(pos, s.At) << s.Text;
    }

    struct TRead {
        std::string Text;
        std::string Word;
        std::size_t End;
    };
    // An entity that ends the word is consumed with it: "God&lt;b" ends at 7. The exception is one
    // that opens a Strong's tag, where the end stays at 3. A leading entity that is no letter
    // gives an empty word but still moves the position, so a caller makes progress.
    const std::vector<TRead> reads = {
        {"caf&eacute;s!", "cafe\xCC\x81s", 12},
        {"&nbsp;x", "", 6},
        {"God&lt;H430&gt;", "God", 3},  // a Strong's tag after a word stays for the scanner
        {"God&lt;b", "God", 7},
        {"&lt;H430&gt;", "", 4},
        {"ABC def", "ABC", 3},
        {"\xC3\x9C"
         "ber",
         "u\xCC\x88"
         "ber",
         5},
        {"1,000 men", "1,000", 5},
        {"it's' x", "it's'", 5},
        {"x&#128512;y", "x", 10},
        {"\xD7\xA2\xD6\xB7\xD7\x9C\xD6\xBE\xD7\xA4", "\xD7\xA2\xD6\xB7\xD7\x9C", 6},  // עַל־
    };
    for (const TRead& r : reads) {
        std::size_t pos = 0;
        // A leftover value shows that the function replaces the string, even when it reads no
        // word.
        std::string word = "old";
        ReadDecodedWord(r.Text, pos, word);
        EXPECT_EQ(word, r.Word) << r.Text;
        EXPECT_EQ(pos, r.End) << r.Text;
    }
}

// ---- Strong's tags and scripture references in book-like pages

struct TPageScan {
    std::string Words;
    std::string Tags;  // "tag@start:context"
    std::string Refs;  // "matched text=start-stop"
};

// Scans a whole page as the document compiler does: a reference found is rescanned to its end
// without reference and tag detection, and the scan goes on after it.
TPageScan ScanPage(std::string_view text, TWordScanOptions options, bool spotRefs, bool tags,
                   int32_t stopIndex = kNoStop) {
    TWordScanner scanner(options);
    TBibleRef ref;
    TStrongsRef tag;
    std::vector<std::string> words;
    std::vector<std::string> foundTags;
    std::vector<std::string> foundRefs;
    scanner.OnWord = [&](const std::string& w, int32_t i) {
        words.push_back(w + "/" + std::to_string(i));
    };
    scanner.RefOptions = rpoSkipDecimals | rpoLowerCaseBook;
    // The records are taken off and put back during the scan, so this runs once before the loop
    // and again after each reference.
    auto attach = [&] {
        scanner.BibleRef = spotRefs ? &ref : nullptr;
        scanner.StrongsRef = tags ? &tag : nullptr;
    };
    attach();
    std::size_t pos = 0;
    // The guard ends the loop if the scanner should stop making progress, so a defect fails the
    // test instead of hanging it.
    for (int guard = 0; pos < text.size() && guard < 10000; ++guard) {
        const std::size_t before = pos;
        scanner.ScanWords(text, pos, stopIndex);
        if (scanner.RefFound) {
            const std::string matched(text.substr(ref.MatchStart, ref.MatchLength));
            foundRefs.push_back(matched + "=" + VerseRefToText(ref.Start, 2, false) +
                                (ref.Stop != 0 ? "-" + VerseRefToText(ref.Stop, 2, false) : ""));
            // The words of a reference need numbers like any others: "John 3:16" gives John, 3 and
            // 16. They are read in a second scan with both records detached, otherwise the same
            // reference would be reported again.
            scanner.BibleRef = nullptr;
            scanner.StrongsRef = nullptr;
            // The end of the match is the limit, so this scan can't run on into text whose
            // references haven't been looked for.
            scanner.ScanWords(text, pos, stopIndex, ref.MatchEnd());
            attach();
        } else if (scanner.StrongsFound) {
            foundTags.push_back(tag.TagText + "@" + std::to_string(tag.Start) + ":" +
                                std::to_string(tag.VerseContext));
        } else if (pos == before) {
            // Without marker mode, a call that neither moves nor finds anything means the scan is
            // over.
            if (stopIndex != -1 || pos >= text.size()) break;
            ++pos;  // marker mode stopped at a "<" or a marker
        }
    }
    return {Join(words), Join(foundTags), Join(foundRefs)};
}

// Mixes what an 8-bit page can hold: anchors, tags written with entities, Windows-1252 letters and
// quotes, Greek entities, a reference list and a number with a comma. The position of each tag is
// looked up in this text, so the page can be edited without counting bytes, though the expected
// words would change.
const std::string k8BitPage =
    "<p><a name=\"fssm\" id=\"fs1\"></a><b>1</b> In the beginning&lt;H7225&gt; God&lt;H430&gt; "
    "created the heaven. <i>See</i> John 3:16, 18.</p>\r\n"
    "<p><a name=\"fssm\" id=\"fs2\"></a>Caf\xE9 &amp; na\xEFve \x93words\x94 don\x92t; "
    "logos (&lambda;&oacute;&gamma;&omicron;&sigmaf;) 1,000 men (Gen 1:1).</p>";

TEST(WordScannerPages, EightBitPage) {
    const TPageScan scan = ScanPage(k8BitPage, kPlain, true, true);
    EXPECT_EQ(scan.Words,
              "1/0 In/1 the/2 beginning/3 God/4 created/5 the/6 heaven/7 See/8 John/9 3/10 16/11 "
              "18/12 Caf\xE9/13 na\xEFve/14 words/15 don/16 t/17 logos/18 1,000/19 men/20 Gen/21 "
              "1/22 1/23");
    EXPECT_EQ(scan.Tags, "H7225@" + std::to_string(k8BitPage.find("&lt;H7225")) + ":0 H430@" +
                             std::to_string(k8BitPage.find("&lt;H430")) + ":0");
    // The bare "18" takes book and chapter from the reference before it. The tags above carry
    // context 0, because no reference had come before them.
    EXPECT_EQ(scan.Refs, "John 3:16=Jn 3:16 18=Jn 3:18 Gen 1:1=Ge 1:1");
}

TEST(WordScannerPages, SpottingNeverChangesTheWordNumbers) {
    // Word numbers must not depend on whether references are looked for, or a text would be
    // numbered differently from one scan to the next. Tag detection is held equal on both sides,
    // since it does change which words are reported.
    for (const TWordScanOptions options : {kPlain, kApostrophes, kUtf8, kTagWords}) {
        for (const bool tags : {false, true}) {
            EXPECT_EQ(ScanPage(k8BitPage, options, true, tags).Words,
                      ScanPage(k8BitPage, options, false, tags).Words);
        }
    }
}

TEST(WordScannerPages, TagWordsTakeTheNumberOfTheWordBefore) {
    // The three spellings of a tag: entities, parentheses and brackets.
    const std::string text = "In the beginning&lt;H7225&gt; God(H430) created[H1254] the heaven.";
    // With a record and option byte 0 a tag is reported as a word.
    EXPECT_EQ(ScanPage(text, kTagWords, false, true).Words,
              "In/0 the/1 beginning/2 <H7225>/2 God/3 <H430>/3 created/4 <H1254>/4 the/5 "
              "heaven/6");
    // Without a record they are passed over.
    EXPECT_EQ(ScanPage(text, kTagWords, false, false).Words,
              "In/0 the/1 beginning/2 God/3 created/4 the/5 heaven/6");
    // Without option byte 0 the tag's number is a word of its own.
    EXPECT_EQ(ScanPage(text, kPlain, false, false).Words,
              "In/0 the/1 beginning/2 H7225/3 God/4 H430/5 created/6 H1254/7 the/8 heaven/9");
    // A record attached without option byte 0: reported, but not as words.
    const TPageScan reported = ScanPage(text, kPlain, false, true);
    EXPECT_EQ(reported.Words, "In/0 the/1 beginning/2 God/3 created/4 the/5 heaven/6");
    // A position is that of the opening sign: 16 characters for "In the beginning", then 13 for
    // the first tag and 4 for " God" make 33.
    EXPECT_EQ(reported.Tags, "H7225@16:0 H430@33:0 H1254@47:0");
}

TEST(WordScannerPages, Utf8PageWithGreekAndHebrew) {
    const std::string page =
        "<p><a name=\"fssm\" id=\"fs1\"></a>"
        "\xE1\xBC\x98\xCE\xBD \xE1\xBC\x80\xCF\x81\xCF\x87\xE1\xBF\x87 \xE1\xBC\xA6\xCE\xBD "
        "\xE1\xBD\x81 \xCE\xBB\xCF\x8C\xCE\xB3\xCE\xBF\xCF\x82&lt;G3056&gt;, "
        "\xCE\xBA\xCE\xB1\xE1\xBD\xB6 \xCE\x98\xCE\x95\xCE\x9F\xCE\xA3.</p>\n"
        "<p><a name=\"fssm\" id=\"fs2\"></a>"
        "\xD7\x91\xD6\xB0\xD6\xBC\xD7\xA8\xD6\xB5\xD7\x90\xD7\xA9\xD7\x81\xD6\xB4\xD7\x99\xD7\xAA "
        "\xD7\x91\xD6\xB8\xD6\xBC\xD7\xA8\xD6\xB8\xD7\x90 "
        "\xD7\x90\xD6\xB1\xD7\x9C\xD6\xB9\xD7\x94\xD6\xB4\xD7\x99\xD7\x9D&lt;H430&gt; "
        "\xD7\xA2\xD6\xB7\xD7\x9C\xD6\xBE\xD7\xA4\xD6\xBC\xD6\xB0\xD7\xA0\xD6\xB5\xD7\x99\xD7\x83 "
        "John 1:1 and &alpha;&beta; caf&eacute;.</p>";
    // Tags as words and UTF-8 together. The maqaf splits the Hebrew pair into two words, and the
    // sof pasuq at the end of the verse is in neither.
    const TPageScan scan = ScanPage(page, MakeScanOptions(1, 0, 1, 0), true, true);
    EXPECT_EQ(scan.Words,
              Expected({"\xE1\xBC\x98\xCE\xBD",
                        "\xE1\xBC\x80\xCF\x81\xCF\x87\xE1\xBF\x87",
                        "\xE1\xBC\xA6\xCE\xBD",
                        "\xE1\xBD\x81",
                        "\xCE\xBB\xCF\x8C\xCE\xB3\xCE\xBF\xCF\x82",
                        "<G3056>",
                        "\xCE\xBA\xCE\xB1\xE1\xBD\xB6",
                        "\xCE\x98\xCE\x95\xCE\x9F\xCE\xA3",
                        "\xD7\x91\xD6\xB0\xD6\xBC\xD7\xA8\xD6\xB5\xD7\x90\xD7\xA9\xD7\x81\xD6\xB4"
                        "\xD7\x99\xD7\xAA",
                        "\xD7\x91\xD6\xB8\xD6\xBC\xD7\xA8\xD6\xB8\xD7\x90",
                        "\xD7\x90\xD6\xB1\xD7\x9C\xD6\xB9\xD7\x94\xD6\xB4\xD7\x99\xD7\x9D",
                        "<H430>",
                        "\xD7\xA2\xD6\xB7\xD7\x9C",
                        "\xD7\xA4\xD6\xBC\xD6\xB0\xD7\xA0\xD6\xB5\xD7\x99",
                        "John",
                        "1",
                        "1",
                        "and",
                        "\xCE\xB1\xCE\xB2",
                        "caf\xC3\xA9"}));
    EXPECT_EQ(scan.Tags, "G3056@" + std::to_string(page.find("&lt;G3056")) + ":0 H430@" +
                             std::to_string(page.find("&lt;H430")) + ":0");
    EXPECT_EQ(scan.Refs, "John 1:1=Jn 1:1");
    // The Greek words come out in their search form, byte for byte.
    EXPECT_NE(scan.Words.find("\xCE\xB8\xCE\xB5\xCE\xBF\xCF\x82/6"), std::string::npos);  // θεος
    EXPECT_NE(scan.Words.find("\xCE\xB1\xCC\x93\xCF\x81\xCF\x87\xCE\xB7\xCD\x82\xCD\x85/1"),
              std::string::npos);  // ἀρχῇ: α psili ρ χ η perispomeni ypogegrammeni
}

TEST(WordScannerPages, ReferenceListsAndGroups) {
    struct TCase {
        std::string Text;
        std::string Refs;
    };
    // A comma goes on in the same chapter and "4:2" after the semicolon in the same book. A book
    // name without a number is no reference, nor is a time of day without a book. A match may run
    // across a tag, which then is part of the matched text.
    const std::vector<TCase> cases = {
        {"Read John 3:16-18 today.", "John 3:16-18=Jn 3:16-Jn 3:18"},
        {"Read John 3:16, 18; 4:2 and more.", "John 3:16=Jn 3:16 18=Jn 3:18 4:2=Jn 4:2"},
        {"See 1 Cor. 13 now.", "1 Cor. 13=1Co 13"},
        {"John the Baptist came.", ""},
        {"At 5:30 p.m. we met.", ""},
        {"<b>Rom.</b> 8:28", "Rom.</b> 8:28=Ro 8:28"},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(ScanPage(c.Text, kPlain, true, false).Refs, c.Refs) << c.Text;
    }
}

// What a script, a style sheet or a text area holds is no text of the page.
TEST(WordScannerPages, RawTextElementsHoldNoWords) {
    // Names match in either case and a space may stand before the closing bracket. "scripts" is
    // another element, so its content is read. A script that isn't closed hides the rest of the
    // text.
    EXPECT_EQ(Words("<p>a <script type=x>var b = \"<p>\";</script> c <STYLE>d</STYLE > e "
                    "<textarea>f</textarea>g <scripts>h</scripts><script>never closed",
                    kPlain),
              "a/0 c/1 e/2 g/3 h/4");
    const std::string text = "x <script>John 3:16</SCRIPT> y";
    // The position must be at the "<" of such an element, and the result is just behind its
    // closing tag. Anywhere else, as at 0 below, the answer is kNoPos.
    EXPECT_EQ(RawTextElementEnd(text, 2), text.find(" y"));
    EXPECT_EQ(RawTextElementEnd(text, 0), kNoPos);
    EXPECT_EQ(RawTextElementEnd("<scriptx>", 0), kNoPos);
    // A zero byte ends the text before the closing tag: 7 characters for the opening tag and one
    // letter give 8. The explicit length of 17 keeps the bytes behind the zero byte in the string.
    EXPECT_EQ(RawTextElementEnd(std::string("<style>a\0</style>", 17), 0), 8u);
}

// A text in the same buffer as the last one is still a new text once the scanner is told so:
// its opening references are found.
TEST(WordScannerPages, ANewTextInTheSameBufferFindsItsOpeningReferences) {
    TWordScanner scanner(kPlain);
    TBibleRef ref;
    scanner.BibleRef = &ref;
    std::string text = "John 3:16 says it all";
    std::size_t pos = 0;
    scanner.ScanWords(text, pos, kNoStop);
    ASSERT_TRUE(scanner.RefFound);
    const char* buffer = text.data();
    // The new text is shorter, so the string can keep its buffer. The check after it makes sure of
    // this, because with another address the test would prove nothing.
    text.assign("Rom 8:28 too");
    ASSERT_EQ(text.data(), buffer);
    scanner.NewText();
    pos = 0;
    // The reference need not be reported by the first call, so scanning goes on until it is found
    // or the text ends.
    do {
        scanner.ScanWords(text, pos, kNoStop);
    } while (pos < text.size() && !scanner.RefFound);
    ASSERT_TRUE(scanner.RefFound);
    EXPECT_EQ(ref.Start, MakeVerseRef(45, 8, 28));
    EXPECT_EQ(ref.MatchStart, 0u);
}

TEST(WordScannerPages, TagsCarryTheVerseContextOfTheReference) {
    TWordScanner scanner(kPlain);
    TBibleRef ref;
    TStrongsRef tag;
    // The text itself names no verse, so the context of the tag can come only from this preset
    // value. The tag record gets it through the attached BibleRef.
    ref.SavedContext = MakeVerseRef(43, 1, 1);
    scanner.BibleRef = &ref;
    scanner.StrongsRef = &tag;
    const std::string text = "word (G3056) more";
    std::size_t pos = 0;
    scanner.ScanWords(text, pos, kNoStop);
    ASSERT_TRUE(scanner.StrongsFound);
    EXPECT_EQ(tag.TagText, "G3056");
    EXPECT_EQ(tag.VerseContext, MakeVerseRef(43, 1, 1));
    EXPECT_EQ(pos, text.find(" more"));
}

TEST(WordScannerPages, MarkedReferences) {
    struct TCase {
        std::string Text;
        bool Marked;
        std::string Match;
    };
    // The underscores count only as a pair around a reference; a missing end or a plain word
    // between them marks nothing. The match includes both pairs, and a period may stand before the
    // closing one.
    const std::vector<TCase> cases = {
        {"see __John 3:16__ now", true, "__John 3:16__"},
        {"see __John 3:16.__ now", true, "__John 3:16.__"},
        {"see __John 3:16 now", false, ""},
        {"see __word__ now", false, ""},
    };
    for (const TCase& c : cases) {
        TWordScanner scanner(kPlain);
        TBibleRef ref;
        scanner.BibleRef = &ref;
        std::size_t pos = 0;
        scanner.ScanWords(c.Text, pos, -1);
        EXPECT_EQ(scanner.MarkedRefFound, c.Marked) << c.Text;
        if (c.Marked) {
            EXPECT_EQ(c.Text.substr(ref.MatchStart, ref.MatchLength), c.Match);
            // A marked reference is already passed when the call returns, so the caller goes on
            // from pos without a second scan.
            EXPECT_EQ(pos, ref.MatchEnd()) << c.Text;
            EXPECT_EQ(ref.Start, MakeVerseRef(43, 3, 16));
        }
    }
}

TEST(WordScannerPages, ParenthesisGroupsKeepTheirContext) {
    TWordScanner scanner(kPlain);
    TBibleRef ref;
    scanner.BibleRef = &ref;
    // With this option an opening parenthesis adds an entry to Ranges and its closing one removes
    // it. The nested pair ends at zero entries; the unclosed one below leaves one.
    scanner.RefOptions = rpoKeepGroups;
    const std::string text = "(a (b) c)";
    std::size_t pos = 0;
    scanner.ScanWords(text, pos, kNoStop);
    EXPECT_TRUE(ref.Ranges.empty());  // every push was popped
    ref.Start = MakeVerseRef(43, 3, 16);
    pos = 0;
    scanner.ScanWords("(x", pos, kNoStop);
    EXPECT_EQ(ref.Ranges.size(), 1u);
}

// Damaged text: whatever the bytes, every call ends inside the text and a scan reaches its end.
TEST(WordScannerPages, ArbitraryBytesNeverLeaveTheText) {
    // Chosen to hit the branches of the scanner: signs of tags, entities, markers and groups, and
    // bytes that are good, cut-off or impossible UTF-8.
    const std::string alphabet = "&#;x<>/aA1'_@~()[]GHg.,:!? \n\xC3\xA9\xFF\xCE\x80J";
    const char* pieces[] = {"&lt;", "&gt;", "&amp;", "&#x", "John ", "3:16", "__", "(H4", "</a>"};
    // The seed is fixed and the generator's sequence is set by the standard, so a failing text
    // comes up again on the next run.
    std::mt19937 random(12345);
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        const int length = static_cast<int>(random() % 60);
        for (int i = 0; i < length; ++i) {
            // About one step in four adds a whole piece, since single random characters would
            // seldom form an entity, a reference or a tag.
            if (random() % 4 == 0) {
                text += pieces[random() % std::size(pieces)];
            } else {
                text += alphabet[random() % alphabet.size()];
            }
        }
        for (const TWordScanOptions options :
             {kPlain, kApostrophes, kUtf8, kTagWords, MakeScanOptions(1, 1, 1, 1)}) {
            for (const int32_t stop : {kNoStop, -1}) {
                TWordScanner scanner(options);
                TBibleRef ref;
                TStrongsRef tag;
                scanner.BibleRef = &ref;
                scanner.StrongsRef = &tag;
                // Random option bits are tried too, including combinations no other test uses.
                scanner.RefOptions = static_cast<uint16_t>(random());
                std::size_t pos = 0;
                // The longest text has 59 pieces of 5 bytes, 295 in all. Each round moves on by at
                // least one byte, so 1000 rounds are enough.
                for (int guard = 0; pos < text.size() && guard < 1000; ++guard) {
                    const std::size_t before = pos;
                    const std::size_t anchor = scanner.ScanWords(text, pos, stop);
                    ASSERT_LE(pos, text.size()) << text;
                    ASSERT_TRUE(anchor == kNoPos || anchor < text.size()) << text;
                    ASSERT_TRUE(scanner.SentenceStart == kNoPos ||
                                scanner.SentenceStart <= text.size());
                    // The match fields are looked at only after a find; otherwise they don't
                    // describe this text.
                    if (scanner.RefFound || scanner.MarkedRefFound) {
                        ASSERT_LE(ref.MatchEnd(), text.size()) << text;
                    }
                    // Marker mode may stop without moving, so the loop steps over that byte
                    // itself.
                    if (pos == before) ++pos;
                }
                // Shows that the loop ended at the end of the text and not because the guard ran
                // out.
                ASSERT_GE(pos, text.size()) << text;
            }
        }
    }
}

}  // namespace
}  // namespace orinthe
