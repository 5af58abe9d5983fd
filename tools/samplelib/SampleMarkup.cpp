/*
 * Turns the tagged text of modules into the HTML of the sample books, and references into links.
 * NextToken cuts a fragment into text and tags; each converter walks the tokens once and writes
 * through THtml, which collapses white space and keeps the elements balanced. Tags a converter
 * does not know are dropped and their text is kept. Topics go another way: their lines are first
 * gathered into a tree and then written as nested lists. Only the Bible converter carries state
 * from one call to the next, so its verses must come in reading order.
 */
#include "samplelib/SampleMarkup.h"

#include <array>
#include <cctype>
#include <deque>
#include <stdexcept>
#include <utility>

#include "foundation/GlobalUtils.h"
#include "foundation/Scripture/BibleUtils.h"
#include "foundation/Scripture/StrongsUtils.h"
#include "foundation/Text/Unicode.h"

namespace orinthe::samplelib {
namespace {

// The place in the list is the book number less one: "Gen" is 1, "John" 43 and "Rev" 66. Moving a
// name changes the references made from it.
constexpr std::array<std::string_view, 66> kOsisBooks = {
    "Gen",   "Exod", "Lev",  "Num",  "Deut", "Josh", "Judg",  "Ruth",   "1Sam",   "2Sam",  "1Kgs",
    "2Kgs",  "1Chr", "2Chr", "Ezra", "Neh",  "Esth", "Job",   "Ps",     "Prov",   "Eccl",  "Song",
    "Isa",   "Jer",  "Lam",  "Ezek", "Dan",  "Hos",  "Joel",  "Amos",   "Obad",   "Jonah", "Mic",
    "Nah",   "Hab",  "Zeph", "Hag",  "Zech", "Mal",  "Matt",  "Mark",   "Luke",   "John",  "Acts",
    "Rom",   "1Cor", "2Cor", "Gal",  "Eph",  "Phil", "Col",   "1Thess", "2Thess", "1Tim",  "2Tim",
    "Titus", "Phlm", "Heb",  "Jas",  "1Pet", "2Pet", "1John", "2John",  "3John",  "Jude",  "Rev"};

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Returns a view into the same characters, so the text behind it must outlive the result. A text
// of white space alone gives an empty view.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    return s;
}

// One piece of a fragment: text, or a tag with its name and the text between its brackets.
struct TToken {
    // tkEmpty is a tag closed in itself, such as <lb/>, and also stands for a comment. The views
    // point into the fragment, which must outlive the token.
    enum TKind { tkText, tkStart, tkEnd, tkEmpty } Kind = tkText;
    std::string_view Name;
    std::string_view Body;
};

// Reads the token at pos and moves pos behind it; returns false at the end of the text. Each call
// that returns true moves pos forward, so loops over it end.
bool NextToken(std::string_view s, size_t& pos, TToken& t) {
    if (pos >= s.size()) return false;
    if (s[pos] != '<') {
        size_t end = s.find('<', pos);
        if (end == std::string_view::npos) end = s.size();
        t = {TToken::tkText, {}, s.substr(pos, end - pos)};
        pos = end;
        return true;
    }
    // A comment is searched to its "-->", since it may hold ">" or whole tags. It comes out as an
    // empty tag named "!", a name no converter handles; an unclosed one takes the rest of the
    // text.
    if (s.compare(pos, 4, "<!--") == 0) {
        const size_t end = s.find("-->", pos + 4);
        pos = end == std::string_view::npos ? s.size() : end + 3;
        t = {TToken::tkEmpty, "!", {}};
        return true;
    }
    const size_t close = s.find('>', pos);
    if (close == std::string_view::npos) {  // a stray "<": text
        t = {TToken::tkText, {}, s.substr(pos)};
        pos = s.size();
        return true;
    }
    std::string_view body = s.substr(pos + 1, close - pos - 1);
    pos = close + 1;
    TToken::TKind kind = TToken::tkStart;
    // The slash is cut off before the name is taken, so "</w>", "<w>" and "<w/>" all get the name
    // "w" and differ only in their kind.
    if (!body.empty() && body.front() == '/') {
        kind = TToken::tkEnd;
        body.remove_prefix(1);
    } else if (!body.empty() && body.back() == '/') {
        kind = TToken::tkEmpty;
        body.remove_suffix(1);
    }
    body = Trim(body);
    size_t nameEnd = 0;
    while (nameEnd < body.size() && !IsSpace(body[nameEnd])) ++nameEnd;
    // Body keeps the name in front of the attributes, which is why Attr first skips one word.
    t = {kind, body.substr(0, nameEnd), body};
    return true;
}

// The value of an attribute of a tag body, or empty.
std::string_view Attr(std::string_view body, std::string_view name) {
    size_t i = 0;
    while (i < body.size() && !IsSpace(body[i])) ++i;  // the tag's name
    while (i < body.size()) {
        while (i < body.size() && IsSpace(body[i])) ++i;
        const size_t keyStart = i;
        while (i < body.size() && body[i] != '=' && !IsSpace(body[i])) ++i;
        const std::string_view key = body.substr(keyStart, i - keyStart);
        while (i < body.size() && IsSpace(body[i])) ++i;
        // A word without "=" has no value; the search goes on with the word after it.
        if (i >= body.size() || body[i] != '=') continue;
        ++i;
        while (i < body.size() && IsSpace(body[i])) ++i;
        std::string_view value;
        if (i < body.size() && (body[i] == '"' || body[i] == '\'')) {
            const char quote = body[i];
            size_t end = body.find(quote, i + 1);
            // A value whose quote is never closed runs to the end of the body. The index may then
            // pass the end, which the loop's condition catches.
            if (end == std::string_view::npos) end = body.size();
            value = body.substr(i + 1, end - i - 1);
            i = end + 1;
        } else {
            const size_t start = i;
            while (i < body.size() && !IsSpace(body[i])) ++i;
            value = body.substr(start, i - start);
        }
        // The first attribute of that name wins. The value is returned as written, with its
        // entities not decoded, and a missing attribute looks the same as an empty one.
        if (key == name) return value;
    }
    return {};
}

// Skips past the end tag that closes an element whose start tag was just read.
void SkipElement(std::string_view s, size_t& pos, std::string_view name) {
    // Starts at 1 for the start tag already read. Nested elements of the same name raise it, so
    // <note><note></note></note> is skipped as a whole. Without an end tag everything up to the
    // end of the text is skipped.
    int depth = 1;
    TToken t;
    while (depth > 0 && NextToken(s, pos, t)) {
        if (t.Name != name) continue;
        if (t.Kind == TToken::tkStart) ++depth;
        if (t.Kind == TToken::tkEnd) --depth;
    }
}

// The text of an element whose start tag was just read, up to its end tag.
std::string ElementText(std::string_view s, size_t& pos, std::string_view name) {
    const size_t start = pos;
    SkipElement(s, pos, name);
    // The skipped part still has the element's own end tag at its end, so the text is cut at the
    // last "<".
    std::string_view inner = s.substr(start, pos - start);
    const size_t end = inner.rfind('<');
    if (end != std::string_view::npos) inner = inner.substr(0, end);
    return MarkupText(inner);
}

// HTML written with collapsed white space and a stack of open elements, so that the result is
// balanced whatever the fragment was. White space next to the tags of block elements is dropped.
class THtml {
  public:
    void Text(std::string_view text) {
        for (char c : text) {
            // White space is only remembered here. It is written when something follows, which
            // turns any run of it into one space and leaves none at the end of a block.
            if (IsSpace(c)) {
                FPendingSpace = true;
                continue;
            }
            // After something left out, a letter, digit, non-ASCII byte or "(" gets a space before
            // it, but other punctuation does not: "word<note/>next" becomes "word next", and
            // "word<note/>." becomes "word.".
            if (FSoftSpace && (std::isalnum(static_cast<unsigned char>(c)) ||
                               static_cast<unsigned char>(c) >= 0x80 || c == '('))
                FPendingSpace = true;
            FSoftSpace = false;
            FlushSpace();
            // Only the angle brackets are escaped. An "&" passes through, so entities that the
            // source already holds are not escaped twice.
            if (c == '<')
                FOut += "&lt;";
            else if (c == '>')
                FOut += "&gt;";
            else
                FOut += c;
            FHasText = true;
            FAtBlockEdge = false;
        }
    }
    // Writes finished HTML without escaping it. It does not count as text, so HasText stays false
    // after tags alone.
    void Raw(std::string_view html) {
        FlushSpace();
        FOut += html;
    }
    // Opens an element and keeps its closing text for later. Name is only the key for Pop and
    // IsOpen and need not be an HTML name; open and close may be empty, which keeps the start and
    // end tags of the source paired without writing anything.
    void Push(std::string_view name, std::string_view open, std::string_view close,
              bool block = false) {
        if (block) {
            FPendingSpace = false;
            FOut += open;
            FAtBlockEdge = true;
        } else {
            Raw(open);
        }
        FOpen.push_back({std::string(name), std::string(close), block});
    }
    // Closes the nearest open element of that name and everything opened inside it.
    bool Pop(std::string_view name) {
        // Searched from the innermost element outwards. With <b><i> open, popping the "b" writes
        // </i></b>, and a later end tag for the "i" finds nothing and is ignored.
        for (size_t k = FOpen.size(); k-- > 0;) {
            if (FOpen[k].Name != name) continue;
            while (FOpen.size() > k) Close();
            return true;
        }
        return false;
    }
    bool IsOpen(std::string_view name) const {
        for (const auto& e : FOpen)
            if (e.Name == name) return true;
        return false;
    }
    // Something left out stood here: words on either side stay apart, punctuation joins.
    void Boundary() { FSoftSpace = true; }
    bool HasText() const { return FHasText; }
    // Looks only at what is written. White space still pending does not count, so "<br>" followed
    // by a blank still ends with "<br>".
    bool EndsWith(std::string_view tail) const {
        return FOut.size() >= tail.size() &&
               FOut.compare(FOut.size() - tail.size(), tail.size(), tail) == 0;
    }
    // Closes what is still open and moves the text out, so it is called once, as the last use of
    // the object.
    std::string Finish() {
        while (!FOpen.empty()) Close();
        FPendingSpace = false;
        return std::move(FOut);
    }

  private:
    struct TOpen {
        std::string Name;
        std::string Close;
        bool Block = false;
    };

    void Close() {
        const TOpen& e = FOpen.back();
        // Space at the end of a block is dropped, while before the end of an inline element it is
        // written: "<i>a </i>b" keeps its space inside the element.
        if (e.Block) {
            FPendingSpace = false;
            FAtBlockEdge = true;
        } else {
            FlushSpace();
        }
        FOut += e.Close;
        FOpen.pop_back();
    }
    void FlushSpace() {
        // A pending space is dropped at the start of the text, beside a block's tag and after
        // another space. It is forgotten in any case, so it cannot turn up later.
        if (FPendingSpace && !FOut.empty() && !FAtBlockEdge && FOut.back() != ' ') {
            FOut += ' ';
            FSoftSpace = false;
        }
        FPendingSpace = false;
    }

    std::string FOut;
    std::vector<TOpen> FOpen;
    // White space was read but is not written yet.
    bool FPendingSpace = false;
    bool FHasText = false;
    // The last thing written was a block's tag, with no text since; a space here would add
    // nothing.
    bool FAtBlockEdge = false;
    // Set by Boundary and settled by the next character of text or the next space written.
    bool FSoftSpace = false;
};

// "G3439", "H430" (no leading zeros, suffix kept) from a lemma's number; empty when it is none.
std::string NormalStrongs(std::string_view text) {
    TStrongsNumber number;
    if (!ParseStrongsNumber(text, number)) return {};
    return StrongsNumberToText(number);
}

// A lemma is a list of items divided by white space. Items that begin with "strong:" are read,
// others are passed over, and the order is kept: "strong:G25 other:x strong:G26" gives G25 and
// G26.
std::vector<std::string> LemmaStrongs(std::string_view lemma) {
    std::vector<std::string> numbers;
    size_t i = 0;
    while (i < lemma.size()) {
        while (i < lemma.size() && IsSpace(lemma[i])) ++i;
        size_t end = i;
        while (end < lemma.size() && !IsSpace(lemma[end])) ++end;
        std::string_view item = lemma.substr(i, end - i);
        i = end;
        constexpr std::string_view prefix = "strong:";
        if (item.substr(0, prefix.size()) != prefix) continue;
        const std::string number = NormalStrongs(item.substr(prefix.size()));
        if (!number.empty()) numbers.push_back(number);
    }
    return numbers;
}

// Each style is pushed under the name "hi", so one Pop closes whichever it was. An unknown style
// opens an empty element, or its end tag would close an outer "hi".
void PushHi(THtml& h, std::string_view style) {
    if (style == "bold")
        h.Push("hi", "<b>", "</b>");
    else if (style == "italic")
        h.Push("hi", "<i>", "</i>");
    else if (style == "super")
        h.Push("hi", "<sup>", "</sup>");
    else
        h.Push("hi", "", "");
}

// Only the opening half of a paragraph pair counts, the "div" with an sID. The half with an eID is
// left for the caller to treat.
bool IsParagraphMilestone(const TToken& t) {
    if (t.Name == "milestone") return Attr(t.Body, "type") == "x-p";
    return t.Name == "div" && Attr(t.Body, "type") == "x-p" && !Attr(t.Body, "sID").empty();
}

}  // namespace

// Encodes in the manner of web forms: a space becomes "+", and a byte not in the kept set becomes
// "%" with two lower-case hex digits. "John 3:16" gives "John+3%3a16". A character of several
// UTF-8 bytes is written byte by byte.
std::string UrlEncode(std::string_view value) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (char ch : value) {
        // isalnum is defined only for values of an unsigned char, and char may be negative for the
        // bytes of UTF-8 text.
        const auto c = static_cast<unsigned char>(ch);
        if (std::isalnum(c) || std::string_view("!$'()*-._@").find(ch) != std::string_view::npos) {
            out += ch;
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string VerseLink(const TVerseRange& range) {
    return std::string(kLinkServer) + "/verse.asp?ref=" + UrlEncode(RangeToText(range, 1, false));
}

std::string HeadwordLink(int32_t pub, int32_t book, std::string_view key) {
    return std::string(kLinkServer) + "/book.asp?pub=" + std::to_string(pub) +
           "&book=" + std::to_string(book) + "&key=" + UrlEncode(key);
}

std::string StrongsLink(std::string_view number) {
    return std::string(kLinkServer) + "/book.asp?strongs=" + UrlEncode(number);
}

// The text goes in as it is, so the caller escapes it, as BibleVerseToHtml does with "&lt;" and
// "&gt;". The number is encoded for the link.
std::string StrongsAnchor(std::string_view text, std::string_view number) {
    return "<a class=\"fsstrongs\" href=\"" + StrongsLink(number) + "\">" + std::string(text) +
           "</a>";
}

// The name must match exactly, capitals included. 0 means no such book, so results are tested
// against it.
int32_t OsisBookNumber(std::string_view osisName) {
    for (size_t i = 0; i < kOsisBooks.size(); ++i)
        if (kOsisBooks[i] == osisName) return static_cast<int32_t>(i + 1);
    return 0;
}

TVerseRange ParseOsisRef(std::string_view osisRef) {
    // Reads one reference of up to three parts. "John.3.16" gives 43, 3 and 16; "John.3" leaves
    // the verse at 0 and "John" the chapter as well. Anything that cannot be read gives 0.
    auto one = [](std::string_view ref) -> TVerseRef {
        // What follows "!" or "@" points to a part of the verse, finer than a reference can hold,
        // and is cut off.
        const size_t grain = ref.find_first_of("!@");
        if (grain != std::string_view::npos) ref = ref.substr(0, grain);
        int32_t parts[3] = {0, 0, 0};
        size_t k = 0;
        size_t start = 0;
        for (; k < 3; ++k) {
            const size_t dot = ref.find('.', start);
            const std::string_view part = ref.substr(
                start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
            if (k == 0) {
                parts[0] = OsisBookNumber(part);
            } else {
                // At most three digits are taken, so the value stays below 1000 and cannot
                // overflow.
                if (part.empty() || part.size() > 3) return 0;
                int32_t value = 0;
                for (char c : part) {
                    if (c < '0' || c > '9') return 0;
                    value = value * 10 + (c - '0');
                }
                parts[k] = value;
            }
            if (dot == std::string_view::npos) break;
            start = dot + 1;
        }
        // The chapter and the verse must each fit in one byte of the 24-bit reference; 256 would
        // run into the next field.
        if (parts[0] == 0 || parts[1] > 255 || parts[2] > 255) return 0;
        return MakeVerseRef(parts[0], parts[1], parts[2]);
    };
    TVerseRange range;
    const size_t dash = osisRef.find('-');
    // Without a dash the whole text is the start. When the start cannot be read the end is not
    // tried, so callers need to test only Start; an unreadable end leaves Stop at 0 and Start
    // usable.
    range.Start = one(Trim(osisRef.substr(0, dash)));
    if (range.Start != 0 && dash != std::string_view::npos)
        range.Stop = one(Trim(osisRef.substr(dash + 1)));
    return range;
}

// Removes the control words of RTF text and collapses white space. A control word counts as white
// space itself, so "Two\par\par Three" gives "Two Three". A backslash without a letter after it is
// kept as text.
std::string PlainAbout(std::string_view about) {
    std::string out;
    bool space = false;
    for (size_t i = 0; i < about.size(); ++i) {
        char c = about[i];
        if (c == '\\' && i + 1 < about.size() &&
            std::isalpha(static_cast<unsigned char>(about[i + 1]))) {
            ++i;
            while (i < about.size() && std::isalpha(static_cast<unsigned char>(about[i]))) ++i;
            // A control word may carry a number, also a negative one: "\li-360 Text" leaves
            // "Text".
            while (i < about.size() &&
                   (about[i] == '-' || std::isdigit(static_cast<unsigned char>(about[i]))))
                ++i;
            // One space after a control word belongs to it and is passed over. Any other character
            // must still be read, so the index goes back one to make up for the loop's own step;
            // otherwise the second of two adjoining control words would lose its backslash.
            if (i < about.size() && about[i] != ' ') --i;
            space = true;
            continue;
        }
        if (IsSpace(c)) {
            space = true;
            continue;
        }
        if (space && !out.empty()) out += ' ';
        space = false;
        out += c;
    }
    return out;
}

// Each tag counts as a space, so "a<lb/>b" gives "a b", and the collapsing in THtml removes the
// surplus. The result is still HTML, with its angle brackets escaped, and can go into a caption as
// it is.
std::string MarkupText(std::string_view markup) {
    THtml h;
    size_t pos = 0;
    TToken t;
    std::string out;
    while (NextToken(markup, pos, t))
        if (t.Kind == TToken::tkText)
            h.Text(t.Body);
        else
            h.Text(" ");
    out = h.Finish();
    return std::string(Trim(out));
}

namespace {

// How many bytes at the start of a text continue a word: letters, marks, digits and ASCII
// apostrophes, as the word scanner reads them.
size_t WordPrefixLength(std::string_view text) {
    // An apostrophe is accepted without a test of its neighbours. The length stops at the first
    // other character that is no word character and always falls between whole characters, since
    // next is taken over only after the test.
    size_t pos = 0;
    while (pos < text.size()) {
        if (text[pos] == '\'') {
            ++pos;
            continue;
        }
        size_t next = pos;
        if (!IsWordChar(DecodeUtf8(text, next))) break;
        pos = next;
    }
    return pos;
}

}  // namespace

// Sends one verse to three outputs: its text, the headings before the text and the subscription
// after the chapter's end. h points to the one being written. A quotation of Jesus may run over
// several verses, while each verse must be balanced alone; state remembers the open quotations, so
// pass the same state through the verses in order.
TBibleVerseHtml BibleVerseToHtml(std::string_view osis, bool strongs, TBibleMarkupState& state) {
    TBibleVerseHtml result;
    THtml body;
    THtml heading;
    THtml* h = &body;
    bool inHeading = false;
    // Finish closed these spans at the end of the last verse, so they are opened again. They use
    // the name "qJ", apart from "q", so an end tag of an ordinary quotation in this verse does not
    // look for them.
    for (int32_t i = 0; i < state.JesusQuotes; ++i)
        body.Push("qJ", "<span class=\"JesusWords\">", "</span>");
    THtml subscription;
    bool chapterEnded = false;
    // A stack with one list of numbers for each open "w". Without Strong's numbers the lists are
    // empty but are still pushed, to keep the stack in step with the elements.
    std::vector<std::vector<std::string>> words;
    // Anchors of tagged words wait for the end of the whole word: "<w>tear</w>s" is one word.
    std::vector<std::string> pending;
    auto flush = [&] {
        // The anchors and the result's list are filled in the same order. The shown text is the
        // number in angle brackets, escaped here because Raw does not do it.
        for (const std::string& number : pending) {
            h->Raw(StrongsAnchor("&lt;" + number + "&gt;", number));
            result.Strongs.push_back(number);
        }
        pending.clear();
    };

    size_t pos = 0;
    TToken t;
    while (NextToken(osis, pos, t)) {
        if (t.Kind == TToken::tkText) {
            if (!pending.empty()) {
                const std::string_view text = t.Body;
                // With "tear" tagged and "s, and" following, the prefix is one byte: "s" is
                // written, then the anchors, then ", and". When the whole text continues the word,
                // the anchors wait for the next token.
                const size_t wordEnd = WordPrefixLength(text);
                h->Text(text.substr(0, wordEnd));
                if (wordEnd == text.size()) continue;
                flush();
                h->Text(text.substr(wordEnd));
                continue;
            }
            h->Text(t.Body);
            continue;
        }
        const std::string_view name = t.Name;
        const bool start = t.Kind == TToken::tkStart;
        const bool end = t.Kind == TToken::tkEnd;
        // A word may go on in the next tagged or added part; anything else ends it.
        if (!pending.empty() && !(name == "w" && start)) flush();
        // Remembered because a title after the end of the chapter is a subscription and not a
        // heading.
        if (name == "chapter" && !Attr(t.Body, "eID").empty()) chapterEnded = true;
        if (name == "note") {
            // The note's text is left out. The boundary keeps the words around it apart without
            // putting a space before a full stop.
            if (start) SkipElement(osis, pos, name);
            h->Boundary();
        } else if (name == "w") {
            if (start) {
                words.push_back(strongs ? LemmaStrongs(Attr(t.Body, "lemma"))
                                        : std::vector<std::string>{});
                h->Push("w", "", "");
            } else if (end && h->Pop("w") && !words.empty()) {
                // The numbers go to pending and not straight into the text, since the word may
                // have an untagged ending still to come.
                for (const std::string& number : words.back()) pending.push_back(number);
                words.pop_back();
            }
        } else if (name == "transChange") {
            if (start) h->Push(name, "<i>", "</i>");
            if (end) h->Pop(name);
        } else if (name == "divineName") {
            if (start) h->Push(name, "<span class=\"divineName\">", "</span>");
            if (end) h->Pop(name);
        } else if (name == "title") {
            // A title's place decides its use: after the chapter's end it is the subscription,
            // before any text of the verse a heading, and between the words a span in the text.
            if (start && !inHeading && chapterEnded) {
                inHeading = true;
                h = &subscription;
                h->Push(name, "", "");
            } else if (start && !inHeading && !body.HasText()) {
                inHeading = true;
                h = &heading;
                // A further heading of the same verse goes on a line of its own.
                if (heading.HasText()) h->Raw("<br>");
                h->Push(name, "", "");
            } else if (start) {
                h->Push(name, "<span class=\"title\">", "</span>");
            } else if (end) {
                h->Pop(name);
                // A title inside a title closes first and leaves the outer one open. Only when no
                // title is open does writing return to the verse's text.
                if (inHeading && !h->IsOpen(name)) {
                    inHeading = false;
                    h = &body;
                }
            }
        } else if (name == "q") {
            const bool jesus = Attr(t.Body, "who") == "Jesus";
            if (start) {
                h->Push(name, jesus ? "<span class=\"JesusWords\">" : "", jesus ? "</span>" : "");
            } else if (end) {
                h->Pop(name);
            } else if (const std::string_view sid = Attr(t.Body, "sID"); !sid.empty()) {
                // The opening mark's ID is stored with its speaker, so the closing mark needs to
                // name only the ID. Other speakers are stored too but get no span.
                state.OpenQuotes[std::string(sid)] = jesus;
                if (jesus) {
                    ++state.JesusQuotes;
                    h->Push("qJ", "<span class=\"JesusWords\">", "</span>");
                }
            } else if (const std::string_view eid = Attr(t.Body, "eID"); !eid.empty()) {
                const auto it = state.OpenQuotes.find(std::string(eid));
                if (it != state.OpenQuotes.end()) {
                    if (it->second && state.JesusQuotes > 0) {
                        --state.JesusQuotes;
                        // The span may have been opened in the verse's text while a heading is
                        // being written now, so the text is tried when the current output has no
                        // such span.
                        if (!h->Pop("qJ")) body.Pop("qJ");
                    }
                    state.OpenQuotes.erase(it);
                }
            }
        } else if (IsParagraphMilestone(t) || (name == "p" && start)) {
            if (inHeading) continue;
            // Before the first word, the paragraph belongs to the verse as a whole and is passed
            // on as a flag; after it, the break is written into the text.
            if (!body.HasText())
                result.StartsParagraph = true;
            else
                body.Raw(kParagraphBreak);
        } else if (name == "lb") {
            // A break before any text would only make an empty line.
            if (h->HasText()) h->Raw("<br>");
        } else if (name == "hi") {
            if (start) PushHi(*h, Attr(t.Body, "type"));
            if (end) h->Pop(name);
        }
    }
    // A verse may end with a tagged word. This must come before the Finish calls, which move the
    // outputs out.
    flush();
    result.Html = body.Finish();
    result.Heading = heading.Finish();
    result.Subscription = subscription.Finish();
    return result;
}

// Builds paragraphs, headings and tables from an entry whose text may stand outside any of them. A
// paragraph opens when text or a reference needs one and closes before a heading or a table. The
// counts of tables, cells and titles tell where the current text stands.
std::string CommentaryToHtml(std::string_view osis) {
    THtml h;
    bool inParagraph = false;
    int32_t tables = 0;
    int32_t cells = 0;
    int32_t titles = 0;
    auto openParagraph = [&] {
        // The name "p#" cannot be a tag of the source, so a stray end tag there never closes this
        // paragraph behind the back of inParagraph.
        if (!inParagraph) h.Push("p#", "<p>", "</p>", true);
        inParagraph = true;
    };
    auto closeParagraph = [&] {
        if (inParagraph) h.Pop("p#");
        inParagraph = false;
    };
    size_t pos = 0;
    TToken t;
    while (NextToken(osis, pos, t)) {
        const std::string_view name = t.Name;
        const bool start = t.Kind == TToken::tkStart;
        const bool end = t.Kind == TToken::tkEnd;
        if (t.Kind == TToken::tkText) {
            // White space between elements separates words but must not open a paragraph, or an
            // empty one would stand between two blocks.
            if (Trim(t.Body).empty()) {
                h.Text(" ");
                continue;
            }
            // Text between the rows or cells of a table has no place in HTML and is dropped.
            if (tables > 0 && cells == 0) continue;
            if (tables == 0 && titles == 0) openParagraph();
            h.Text(t.Body);
        } else if (name == "note") {
            if (start) SkipElement(osis, pos, name);
            h.Boundary();
        } else if (IsParagraphMilestone(t) || (name == "p" && start)) {
            // Inside a table or a heading paragraph marks are ignored, since <p> is kept to the
            // running text.
            if (tables > 0 || titles > 0) continue;
            closeParagraph();
            openParagraph();
        } else if ((name == "div" && !Attr(t.Body, "eID").empty() &&
                    Attr(t.Body, "type") == "x-p") ||
                   (name == "p" && end)) {
            if (tables == 0 && titles == 0) closeParagraph();
        } else if (name == "title") {
            if (start && tables == 0) {
                closeParagraph();
                h.Push(name, "<h4>", "</h4>", true);
                ++titles;
            } else if (end && titles > 0 && h.Pop(name)) {
                // Counted down only when an element was really closed; a title inside a table was
                // never opened, and its end tag changes nothing.
                --titles;
            }
        } else if (name == "table") {
            if (start) {
                closeParagraph();
                h.Push(name, "<table>", "</table>", true);
                ++tables;
            } else if (end && tables > 0 && h.Pop(name)) {
                --tables;
                cells = 0;
            }
        } else if (name == "row") {
            if (start && tables > 0) h.Push(name, "<tr>", "</tr>", true);
            if (end) h.Pop(name);
        } else if (name == "cell") {
            if (start && tables > 0) {
                h.Push(name, "<td>", "</td>", true);
                ++cells;
            } else if (end && cells > 0 && h.Pop(name)) {
                --cells;
            }
        } else if (name == "hi") {
            if (start) PushHi(h, Attr(t.Body, "type"));
            if (end) h.Pop(name);
        } else if (name == "reference" || name == "ref") {
            if (start) {
                // An entry may begin with a reference. The paragraph must open first, so that the
                // link lies inside it.
                if (tables == 0 && titles == 0) openParagraph();
                const TVerseRange range = ParseOsisRef(Attr(t.Body, "osisRef"));
                // A reference that cannot be read keeps its text without a link. The empty element
                // is pushed so that the end tag has its own partner.
                if (range.Start != 0)
                    h.Push("ref", "<a href=\"" + VerseLink(range) + "\">", "</a>");
                else
                    h.Push("ref", "", "");
            }
            if (end) h.Pop("ref");
        } else if (name == "lb") {
            // One break at most: a second one directly after the first, or after white space
            // alone, is left out.
            if (h.HasText() && !h.EndsWith("<br>")) h.Raw("<br>");
        }
    }
    std::string html = h.Finish();
    // Paragraph marks that follow each other with no text between leave empty pairs. The search
    // starts anew after each removal and takes the 7 characters of one pair at a time.
    for (size_t at; (at = html.find("<p></p>")) != std::string::npos;) html.erase(at, 7);
    return std::string(Trim(html));
}

// Writes a dictionary entry with classes for its parts, which the style sheets can address. The
// definition is a block; the forms of the word before it are inline.
std::string LexiconEntryToHtml(std::string_view tei) {
    THtml h;
    size_t pos = 0;
    TToken t;
    while (NextToken(tei, pos, t)) {
        const std::string_view name = t.Name;
        const bool start = t.Kind == TToken::tkStart;
        const bool end = t.Kind == TToken::tkEnd;
        if (t.Kind == TToken::tkText) {
            h.Text(t.Body);
        } else if (name == "orth") {
            const std::string_view type = Attr(t.Body, "type");
            // An "orth" of type "writing" is left out with its content. SkipElement also takes its
            // end tag, so nothing is popped for it.
            if (start && type == "writing")
                SkipElement(tei, pos, name);
            else if (start && type == "trans")
                h.Push(name, "<b class=\"translit\">", "</b>");
            else if (start)
                h.Push(name, "<span class=\"lemma\">", "</span>");
            if (end) h.Pop(name);
        } else if (name == "pron") {
            if (start) h.Push(name, "<i class=\"pron\">", "</i>");
            if (end) h.Pop(name);
        } else if (name == "def") {
            if (start) h.Push(name, "<div class=\"def\">", "</div>", true);
            if (end) h.Pop(name);
        } else if (name == "ref") {
            if (start) {
                const std::string_view target = Attr(t.Body, "target");
                const size_t colon = target.find(':');
                const TVerseRange range = ParseOsisRef(Attr(t.Body, "osisRef"));
                std::string number;
                // A target such as "StrongsHebrew:00430" names a module and a key. The module's
                // name gives the letter, so the text to parse is "H00430", which becomes "H430".
                // Other modules give no number.
                if (colon != std::string_view::npos) {
                    const std::string_view module = target.substr(0, colon);
                    const char letter = module.find("Hebrew") != std::string_view::npos  ? 'H'
                                        : module.find("Greek") != std::string_view::npos ? 'G'
                                                                                         : 0;
                    if (letter)
                        number = NormalStrongs(letter + std::string(target.substr(colon + 1)));
                }
                // A Strong's number comes before a verse, and a reference that has neither is kept
                // as plain text.
                if (!number.empty())
                    h.Push(name, "<a class=\"fsstrongs\" href=\"" + StrongsLink(number) + "\">",
                           "</a>");
                else if (range.Start != 0)
                    h.Push(name, "<a href=\"" + VerseLink(range) + "\">", "</a>");
                else
                    h.Push(name, "", "");
            }
            if (end) h.Pop(name);
        } else if (name == "hi") {
            if (start) PushHi(h, Attr(t.Body, "rend"));
            if (end) h.Pop(name);
        } else if (name == "foreign") {
            if (start) h.Push(name, "<span class=\"foreign\">", "</span>");
            if (end) h.Pop(name);
        } else if (name == "lb") {
            if (h.HasText() && !h.EndsWith("<br>")) h.Raw("<br>");
        }
    }
    std::string html = h.Finish();
    // A line break right before the definition adds nothing to the block that follows.
    for (size_t at; (at = html.find("<br><div")) != std::string::npos;) html.erase(at, 4);
    for (size_t at; (at = html.find("<br> <div")) != std::string::npos;) html.erase(at, 5);
    return html;
}

namespace {

// See marks a reference to another topic, which is written with "See " before its link; a verse
// reference stands alone.
struct TTopicRef {
    std::string Caption;
    std::string Link;
    bool See = false;
};

// A caption with the references that follow it.
struct TTopicSegment {
    std::string Caption;
    std::vector<TTopicRef> Refs;
};

// One line of the outline with the lines below it. Children is a deque because TopicEntryToHtml
// holds pointers to lines while it appends others: adding at the end of a deque leaves the
// existing elements in place, where a vector would move them.
struct TTopicLine {
    std::vector<TTopicSegment> Segments;
    std::deque<TTopicLine> Children;
};

// Takes the tags, arrows and separators off both ends of a caption and leaves those inside it.
// Cleaning a clean caption changes nothing, so it may run twice on the same one.
std::string CleanCaption(std::string_view text) {
    std::string s = MarkupText(text);
    std::string_view v = s;
    constexpr std::string_view arrow = "\xE2\x86\x92";  // U+2192
    auto trim = [&] {
        // Repeated until a pass removes nothing, as one removal can uncover the next: "→ :Love,"
        // loses the arrow and the comma first, then the blank and the colon, and gives "Love".
        bool changed = true;
        while (changed) {
            changed = false;
            v = Trim(v);
            if (v.substr(0, arrow.size()) == arrow) {
                v.remove_prefix(arrow.size());
                changed = true;
            }
            while (!v.empty() && std::string_view(",;:").find(v.back()) != std::string_view::npos) {
                v.remove_suffix(1);
                changed = true;
            }
            while (!v.empty() &&
                   std::string_view(",;:").find(v.front()) != std::string_view::npos) {
                v.remove_prefix(1);
                changed = true;
            }
        }
    };
    trim();
    return std::string(v);
}

// Tells words from the punctuation between references. A byte of a non-ASCII character counts as a
// letter; digits and ASCII signs do not.
bool HasLetter(std::string_view text) {
    for (char c : MarkupText(text))
        if (std::isalpha(static_cast<unsigned char>(c)) || static_cast<unsigned char>(c) >= 0x80)
            return true;
    return false;
}

void WriteItems(const TTopicSegment& segment, std::string& out) {
    for (const TTopicRef& ref : segment.Refs) {
        out += "<li>";
        if (ref.See) out += "See ";
        out += "<a href=\"" + ref.Link + "\">" + ref.Caption + "</a></li>";
    }
}

// Writes each caption as an item and puts what belongs to it in a list right after. The lines
// below a line follow its last segment, so a line with several captions has them under the last
// one.
void WriteLines(const std::deque<TTopicLine>& lines, std::string& out) {
    for (const TTopicLine& line : lines) {
        bool childrenWritten = false;
        for (size_t k = 0; k < line.Segments.size(); ++k) {
            const TTopicSegment& segment = line.Segments[k];
            const bool last = k + 1 == line.Segments.size();
            const bool children = last && !line.Children.empty();
            // Without a caption, or with just "See", the references become items of the current
            // list. Topic references already carry their own "See ", so the word would stand
            // twice.
            if (segment.Caption.empty() || SameTextNoCase(segment.Caption, "See")) {
                WriteItems(segment, out);
                continue;
            }
            out += "<li>" + segment.Caption + "</li>";
            if (!segment.Refs.empty() || children) {
                out += "<ul>";
                WriteItems(segment, out);
                if (children) WriteLines(line.Children, out);
                out += "</ul>";
                childrenWritten = children;
            }
        }
        // Reached with children when the line has no segments or its last one has no caption. The
        // children then stand at the line's own level instead of being lost.
        if (!childrenWritten && !line.Children.empty()) WriteLines(line.Children, out);
    }
}

}  // namespace

// Gathers the entry into a tree below root and then writes it. Text collects in pending until a
// reference, a list or the end of the line shows where it belongs; flush hands it to a segment,
// and finishLine also cleans the captions.
std::string TopicEntryToHtml(std::string_view tei, const TTopicLinks& links) {
    TTopicLine root;
    // The lines whose lists are open, innermost last. New lines become children of the last one,
    // and root always stays at the bottom.
    std::vector<TTopicLine*> containers = {&root};
    TTopicLine* line = nullptr;
    std::string pending;  // text not yet given to a segment
    // A line is made only when something is put into it, so breaks and item tags that follow each
    // other leave no empty lines.
    auto current = [&]() -> TTopicLine& {
        if (!line) line = &containers.back()->Children.emplace_back();
        return *line;
    };
    auto flush = [&] {
        if (!line || pending.empty()) {
            pending.clear();
            return;
        }
        TTopicLine& l = *line;
        // Words after references begin a new caption, while mere separators between references are
        // dropped. "Love <ref>, <ref>; of God <ref>" gives "Love" with two references and "of God"
        // with one.
        const bool letters = HasLetter(pending);
        if (l.Segments.empty() || (letters && !l.Segments.back().Refs.empty()))
            l.Segments.emplace_back();
        if (l.Segments.back().Refs.empty()) {
            if (!l.Segments.back().Caption.empty()) l.Segments.back().Caption += ' ';
            l.Segments.back().Caption += pending;
        }
        pending.clear();
    };
    auto finishLine = [&] {
        flush();
        for (TTopicSegment& s : current().Segments) s.Caption = CleanCaption(s.Caption);
    };

    size_t pos = 0;
    TToken t;
    while (NextToken(tei, pos, t)) {
        const std::string_view name = t.Name;
        if (t.Kind == TToken::tkText) {
            // White space alone starts no line, but within a line it is kept to hold words apart.
            if (!Trim(t.Body).empty()) current();
            if (line) pending += t.Body;
        } else if (name == "lb") {
            if (line) finishLine();
            line = nullptr;
        } else if (name == "list" && t.Kind == TToken::tkStart) {
            if (line) flush();
            // The line before the list, or a new one when there is none, becomes the parent of the
            // list's items.
            containers.push_back(&current());
            line = nullptr;
        } else if (name == "list" && t.Kind == TToken::tkEnd) {
            if (line) finishLine();
            // Text after a list goes on with the line that held it. The test keeps root in place
            // when an end tag has no list.
            if (containers.size() > 1) {
                line = containers.back();
                containers.pop_back();
            }
        } else if (name == "item") {
            // Both the start and the end tag of an item finish the line, so items without an end
            // tag are divided as well.
            if (line) finishLine();
            line = nullptr;
        } else if (name == "ref" && t.Kind == TToken::tkStart) {
            const TVerseRange range = ParseOsisRef(Attr(t.Body, "osisRef"));
            const std::string_view target = Attr(t.Body, "target");
            const std::string text = ElementText(tei, pos, name);
            TTopicLine& l = current();
            // The text before the reference must reach its segment first, or the reference would
            // hang on the caption before it.
            flush();
            if (l.Segments.empty()) l.Segments.emplace_back();
            // A verse reference is shown in the program's own wording and not the source's, since
            // the caption is made from the parsed range.
            if (range.Start != 0) {
                l.Segments.back().Refs.push_back({RangeToText(range, 1, false), VerseLink(range)});
            } else if (const size_t colon = target.find(':'); colon != std::string_view::npos) {
                // The part after the colon is the topic's headword, linked in the book that links
                // names. It also serves as caption when the element has no text.
                const std::string key = MarkupText(target.substr(colon + 1));
                l.Segments.back().Refs.push_back(
                    {text.empty() ? key : text, HeadwordLink(links.Pub, links.Book, key), true});
            } else if (!text.empty()) {
                pending += text;
            }
        }
    }
    if (line) finishLine();
    // Captions of lines closed by a list end or never closed.
    std::vector<TTopicLine*> todo = {&root};
    // Walks the tree with a list of its own instead of recursion. No line is added any more, so
    // the pointers stay valid.
    while (!todo.empty()) {
        TTopicLine* l = todo.back();
        todo.pop_back();
        for (TTopicSegment& s : l->Segments) s.Caption = CleanCaption(s.Caption);
        for (TTopicLine& c : l->Children) todo.push_back(&c);
    }
    // The outer list is written in any case; an entry without lines gives "<ul></ul>".
    std::string out = "<ul>";
    WriteLines(root.Children, out);
    out += "</ul>";
    return out;
}

}  // namespace orinthe::samplelib
