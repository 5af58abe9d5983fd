/*
 * Finds scripture references in 8-bit plain or HTML text. A parse moves a window of previous,
 * current and next token over the text; each token goes to the word or the number handler, which
 * fill in book, chapter and verse, and a commit turns these into a range and writes it to the
 * caller's record. That record is also input: its last range supplies parts the text leaves out,
 * so repeated calls with one record can follow a list such as 3:16, 18. The name and word lookups
 * are binary searches and need their tables in byte order.
 */
#include "foundation/Scripture/BibleRefs.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>

#include "foundation/Containers/GlobalTypes.h"
#include "foundation/GlobalUtils.h"
#include "foundation/Scripture/BibleUtils.h"

namespace orinthe {

namespace {

// Must not return: GetTokenType ends in this call and has no value to give after it.
[[noreturn]] void AssertionFailed(const std::string& Message) {
    throw EInternalException(Message + " (BibleRefs)");
}

// Windows-1252 dashes; the text is 8-bit.
constexpr char kEnDash = '\x96';
constexpr char kEmDash = '\x97';
constexpr std::string_view kEnDashToken = "\x96";
constexpr std::string_view kEmDashToken = "\x97";
constexpr std::string_view kBlankToken = " ";

// GetTokenType chooses the kind by the first letter and looks up words of at most 8 characters, so
// a longer word or a new first letter needs a change there too.
constexpr std::array<std::string_view, 21> kTokenWords = {
    "and",     "ch",       "ch.", "chap", "chap.", "chaps", "chaps.",
    "chapter", "chapters", "chs", "chs.", "v",     "v.",    "verse",
    "verses",  "vs",       "vs.", "vss",  "vss.",  "vv",    "vv."};

// Compared with their case kept: "acts" is ambiguous, "Acts" is not.
constexpr std::array<std::string_view, 53> kAmbiguousWords = {
    "ACT",        "Act",     "BE",     "Be",    "Ephesian", "HE",     "He",           "Hebrew",
    "Is",         "Judge",   "Levi",   "MAN",   "Man",      "Number", "Philip",       "Philippi",
    "Philippian", "Prayer",  "REST",   "RV",    "Rest",     "Roman",  "SON",          "Son",
    "Song",       "THE",     "TO",     "The",   "act",      "acts",   "be",           "exodus",
    "genesis",    "he",      "is",     "job",   "judge",    "judges", "lamentations", "man",
    "number",     "numbers", "prayer", "prove", "proverbs", "psalm",  "psalms",       "rest",
    "revelation", "son",     "song",   "the",   "to"};

constexpr std::array<std::string_view, 5> kNonBookWords = {"is", "number", "re", "song", "to"};

// FindSortedString compares bytes, so capitals must stand before small letters; a misplaced word
// stops the build instead of being missed by the search.
static_assert(std::is_sorted(kTokenWords.begin(), kTokenWords.end()));
static_assert(std::is_sorted(kAmbiguousWords.begin(), kAmbiguousWords.end()));
static_assert(std::is_sorted(kNonBookWords.begin(), kNonBookWords.end()));

// These tests cover ASCII only, so the 8-bit dashes and accented letters count as neither letters
// nor digits, whatever the locale.
constexpr bool IsDigit(char C) {
    return C >= '0' && C <= '9';
}
constexpr bool IsDigit1To9(char C) {
    return C >= '1' && C <= '9';
}
constexpr bool IsUpper(char C) {
    return C >= 'A' && C <= 'Z';
}
constexpr bool IsLower(char C) {
    return C >= 'a' && C <= 'z';
}
constexpr bool IsLetter(char C) {
    return IsUpper(C) || IsLower(C);
}
constexpr bool IsDashChar(char C) {
    return C == '-' || C == kEnDash || C == kEmDash;
}

bool SameTextI(std::string_view A, std::string_view B) {
    return SameTextNoCase(A, B);
}

// The word without blanks and without one trailing ".".
std::string StripWord(std::string_view Word) {
    std::string Result;
    Result.reserve(Word.size());
    for (char C : Word)
        if (C != ' ') Result += C;
    if (!Result.empty() && Result.back() == '.') Result.pop_back();
    return Result;
}

// Computed once, at the first call. LookupBookName can store one character more than this in its
// 64-byte key, so no name in the table may be longer than 63.
std::size_t MaxAbbrevLength() {
    static const std::size_t Max = [] {
        std::size_t Longest = 0;
        for (const TBibleAbbrev& Entry : BibleAbbrevs())
            Longest = std::max(Longest, Entry.Name.size());
        return Longest;
    }();
    return Max;
}

// A whole decimal number of at most 9 digits, otherwise -1.
int32_t WholeNumber(std::string_view Text) {
    // Nine digits reach at most 999999999, which fits in 32 bits, so the loop needs no overflow
    // test.
    if (Text.empty() || Text.size() > 9) return -1;
    int32_t Value = 0;
    for (char C : Text) {
        if (!IsDigit(C)) return -1;
        Value = Value * 10 + (C - '0');
    }
    return Value;
}

// Meant for verse numbers, which are at most 255; 0 counts as one digit.
int32_t DigitCount(int32_t Value) {
    return Value >= 100 ? 3 : Value >= 10 ? 2 : 1;
}

// A token split at "." and ":" into at most three parts.
struct TNumberParts {
    std::array<std::string_view, 3> Part;
    int32_t Count = 0;
};

// "3:16" gives "3" and "16"; "3." gives "3" and an empty part. Whatever follows a third separator
// is dropped.
TNumberParts SplitNumbers(std::string_view Token) {
    TNumberParts Result;
    std::size_t From = 0;
    while (Result.Count < 3) {
        const std::size_t Sep = Token.find_first_of(".:", From);
        Result.Part[Result.Count++] =
            Token.substr(From, Sep == std::string_view::npos ? Sep : Sep - From);
        if (Sep == std::string_view::npos) break;
        From = Sep + 1;
    }
    return Result;
}

// Start and End are offsets in the parsed text. Text may instead point at one of the dash or blank
// constants, so its length can differ from End - Start.
struct TToken {
    std::string_view Text;
    std::size_t Start = 0;
    std::size_t End = 0;
    bool DotDigit = false;  // a "." followed by a digit 1-9 (3.16)
};

enum TRefPart { rpBook = 0, rpChapter = 1, rpVerse = 2 };

// The state of one call of ParseScriptureRef.
class TRefParser {
  public:
    TRefParser(std::string_view Text, std::size_t Pos, TBibleRef& Ref, TRefParseOptions Options)
        : FText(Text), FPos(std::min(Pos, Text.size())), FRef(Ref), FOptions(Options) {}

    bool Run();

  private:
    // A zero byte ends the text as its end does.
    char At(std::size_t I) const { return I < FText.size() ? FText[I] : '\0'; }
    // With several flags combined, one of them is enough.
    bool Option(TRefParseOptions Flag) const { return (FOptions & Flag) != 0; }
    bool IsWhite(char C) const { return C == ' ' || (!FBlankOnly && (C == '\r' || C == '\n')); }
    // The first test keeps the subtraction from wrapping, because callers pass offsets such as
    // FCur.End + 1 that can lie past the end.
    bool MatchesI(std::size_t I, std::string_view S) const {
        return I <= FText.size() && FText.size() - I >= S.size() &&
               SameTextI(FText.substr(I, S.size()), S);
    }
    bool AnyPartSet() const { return FBook != 0 || FChapter != 0 || FVerse != 0; }

    std::size_t SkipHTMLSpace(std::size_t P) const;
    bool LinkCarriesRef(std::string_view Token) const;
    void ReadNextToken(std::size_t From);
    bool ScanToken();
    bool BookOrWord(int32_t A);
    bool NumberToken(const TNumberParts& Parts, int32_t A);
    void SetRefPart(TRefPart Part, int32_t Value, std::string_view Text);
    void DropWeakBook();
    bool AddRangePart();
    void CommitRef();

    const std::string_view FText;
    const std::size_t FPos;
    TBibleRef& FRef;
    const TRefParseOptions FOptions;

    // The token window.
    std::string FPrevText;  // the previous token, or the words of a book name so far
    // The last token alone, needed because FPrevText may hold several joined words.
    std::string_view FPrevToken;
    std::size_t FPrevStart = 0;
    TToken FCur;
    TToken FNext;
    TTokenKind FPrevKind = tkBlank;
    TTokenKind FCurKind = tkBlank;
    // Counts the tokens handed to the handlers; it is 1 while the first is handled.
    int32_t FTokenCount = 0;

    // The reference being read.
    int32_t FBook = 0;
    int32_t FChapter = 0;
    int32_t FVerse = 0;
    // Stays set when a range word closes the start, so that the end joins the same match. While it
    // is clear, the next part begins a new match and empties the range.
    bool FPending = false;
    std::string FBookText;
    // Set in a strict parse when a word is only a too short beginning of a book name. FBook is not
    // set from it; further words must complete the name, or it is dropped.
    bool FWeakBook = false;

    TVerseRef FRangeStart = 0;
    TVerseRef FRangeStop = 0;
    bool FRangeWritten = false;  // the range so far is in the record
    // Result of the last AddRangePart; it lets a number after a comma or range word build on that
    // reference.
    bool FLastAccepted = false;
    // The latest accepted reference, at first taken from the caller's record; its book and chapter
    // fill in what a later number lacks.
    TVerseRef FContext = 0;
    std::size_t FMatchStart = 0;
    std::size_t FMatchEnd = 0;

    // The text begins with a comma, semicolon or "and" close behind the record's last match. A
    // book name ends this state.
    bool FContinuation = false;
    bool FInLink = false;
    bool FStrict = true;
    bool FBlankOnly = false;
    bool FFound = false;
};

// Blanks, tabs, line breaks and whole tags; stops at "&nbsp;" and steps over the "&" of any
// other entity.
std::size_t TRefParser::SkipHTMLSpace(std::size_t P) const {
    for (;;) {
        const char C = At(P);
        if (IsXmlSpace(C)) {
            ++P;
        } else if (C == '<') {
            while (At(P) != '\0' && At(P) != '>') ++P;
            // An unclosed tag runs to the end of the text, and that position is returned.
            if (At(P) == '\0') return P;
            ++P;
        } else if (C == '&' && !MatchesI(P, "&nbsp;")) {
            ++P;
        } else {
            return P;
        }
    }
}

// Whether the tag that ends just before the start carries this verse number, as in
// <a href="...John%3A16">16</a>.
bool TRefParser::LinkCarriesRef(std::string_view Token) const {
    // Run calls this only with a ">" just before the start, so FPos is at least 1.
    const std::size_t TagEnd = FPos - 1;
    std::size_t I = TagEnd;
    while (I > 0) {
        --I;
        if (FText[I] == '<') break;
        if (FText[I] == '>') return false;
    }
    // The loop also ends at offset 0 without a "<", and then there is no tag to examine.
    if (FText[I] != '<') return false;
    const std::string_view Tag = FText.substr(I, TagEnd - I);
    // The number has to follow an encoded colon directly: for 16, the five characters "%3A16" are
    // sought, with the hex letter in either case.
    const std::size_t Need = 3 + Token.size();
    for (std::size_t J = 0; J + Need <= Tag.size(); ++J)
        if (SameTextI(Tag.substr(J, 3), "%3a") && Tag.substr(J + 3, Token.size()) == Token)
            return true;
    return false;
}

// Puts the token at or after From into FNext: "John 3:16-18" yields "John", "3:16", "-" and "18".
// The end of the text, or a tag that may not sit inside a reference, yields an empty token, which
// ends the parse once it becomes the current one.
void TRefParser::ReadNextToken(std::size_t From) {
    std::size_t P = From;
    auto EndOfScan = [this](std::size_t At) { FNext = TToken{{}, At, At, false}; };
    for (;;) {
        const char C = At(P);
        if (C == '\0') return EndOfScan(P);
        if (IsWhite(C)) {
            ++P;
            continue;
        }
        if (C == '<') {
            // Bold, italic and closing link tags sit inside references; any other tag ends them.
            std::size_t Q = P + 1;
            const bool Closing = At(Q) == '/';
            if (Closing) ++Q;
            const char N0 = LowerCaseAscii(At(Q));
            bool Skip = false;
            if (N0 == 'b' || N0 == 'i')
                Skip = !(N0 == 'b' && LowerCaseAscii(At(Q + 1)) == 'r' && !IsLetter(At(Q + 2)) &&
                         !IsDigit(At(Q + 2)));
            else if (N0 == 'a')
                Skip = Closing && !IsLetter(At(Q + 1));
            if (!Skip) return EndOfScan(P);
            while (At(Q) != '\0' && At(Q) != '>') ++Q;
            if (At(Q) == '\0') return EndOfScan(Q);
            P = Q + 1;
            continue;
        }
        if (C == '&') {
            // An entity ends at a blank or ";"; a "<" belongs to the tag that follows.
            ++P;
            while (At(P) != '\0' && At(P) != ' ' && At(P) != ';' && At(P) != '<') ++P;
            // The entity has now acted as a blank: "John&nbsp;3:16" gives "John" and "3:16".
            if (At(P) == ' ' || At(P) == ';') ++P;
            continue;
        }
        break;
    }

    // A dash written as an entity is a token of its own, zero characters long.
    if (P >= 7) {
        const std::string_view Before = FText.substr(P - 7, 7);
        // The dash token ends where it starts, so the next call arrives at the same place with the
        // entity still behind it. The test of FCur makes that call read on instead of returning
        // the dash again.
        if (SameTextI(Before, "&mdash;") && FCur.Text != kEmDashToken) {
            FNext = TToken{kEmDashToken, P, P, false};
            return;
        }
        if (SameTextI(Before, "&ndash;") && FCur.Text != kEnDashToken) {
            FNext = TToken{kEnDashToken, P, P, false};
            return;
        }
    }

    const std::size_t Start = P;
    const char C = At(P);
    bool DotDigit = false;
    switch (C) {
        case '\n':
        case '\r':
        case '\'':
        case '(':
        case ')':
        case ',':
        case '-':
        case '/':
        case ':':
        case ';':
        case '[':
        case ']':
        case kEnDash:
        case kEmDash:
            ++P;
            break;
        default:
            ++P;
            for (;;) {
                const char D = At(P);
                if (D == '.') {
                    // "Gen." ends with its dot; "3.16" runs on.
                    if (IsLetter(At(P - 1))) {
                        ++P;
                        break;
                    }
                    if (IsDigit1To9(At(P + 1))) DotDigit = true;
                    ++P;
                } else if (IsDigit(D) || IsLetter(D) || D == ':') {
                    ++P;
                } else {
                    break;
                }
            }
            // A colon at the end is given back and becomes the next token, so "3:" reads as the
            // number 3.
            if (P - Start > 1 && At(P - 1) == ':') --P;
            break;
    }
    // Thousands groups: 1,000,000.
    while (At(P) == ',' && IsDigit(At(P + 1)) && IsDigit(At(P + 2)) && IsDigit(At(P + 3))) P += 4;
    FNext = TToken{FText.substr(Start, P - Start), Start, P, DotDigit};
}

// Moves the window one token on. It returns false once a reference has been found or the new
// current token is empty; the window has moved by then, and Run uses FCur to report where a failed
// parse stopped.
bool TRefParser::ScanToken() {
    FPrevStart = FCur.Start;
    FPrevToken = FCur.Text;
    FCur = FNext;
    // While a book name is being read, its words gather in the previous text.
    if ((FBook != 0 || FWeakBook) && FPrevText > " ")
        FPrevText.append(FPrevToken);
    else
        FPrevText.assign(FPrevToken);
    if (FCur.Text.empty() || FFound) return false;
    ReadNextToken(FCur.End);
    return true;
}

// Feeds the tokens to BookOrWord and NumberToken until one of them returns false, a reference is
// found or the text ends. On failure the record's Start and Stop keep their values unless a
// book-85 reference was recorded.
bool TRefParser::Run() {
    FStrict = !Option(rpoLenient);
    FBlankOnly = Option(rpoSingleLine);
    // The end of the last range is preferred as context: after John 3:16-4:2, a following ", 5"
    // means 4:5.
    FContext = VerseRefChapter(FRef.Stop) != 0 ? FRef.Stop : FRef.Start;

    const char First = At(FPos);
    if ((First == ',' || First == ';' || MatchesI(FPos, "and ")) && FRef.HasMatchIn(FText) &&
        FRef.MatchLength > 0 && VerseRefChapter(FRef.Start) != 0) {
        // The start may lie up to three characters behind the blanks and tags that follow the last
        // match. The first comparison keeps the unsigned difference from wrapping.
        const std::size_t After = std::min(SkipHTMLSpace(FRef.MatchEnd()), FText.size());
        FContinuation = FPos <= After || FPos - After <= 3;
    }

    // Primes the window with a blank of no length, so the first real token has a tkBlank before
    // it. A lenient parse depends on this to read a leading bare number as a verse.
    FCur = TToken{{}, FPos, FPos, false};
    FNext = TToken{kBlankToken, FPos, FPos, false};
    ScanToken();
    // A bare number right behind a tag may be the text of a verse link. It then counts as a verse
    // if the context has one.
    if (FPos > 0 && FText[FPos - 1] == '>' && !FNext.Text.empty() &&
        std::all_of(FNext.Text.begin(), FNext.Text.end(),
                    [](char C) { return IsDigit(C) || C == ' '; }))
        FInLink = LinkCarriesRef(FNext.Text);
    FCurKind = tkBlank;

    while (ScanToken()) {
        ++FTokenCount;
        if (FCur.Text.empty()) AssertionFailed("Assertion failure");
        const TNumberParts Parts = SplitNumbers(FCur.Text);
        const int32_t A = TokenNumber(Parts.Part[0]);
        FPrevKind = FCurKind;
        FCurKind = GetTokenType(FCur.Text, FOptions, FContinuation, FContext);
        // Words, punctuation and numbers that TokenNumber rejects give less than 1 and go to
        // BookOrWord. From 1 to 4 the next token decides; but once a book is read, as in "John 1
        // Peter", the 1 is a chapter unless a dot precedes it.
        bool BookCase = A < 1;
        if (!BookCase && A <= 4 &&
            (FBook == 0 || (!FPrevText.empty() && FPrevText.back() == '.'))) {
            // A numeral before a book name: "1 Cor".
            int32_t Book = 0;
            BookCase = LookupBookName(std::string(FCur.Text).append(FNext.Text), Book, false);
        }
        if (!(BookCase ? BookOrWord(A) : NumberToken(Parts, A))) break;
    }
    // Commits what was pending when the loop ended. After a find this leaves the record alone,
    // since CommitRef writes only while FFound is false.
    CommitRef();
    if (!FFound) {
        // A length of 0 marks the failure, and MatchStart says where the parse stopped: before a
        // capitalised token, which may begin a book name, and otherwise behind the token.
        FRef.MatchLength = 0;
        const bool Capital = !FCur.Text.empty() && IsUpper(FCur.Text[0]);
        FRef.MatchStart = Capital || Option(rpoFirstTwoTokens) ? FCur.Start : FCur.End;
    }
    FRef.MatchText = FText.data();
    return FFound;
}

// A word token, or a numeral that begins a book name. False ends the parse.
bool TRefParser::BookOrWord(int32_t A) {
    if (A > 0 && VerseRefChapter(FRangeStart) != 0 && FPrevKind == tkRange) {
        // A new book after a range word ends the reference at its start (John 3:16-1 John 2:3).
        FBook = VerseRefBook(FRangeStart);
        FChapter = VerseRefChapter(FRangeStart);
        FVerse = VerseRefVerse(FRangeStart);
        // With the start's parts pending again, the commit in Run records John 3:16, and the match
        // ends before the dash.
        FPending = true;
        return false;
    }

    const std::string_view Token = FCur.Text;
    const char C0 = Token[0];
    if (C0 == '(' || C0 == ')' || (C0 >= '1' && C0 <= '4') || IsLetter(C0)) {
        int32_t Book = 0;
        // An ordinal before the name: "II Kings", "First John", "1 Cor".
        std::string Name = OrdinalValue(FPrevText).append(Token);
        bool Found = LookupBookName(Name, Book, false);
        // OrdinalValue gives "0" for a digit, so the "1Cor" of "1 Cor" is looked up here and not
        // above.
        if (!Found && FPrevText.size() == 1 &&
            ((FPrevText[0] >= '1' && FPrevText[0] <= '4') || FPrevText[0] == 'I')) {
            Name = FPrevText + std::string(Token);
            Found = LookupBookName(Name, Book, false);
        }
        if (Found) {
            FChapter = 0;
            SetRefPart(rpBook, Book, Name);
            // Has to follow SetRefPart, which may put the match start at the name itself; the
            // ordinal belongs to the match.
            FMatchStart = FPrevStart;
            return true;
        }

        // A name of several words: "Song of Solomon".
        if (!FPrevText.empty() &&
            (IsUpper(FPrevText[0]) || (IsLower(FPrevText[0]) && Option(rpoLenient)))) {
            Name = FPrevText + std::string(Token);
            if (LookupBookName(Name, Book, true)) {
                // A positive number means the joined words are long enough to name the book. A
                // negative one is only a beginning: after "Songof" the next word makes
                // "SongofSolomon", because ScanToken keeps appending to FPrevText.
                if (Book > 0) {
                    FBook = Book;
                    FWeakBook = false;
                    FBookText = Name;
                }
                FMatchEnd = FCur.End;
                return true;
            }
        }

        // A Roman numeral just before the start of the parse.
        if (FTokenCount == 1) {
            // A parse that starts at "Kings" in "II Kings" looks back for the numeral, so the
            // match can begin before the position the caller gave.
            std::size_t Q = FPos;
            while (Q > 0 && IsXmlSpace(FText[Q - 1])) --Q;
            const std::size_t NumeralEnd = Q;
            while (Q > 0 && (FText[Q - 1] == 'I' || FText[Q - 1] == 'V')) --Q;
            if (NumeralEnd > Q) {
                Name = OrdinalValue(FText.substr(Q, NumeralEnd - Q)).append(Token);
                if (LookupBookName(Name, Book, false)) {
                    SetRefPart(rpBook, Book, Name);
                    FMatchStart = Q;
                    return true;
                }
            }
        }

        if (LookupBookName(Token, Book, true)) {
            const int32_t Number = std::abs(Book);
            // In a strict parse a small-letter word is not taken as a book, unless
            // rpoLowerCaseBook allows it or it names the non-biblical book.
            bool IsBook = (C0 >= '1' && C0 <= '4') || IsUpper(C0) ||
                          Option(rpoLenient | rpoLowerCaseBook) || Number == kNonBiblicalBook;
            if (IsBook) {
                // The name is used as an ordinary word in "John the Baptist" or "the Exodus".
                // Adding 1 to the end steps over the blank after the word.
                const bool Baptist = Number == 43 && (MatchesI(FCur.End + 1, "the Baptist") ||
                                                      MatchesI(FCur.End + 1, "the Baptiser"));
                const bool Event = FCur.Start >= 4 && (MatchesI(FCur.Start - 4, "the Exodus") ||
                                                       MatchesI(FCur.Start - 4, "the Hebrews"));
                const bool Psalm151 =
                    Number == 19 && Option(rpoNeedBook) && MatchesI(FCur.End + 1, "151");
                IsBook = !Baptist && !Event && !Psalm151;
            }
            if (IsBook) {
                SetRefPart(rpBook, Book, Token);
                // Lets ScanToken start gathering with this word. Otherwise "see Song" would become
                // "seeSong", and the words that follow could not complete the name.
                FPrevText.clear();
                return true;
            }
        }
    }

    // Only a range without a start is opened here. In "John 3:16-18-20" the second dash falls
    // through, and the reference ends at 18.
    if (VerseRefBook(FRangeStart) == 0) {
        if (FCurKind == tkRange &&
            (IsDigit1To9(FNext.Text.empty() ? '\0' : FNext.Text[0]) || Option(rpoOpenRanges))) {
            AddRangePart();
            return true;
        }
        // A comma between consecutive verses makes a range: 3:16,17.
        if (Token == "," && FVerse != 0 && WholeNumber(FNext.Text) == FVerse + 1 &&
            !IsDashChar(At(FNext.End))) {
            // Reached only when no dash follows the second number: "3:16,17-19" yields 3:16 alone
            // and leaves the rest to the next parse.
            AddRangePart();
            return true;
        }
    }

    // In a strict parse a word after a number stops the reading, and Run commits what is pending.
    // The same holds for an unfinished book name. Other tokens only commit, and reading goes on if
    // that finds nothing.
    if ((A == 0 && FPrevKind == tkNumber && FStrict && Token != ",") ||
        (Option(rpoFirstTwoTokens) && (FTokenCount > 2 || Token == "(")) || FWeakBook)
        return false;
    CommitRef();
    return true;
}

// A token that begins with a number. False ends the parse.
bool TRefParser::NumberToken(const TNumberParts& Parts, int32_t A) {
    const int32_t B = Parts.Count > 1 ? TokenNumber(Parts.Part[1]) : 0;
    // Three numbers, as in 1:2:3, make no reference; the token is passed over and the pending
    // parts stay.
    if (Parts.Count > 2 && TokenNumber(Parts.Part[2]) > 0) return true;

    if (B >= 1) {
        // Chapter and verse: 3:16 or 3.16.
        if (!IsDigit1To9(FCur.Text[0])) return true;
        // "3:16 pm" and "3:16 a.m." are times. At gives a zero byte past the end, so these
        // look-aheads need no bounds test.
        const char AP = At(FCur.End + 1), M = At(FCur.End + 2);
        const bool ClockTime = !FCur.DotDigit && At(FCur.End) == ' ' &&
                               (AP == 'A' || AP == 'a' || AP == 'P' || AP == 'p') &&
                               (M == '.' || M == 'M' || M == 'm');
        if (ClockTime) return true;
        // "3.16" without a book is taken as a decimal; "John 3.16" is still read.
        if (Option(rpoSkipDecimals) && FBook == 0 && FCur.DotDigit) return true;
        if (FBook == 0) FBook = VerseRefBook(FContext);
        SetRefPart(rpChapter, A, {});
        // SetRefPart clears FPending when it refuses the chapter, for want of a book or for a
        // value above 255; the verse must not be stored alone then.
        if (FPending) SetRefPart(rpVerse, B, {});
        return true;
    }

    // The last reference decides what a bare number means: in "John 3:16-18" the context has a
    // verse, so 18 is a verse, while in "John 3-5" it has none, so 5 is a chapter.
    const bool ContextVerse = VerseRefVerse(FContext) != 0;
    if ((Option(rpoLenient) && (FPrevKind == tkBlank || FPrevKind == tkVerseWord)) ||
        FPrevKind == tkVerseWord ||
        (ContextVerse && ((FLastAccepted && (FPrevKind == tkComma || FPrevKind == tkRange)) ||
                          (FContinuation && At(FPos) == ',') || FInLink))) {
        if (FBook == 0) FBook = VerseRefBook(FContext);
        if (FChapter == 0) FChapter = VerseRefChapter(FContext);
        SetRefPart(rpVerse, A, {});
        // The match takes in a word such as "v." before the number, but not a joining "and".
        if (FPrevKind == tkVerseWord && !SameTextI(FPrevToken, "and")) FMatchStart = FPrevStart;
        return true;
    }

    if (FPrevKind == tkChapterWord || (FLastAccepted && FPrevKind == tkRange) ||
        (FBook == 0 && FContinuation && (At(FPos) == ',' || At(FPos) == ';'))) {
        SetRefPart(rpBook, VerseRefBook(FContext), {});
        SetRefPart(rpChapter, A, {});
        if (FPrevKind == tkChapterWord && !SameTextI(FPrevToken, "and")) FMatchStart = FPrevStart;
        return true;
    }

    // Books of one chapter take the number as a verse: Jude 5 is Jude 1:5.
    if (FBook >= 1 && FBook <= kBibleBookCount && ChapterCount(FBook) == 1) {
        SetRefPart(rpChapter, 1, {});
        SetRefPart(rpVerse, A, {});
        return true;
    }

    // A bare number with neither a book nor a usable context ends the parse.
    if (FBook == 0) return false;
    SetRefPart(rpChapter, A, {});
    return true;
}

void TRefParser::SetRefPart(TRefPart Part, int32_t Value, std::string_view Text) {
    // Chapter and verse have one byte each in a TVerseRef. A larger number is not stored: it
    // commits the reference if a verse has been read and otherwise cancels the pending parts.
    if (Value > 255) {
        if (FVerse != 0)
            CommitRef();
        else
            FPending = false;
        return;
    }
    switch (Part) {
        case rpBook:
            // Three blanks after the name: a column of a table, not a reference.
            if (At(FCur.End) == ' ' && At(FCur.End + 1) == ' ' && At(FCur.End + 2) == ' ') return;
            // Another too short name leaves the weak book in place; a full name replaces it.
            if (Value > 0) DropWeakBook();
            if (AnyPartSet()) CommitRef();
            if (Value < 0 && FStrict) {
                FWeakBook = true;
            } else {
                FBook = std::abs(Value);
                FBookText.assign(Text);
            }
            FContinuation = false;
            break;
        case rpChapter:
            DropWeakBook();
            if (FChapter != 0 || FVerse != 0) CommitRef();
            // A strict parse refuses a chapter without a book, and callers see this from the
            // cleared FPending.
            if (FBook == 0 && FStrict) {
                FPending = false;
                return;
            }
            FChapter = Value;
            break;
        case rpVerse:
            DropWeakBook();
            if (FVerse != 0)
                CommitRef();
            else
                FVerse = Value;
            break;
        default:
            AssertionFailed("Need to add case for new TRefPart #" + std::to_string(Part));
    }
    // Stands behind the switch because a commit made there still needs the old range and match
    // start, and clears FPending itself.
    if (!FPending) {
        FMatchStart = FCur.Start;
        FRangeStart = 0;
        FRangeStop = 0;
    }
    FMatchEnd = FCur.End;
    FPending = true;
}

// Clearing FPending as well makes the next part start a new match, so the abandoned word is not
// included in it.
void TRefParser::DropWeakBook() {
    if (FStrict && FWeakBook) {
        FWeakBook = false;
        FPending = false;
    }
}

// Turns the pending parts into the range start or stop; true when they make a reference.
bool TRefParser::AddRangePart() {
    if (!FPending || !AnyPartSet()) {
        FBook = FChapter = FVerse = 0;
        FLastAccepted = false;
        return false;
    }
    // A small-letter word such as "is" or "to" loses its book here; the context may supply one, or
    // the parts are rejected.
    if (IsNonBookWord(FBookText)) FBook = 0;

    // With rpoNeedBook a name alone is enough if it is unambiguous: "Acts" passes, "acts" needs a
    // chapter. Otherwise a strict parse rejects a book alone and a chapter alone.
    bool Accepted;
    if (Option(rpoNeedBook)) {
        Accepted = FBook != 0 && (FChapter != 0 || !IsAmbiguousWord(FBookText));
    } else if (FStrict && ((FChapter == 0 && FVerse == 0) || (FBook == 0 && FVerse == 0))) {
        Accepted = false;
    } else {
        // A book named in the text makes the context's chapter and verse meaningless. They are
        // cleared, so a missing chapter becomes 0 and not that of the earlier reference.
        if (FBook == 0)
            FBook = VerseRefBook(FContext);
        else
            FContext &= 0xFFFF0000;
        if (FChapter == 0 || (!FBookText.empty() && IsLower(FBookText[0]))) {
            // With rpoStrictAmbiguous "Job 3" passes, but "job 3" and a bare "Job" typed in small
            // letters lose their book and are rejected.
            if (Option(rpoStrictAmbiguous) && IsAmbiguousWord(FBookText)) FBook = 0;
            if (FChapter == 0) FChapter = VerseRefChapter(FContext);
        }
        Accepted = FBook != 0;
    }

    if (Accepted) {
        FContext = MakeVerseRef(FBook, FChapter, FVerse);
        TVerseRef Ref = FContext;
        // Psalm 151 is stored as chapter 1 of book 81. FContext keeps 19 and 151, so later numbers
        // are still read against the psalm.
        if (FBook == 19 && FChapter == 151) Ref = MakeVerseRef(81, 1, FVerse);
        // A start without a chapter opens no range unless rpoOpenRanges is given; the next
        // reference then takes its place.
        if (VerseRefBook(FRangeStart) == 0 ||
            (VerseRefChapter(FRangeStart) == 0 && !Option(rpoOpenRanges))) {
            FRangeStart = Ref;
            FRangeWritten = false;
        } else {
            // An abbreviated end verse takes the higher digits of the start verse:
            // Ps 119:105-7 ends at 107, John 3:16-8 at 18.
            const int32_t StartVerse = VerseRefVerse(FRangeStart);
            int32_t EndVerse = VerseRefVerse(Ref);
            // Two digits work alike: 105-12 ends at 112. The last digit of the start must be below
            // the end, so 16-4 stays 4 and is dropped below. The limit of 176 keeps the sum within
            // one byte.
            if (VerseRefBook(FRangeStart) == VerseRefBook(Ref) &&
                VerseRefChapter(FRangeStart) == VerseRefChapter(Ref) && StartVerse <= 176 &&
                DigitCount(EndVerse) < DigitCount(StartVerse) && StartVerse % 10 < EndVerse) {
                EndVerse +=
                    DigitCount(EndVerse) == 1 ? 10 * (StartVerse / 10) : 100 * (StartVerse / 100);
                Ref = (Ref & 0xFFFFFF00) | static_cast<TVerseRef>(EndVerse);
            }
            // An end before the start, or in a work that is never reported, is dropped: the
            // reference is its start alone.
            if (CompareVerses(Ref, FRangeStart) >= 0 && VerseRefBook(Ref) < kNonBiblicalBook) {
                FRangeStop = Ref;
                FRangeWritten = false;
            }
        }
    }
    FLastAccepted = Accepted;
    // FPending and FBookText are left alone here, as the end of a range may follow; CommitRef
    // clears them.
    FBook = FChapter = FVerse = 0;
    return Accepted;
}

// Closes the reference being read and writes it to the record, but only while nothing has been
// found. Afterwards no parts are pending, whether they were accepted or not.
void TRefParser::CommitRef() {
    DropWeakBook();
    const bool Accepted = AddRangePart();
    // A range whose end could not be read leaves its start standing alone.
    if ((Accepted || (VerseRefBook(FRangeStart) != 0 && !FRangeWritten)) && !FFound) {
        // A book-85 reference is recorded but does not end the parse.
        FFound = VerseRefBook(FRangeStart) < kNonBiblicalBook;
        std::size_t End = FMatchEnd;
        // The full stop of a sentence is read as part of a token such as "16." and is left out of
        // the match.
        if (End > FMatchStart && (At(End - 1) == '.' || At(End - 1) == ':')) --End;
        FRef.MatchStart = FMatchStart;
        FRef.MatchLength = static_cast<int32_t>(End - FMatchStart);
        FRef.Start = FRangeStart;
        FRef.Stop = FRangeStop;
        // Keeps a later commit without an accepted part from writing the same range again.
        FRangeWritten = true;
    }
    FPending = false;
    FBook = FChapter = FVerse = 0;
    FBookText.clear();
}

}  // namespace

// Only Ref carries state from one call to the next. To follow a list, pass the same record again
// with Pos behind its match.
bool ParseScriptureRef(std::string_view Text, std::size_t Pos, TBibleRef& Ref,
                       TRefParseOptions Options) {
    return TRefParser(Text, Pos, Ref, Options).Run();
}

TVerseRef ParseVerseRef(std::string_view Text) {
    return ParseVerseRefIn(Text, 0);
}

// With John 3:1 as context, "16" gives John 3:16. Of a range only the start is returned, and 0
// means that nothing was found.
TVerseRef ParseVerseRefIn(std::string_view Text, TVerseRef Context) {
    TBibleRef Ref;
    Ref.Start = Context;
    return ParseScriptureRef(Text, 0, Ref, rpoLenient) ? Ref.Start : 0;
}

// With VerseRequired the search goes on to the first reference that has a verse. If none has one,
// the last reference found remains the result.
bool FindRefRange(std::string_view Text, TVerseRef Context, bool VerseRequired,
                  TVerseRange& Range) {
    Range = {};
    TBibleRef Ref;
    Ref.Start = Context;
    const TRefParseOptions Options =
        rpoLenient | rpoOpenRanges | rpoChapterWords | (VerseRequired ? rpoStrictAmbiguous : 0);
    std::size_t Pos = 0;
    while (ParseScriptureRef(Text, Pos, Ref, Options)) {
        Range = TVerseRange{Ref.Start, Ref.Stop};
        if (!VerseRequired || VerseRefVerse(Ref.Start) != 0 || VerseRefVerse(Ref.Stop) != 0) break;
        // A match that ends no later than the search began would be found again without end.
        if (Ref.MatchEnd() <= Pos) break;
        Pos = Ref.MatchEnd();
    }
    return Range.Start != 0;
}

void PushRange(TBibleRef& Ref) {
    Ref.Ranges.push_back(TVerseRange{Ref.Start, Ref.Stop});
    // Start now becomes the context of the next parse: the saved start if it has a book, then the
    // saved context, then the end of the range just stored.
    if (VerseRefBook(Ref.SavedStart) != 0)
        Ref.Start = Ref.SavedStart;
    else if (VerseRefBook(Ref.SavedContext) != 0)
        Ref.Start = Ref.SavedContext;
    else if (VerseRefBook(Ref.Stop) != 0)
        Ref.Start = Ref.Stop;
    // Run prefers a Stop with a chapter to Start as its context, so it must be emptied for the
    // choice above to count.
    Ref.Stop = 0;
}

// Takes back the range stored last. An empty list leaves the record unchanged. With SaveContext
// the start is also kept for a later PushRange to return to.
bool PopRange(TBibleRef& Ref, bool SaveContext) {
    if (Ref.Ranges.empty()) return false;
    Ref.Start = Ref.Ranges.back().Start;
    Ref.Stop = Ref.Ranges.back().Stop;
    Ref.Ranges.pop_back();
    if (SaveContext) Ref.SavedContext = Ref.Start;
    return true;
}

// After an equal string the search goes on to the left, so Index is the first match, or the place
// where Key would be inserted: "job" among the five non-book words gives 1.
bool FindSortedString(std::span<const std::string_view> Strings, std::string_view Key,
                      int32_t& Index) {
    int32_t Lo = 0;
    int32_t Hi = static_cast<int32_t>(Strings.size()) - 1;
    bool Found = false;
    while (Lo <= Hi) {
        const int32_t Mid = (Lo + Hi) / 2;
        const int R = Strings[Mid].compare(Key);
        if (R < 0) {
            Lo = Mid + 1;
        } else {
            Hi = Mid - 1;
            if (R == 0) Found = true;
        }
    }
    Index = Lo;
    return Found;
}

// Ignores blanks, case and one final dot. A whole-name search accepts shortened names down to the
// entry's minimum length; a strict one accepts any beginning and reports a too short one as a
// negative number.
bool LookupBookName(std::string_view Text, int32_t& Book, bool Strict) {
    Book = 0;
    // No name is longer than the table's longest; stop collecting well before that.
    const std::size_t Max = MaxAbbrevLength();
    std::array<char, 64> Key{};
    std::size_t L = 0;
    for (char C : Text) {
        if (C == ' ') continue;
        if (L > Max) return false;
        Key[L++] = LowerCaseAscii(C);
    }
    if (L > 0 && Key[L - 1] == '.') --L;
    // One character is never enough to name a book.
    if (L < 2 || L > Max) return false;
    const std::string_view Name(Key.data(), L);

    // One search mixes prefix and whole-name comparisons, as the table's minimum lengths ask.
    const std::span<const TBibleAbbrev> Table = BibleAbbrevs();
    int32_t Lo = 0;
    int32_t Hi = static_cast<int32_t>(Table.size()) - 1;
    bool Found = false;
    while (Lo <= Hi) {
        const int32_t Mid = (Lo + Hi) >> 1;
        const TBibleAbbrev& Entry = Table[Mid];
        const bool Prefix = Strict || (Entry.MinLength != 0 && L >= Entry.MinLength);
        const int R = (Prefix ? Entry.Name.substr(0, L) : Entry.Name).compare(Name);
        if (R < 0) {
            Lo = Mid + 1;
        } else {
            Hi = Mid - 1;
            if (R == 0) Found = true;
        }
    }
    if (!Found) return false;
    // Found means that at least one entry compared equal, so Lo is a valid index here.
    const TBibleAbbrev& Entry = Table[Lo];
    Book = Entry.Book;
    // With a minimum length of 3, two letters give -Book and three give Book. A minimum of 0 asks
    // for the whole name.
    if (Strict && (L < Entry.MinLength || (Entry.MinLength == 0 && L < Entry.Name.size())))
        Book = -Book;
    return true;
}

bool IsAmbiguousWord(std::string_view Word) {
    int32_t Index = 0;
    return FindSortedString(kAmbiguousWords, StripWord(Word), Index);
}

bool IsNonBookWord(std::string_view Word) {
    int32_t Index = 0;
    return FindSortedString(kNonBookWords, StripWord(Word), Index);
}

std::string OrdinalValue(std::string_view Word) {
    if (!Word.empty() && Word.find_first_not_of("IV") == std::string_view::npos) {
        int64_t N = 0;
        for (char C : Word) N = C == 'I' ? N + 1 : 5 - N;
        return std::to_string(N);
    }
    static constexpr std::array<std::string_view, 4> kWords = {"First", "Second", "Third",
                                                               "Fourth"};
    for (std::size_t I = 0; I < kWords.size(); ++I)
        if (Word == kWords[I]) return std::to_string(I + 1);
    // Stands for "no ordinal"; BookOrWord puts the result in front of the name before looking it
    // up.
    return "0";
}

int32_t TokenNumber(std::string_view Token) {
    // One final dot, then a small letter, then an "f" are removed, so "16a", "16f." and "16ff" all
    // give 16. A leading zero gives 0.
    if (Token.empty() || !IsDigit1To9(Token[0])) return 0;
    if (Token.back() == '.') Token.remove_suffix(1);
    if (!Token.empty() && IsLower(Token.back())) Token.remove_suffix(1);
    if (!Token.empty() && Token.back() == 'f') Token.remove_suffix(1);
    int64_t Value = 0;
    for (char C : Token) {
        // The comma in a group such as 1,000 ends here too, so such a token does not count as a
        // number.
        if (!IsDigit(C)) return 0;
        Value = Value * 10 + (C - '0');
        if (Value > std::numeric_limits<int32_t>::max()) return 0;
    }
    return static_cast<int32_t>(Value);
}

TTokenKind GetTokenType(std::string_view Token, TRefParseOptions Options, bool Continuing,
                        TVerseRef Context) {
    if (Token.empty()) return tkWord;
    const char C0 = Token[0];
    if (C0 == ' ') return tkBlank;
    if (C0 == ',') return tkComma;
    if (Token == "-" || Token == kEnDashToken || Token == kEmDashToken ||
        SameTextI(Token, "through") || SameTextI(Token, "thru"))
        return tkRange;
    if (IsDigit(C0)) return tkNumber;
    // Longer tokens cannot be in the list and would overrun the 8-byte buffer.
    if (Token.size() > 8) return tkWord;
    std::array<char, 8> Lower{};
    std::transform(Token.begin(), Token.end(), Lower.begin(), LowerCaseAscii);
    int32_t Index = 0;
    if (!FindSortedString(kTokenWords, std::string_view(Lower.data(), Token.size()), Index))
        return tkWord;
    switch (Lower[0]) {
        case 'a':
            // "and" joins only behind an earlier match: after John 3:16, "and 18" makes 18 a
            // verse; after John 3, "and 5" makes 5 a chapter.
            if (!Continuing) return tkWord;
            return VerseRefVerse(Context) != 0 ? tkVerseWord : tkChapterWord;
        case 'c':
            return (Options & rpoChapterWords) != 0 ? tkChapterWord : tkWord;
        case 'v':
            return tkVerseWord;
        default:
            // Reached when a word with another first letter is added to kTokenWords without a case
            // here.
            AssertionFailed("GetTokenType: case statement not up to date");
    }
}

}  // namespace orinthe
