/*
 * Checks the links the program writes into its pages and the way it takes them apart again. One
 * half builds: values become text, are URL-encoded, joined into queries, appended to the book or
 * verse base and wrapped in HTML anchors. The other half recognises book links, cracks an address
 * into its parts and splits the query back into decoded pairs. The link server host is shared by
 * the process and feeds the absolute links, so the fixture resets it around each test.
 */
#include "foundation/Links/LinkUtils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/Scripture/BibleUtils.h"

namespace orinthe {
namespace {

// Every test starts and ends on the default host.
class LinkUtilsTest : public ::testing::Test {
  protected:
    void SetUp() override { SetLinkServerHost(""); }
    void TearDown() override { SetLinkServerHost(""); }
    // Follows the default host constant, so the expected links stay right if that constant
    // changes.
    static std::string Server() { return std::string("http://") + kDefaultLinkServerHost; }
};

TEST_F(LinkUtilsTest, BasesAndFormats) {
    EXPECT_EQ(GetLinkServerURL(), Server());
    EXPECT_EQ(GetBookLinkBase(), Server() + "/book.asp?");
    EXPECT_EQ(GetVerseLinkBase(), Server() + "/verse.asp?");
    EXPECT_EQ(GetBookLinkFormat(), "pub=%d&book=%d");
    EXPECT_EQ(GetRefParamFormat(), "ref=%s");
    EXPECT_EQ(CreateBookURL(2, 7), Server() + "/book.asp?pub=2&book=7");
    EXPECT_EQ(CreateBookURL(-1, 3), Server() + "/book.asp?pub=-1&book=3");
}

TEST_F(LinkUtilsTest, LinkServerHostTakesOnlyAHostAndPort) {
    // This host stays set through the loop below, which shows that a rejected value leaves the
    // previous one in force.
    ASSERT_TRUE(SetLinkServerHost("bible.example.org:8080"));
    EXPECT_EQ(CreateBookURL(2, 7), "http://bible.example.org:8080/book.asp?pub=2&book=7");

    // Each entry breaks one rule: markup or a space in the name, an empty port, a port above
    // 65535, no host, a letter in the port, user information, and a byte outside ASCII.
    for (const char* bad : {"evil.org/\"><script>", "a b", "host:", "host:123456", ":80", "host:8a",
                            "user@host", "h\xC3\xA9st"}) {
        EXPECT_FALSE(SetLinkServerHost(bad)) << bad;
        EXPECT_EQ(GetLinkServerHost(), "bible.example.org:8080") << bad;
    }
    // An empty host is accepted and means going back to the default.
    EXPECT_TRUE(SetLinkServerHost(""));
    EXPECT_EQ(GetLinkServerHost(), kDefaultLinkServerHost);
}

TEST_F(LinkUtilsTest, EncodingBothWays) {
    // A space becomes + and a real + becomes %2b, so the two stay distinct. Encoding works byte by
    // byte with lower-case hex: the three UTF-8 bytes of the dash give three escapes.
    const std::pair<const char*, const char*> cases[] = {
        {"AZaz09!$'()*-._@", "AZaz09!$'()*-._@"},
        {"a b", "a+b"},
        {"&=#?+%/:", "%26%3d%23%3f%2b%25%2f%3a"},
        {"\xE2\x80\x94", "%e2%80%94"},
        {"", ""},
    };
    for (auto [plain, encoded] : cases) {
        EXPECT_EQ(URLEncode(plain), encoded) << plain;
        EXPECT_EQ(URLDecode(encoded), plain) << encoded;
    }
    // Decoding takes hex digits in either case, though the encoder writes only lower case; 0x4A is
    // J.
    EXPECT_EQ(URLDecode("%4A%4a"), "JJ");
    // Malformed escapes stay as they are, without reading past the end.
    for (const char* literal : {"%", "%4", "%zz", "50%", "a%g1"})
        EXPECT_EQ(URLDecode(literal), literal) << literal;
}

TEST_F(LinkUtilsTest, ValueTexts) {
    EXPECT_EQ(LinkValueText(int64_t{-12}), "-12");
    EXPECT_EQ(LinkValueText(true), "1");
    EXPECT_EQ(LinkValueText(false), "0");
    EXPECT_EQ(LinkValueText('x'), "x");
    // The text is not encoded at this stage. The space only turns into + when a query is built.
    EXPECT_EQ(LinkValueText(std::string("a b")), "a b");
}

TEST_F(LinkUtilsTest, QueriesAndExtendedLinks) {
    EXPECT_EQ(BuildLinkQuery({}), "");
    EXPECT_EQ(BuildLinkQuery({{"linked", true}, {"c", 'q'}, {"n", int64_t{5}}}),
              "linked=1&c=q&n=5");
    // Extra values follow the plain book link after an &. The & inside the value is written as
    // %26, so it cannot be read as the start of another pair.
    EXPECT_EQ(CreateExtendedBookURL(2, 7, {{"sec", int64_t{12}}, {"key", "love & mercy"}}),
              Server() + "/book.asp?pub=2&book=7&sec=12&key=love+%26+mercy");
    // The joining & is written even when no values follow.
    EXPECT_EQ(CreateExtendedBookURL(2, 7, {}), Server() + "/book.asp?pub=2&book=7&");
    EXPECT_EQ(CreateVerseURL({{"ref", "Jn 3:16"}, {"defbible", true}}),
              Server() + "/verse.asp?ref=Jn+3%3a16&defbible=1");
}

TEST_F(LinkUtilsTest, ScriptureLinksUseAbbreviatedNames) {
    // Book 43 is John. Both ends lie in the same chapter, so the end adds only its verse: Jn
    // 3:16-18, encoded as Jn+3%3a16-18.
    TVerseRange john{MakeVerseRef(43, 3, 16), MakeVerseRef(43, 3, 18)};
    EXPECT_EQ(CreateScriptureRefURL(john), Server() + "/verse.asp?ref=Jn+3%3a16-18");
    // The visible text is kept as given, while the link uses the abbreviated name made from the
    // range.
    EXPECT_EQ(BuildScriptureAnchor("John 3:16-18", john, "fsxf0"),
              "<A href=\"" + Server() +
                  "/verse.asp?ref=Jn+3%3a16-18\" id=\"fsxf0\">"
                  "John 3:16-18</A>");
    // Verse 0 stands for the whole chapter and an end of 0 for no range, which leaves Jn 3. The
    // empty id drops the attribute altogether.
    EXPECT_EQ(BuildScriptureAnchor("Jn 3", {MakeVerseRef(43, 3, 0), 0}, ""),
              "<A href=\"" + Server() + "/verse.asp?ref=Jn+3\">Jn 3</A>");
}

TEST_F(LinkUtilsTest, StrongsAnchor) {
    // The link carries the number alone, without pub or book.
    EXPECT_EQ(BuildStrongsAnchor("love", "G25"),
              "<A href=\"" + Server() + "/book.asp?strongs=G25\" class=\"fsstrongs\">love</A>");
}

TEST_F(LinkUtilsTest, HTMLElements) {
    EXPECT_EQ(BuildHTMLElement("A", "x", {{"href", "a.htm"}, {"id", ""}}),
              "<A href=\"a.htm\">x</A>");
    EXPECT_EQ(BuildHTMLElement("span", "", {}), "<span></span>");
    // Attribute values cannot leave their quotes; the content is HTML and stays as given.
    EXPECT_EQ(BuildHTMLAnchor("<b>x</b>", {{"title", "a\"><script>&"}}),
              "<A title=\"a&quot;&gt;&lt;script&gt;&amp;\"><b>x</b></A>");
}

TEST_F(LinkUtilsTest, IsBookLink) {
    // The last part of the path must be exactly book.asp or verse.asp, in any case, on http or
    // https. The same word as the host, inside the query or further up the path does not count.
    const std::pair<const char*, bool> cases[] = {
        {"http://x.org/book.asp?pub=1", true},
        {"http://x.org/dir/BOOK.ASP", true},
        {"http://x.org/Verse.Asp?ref=Jn+3", true},
        {"https://x.org/book.asp?pub=1", true},
        // The program's links are web addresses; nothing else passes for one.
        {"book.asp?pub=1", false},
        {"file:///home/u/book.asp?pub=1", false},
        {"javascript:alert(1)//book.asp", false},
        {"ftp://x.org/book.asp?pub=1", false},
        {"http://x.org/book.aspx", false},
        {"http://x.org/book.asp/other", false},
        {"http://x.org/?q=book.asp", false},
        {"http://book.asp", false},
        {"", false},
    };
    for (auto [url, expected] : cases) EXPECT_EQ(IsBookLink(url), expected) << url;
}

TEST_F(LinkUtilsTest, CrackLinkURL) {
    struct TCase {
        const char* Url;
        int32_t Scheme;
        const char* SchemeName;
        const char* Host;
        int32_t Port;
        const char* Path;
        const char* Extra;
    };
    // A port of 0 means none was recognised: 99999 is above 65535, so it stays part of the host
    // text. A file path has its %20 decoded but keeps its +, which means a space only in queries.
    // The single letter before a colon is taken as a drive, not a scheme, whereas foo is reported
    // by name with an unknown scheme. ExtraInfo starts at the first ? or # and keeps that
    // character.
    const TCase cases[] = {
        {"http://user@x.org:8080/a/book.asp?pub=1#f", lsHTTP, "http", "x.org", 8080, "/a/book.asp",
         "?pub=1#f"},
        {"HTTPS://x.org", lsHTTPS, "HTTPS", "x.org", 0, "", ""},
        {"http://x.org:99999/a", lsHTTP, "http", "x.org:99999", 0, "/a", ""},
        {"file:///home/u/a%20b+c.htm?caption=x", lsFile, "file", "", 0, "/home/u/a b+c.htm",
         "?caption=x"},
        {"file://localhost/tmp/x.htm", lsFile, "file", "localhost", 0, "/tmp/x.htm", ""},
        {"mailto:someone@x.org", lsMailto, "mailto", "", 0, "someone@x.org", ""},
        {"notes/a.htm#top", lsUnknown, "", "", 0, "notes/a.htm", "#top"},
        {"/home/u/a.htm", lsUnknown, "", "", 0, "/home/u/a.htm", ""},
        {"C:\\Books\\a.htm", lsUnknown, "", "", 0, "C:\\Books\\a.htm", ""},
        {"foo:bar", lsUnknown, "foo", "", 0, "bar", ""},
        {"", lsUnknown, "", "", 0, "", ""},
    };
    for (const TCase& c : cases) {
        TCrackedURL u = CrackLinkURL(c.Url);
        EXPECT_EQ(u.Scheme, c.Scheme) << c.Url;
        EXPECT_EQ(u.SchemeName, c.SchemeName) << c.Url;
        EXPECT_EQ(u.HostName, c.Host) << c.Url;
        EXPECT_EQ(u.Port, c.Port) << c.Url;
        EXPECT_EQ(u.Path, c.Path) << c.Url;
        EXPECT_EQ(u.ExtraInfo, c.Extra) << c.Url;
    }
    EXPECT_EQ(CrackLinkURL("http://user@x.org/").UserInfo, "user");
}

TEST_F(LinkUtilsTest, ParseLinkParams) {
    // Pairs are split first and decoded afterwards, which is why an encoded & or = stays inside
    // its value. Empty pieces, as in &&, are skipped. A fragment is cut off unless some pair is
    // named TocPath, in any case; then # is ordinary text, even in a later pair such as b=1#x.
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"?pub=2&&key=a+b%26c#frag", {"pub=2", "key=a b&c"}},
        {"pub=2&TocPath=Intro#Part 1", {"pub=2", "TocPath=Intro#Part 1"}},
        {"?tocpath=A&b=1#x", {"tocpath=A", "b=1#x"}},
        // Only a pair named TocPath keeps the fragment, not the word inside a value.
        {"key=TocPath&b=1#x", {"key=TocPath", "b=1"}},
        // An encoded "=" stays in its value; an encoded "&" does not split.
        {"a=x%3dy&b=%26", {"a=x=y", "b=&"}},
        {"flag", {"flag"}},
        {"?", {}},
        {"", {}},
        {"#a=1", {}},
    };
    for (const auto& [query, expected] : cases) {
        // An entry already in the list shows that parsing appends and does not clear.
        std::vector<std::string> params{"kept=1"};
        ParseLinkParams(query, params);
        std::vector<std::string> want{"kept=1"};
        want.insert(want.end(), expected.begin(), expected.end());
        EXPECT_EQ(params, want) << query;
    }
}

TEST_F(LinkUtilsTest, QueryRoundTripThroughParse) {
    // These values hold the characters that would split or cut a query if written raw, along with
    // a UTF-8 letter and a line break.
    const std::string values[] = {"a&b=c", "x#y?z", "50% + 1", "caf\xC3\xA9", "line\nbreak"};
    for (const std::string& v : values) {
        std::string url = CreateExtendedBookURL(1, 2, {{"key", v}});
        std::vector<std::string> params;
        // ExtraInfo still begins with ?, which ParseLinkParams skips.
        ParseLinkParams(CrackLinkURL(url).ExtraInfo, params);
        EXPECT_EQ(params, (std::vector<std::string>{"pub=1", "book=2", "key=" + v})) << v;
    }
}

TEST_F(LinkUtilsTest, TOCLinksAndAnchors) {
    // Contents links start with the literal text %server% in place of a host and page.
    EXPECT_EQ(CreateTOCLink({2, 7}, "Intro"), "%server%pub=2&book=7&TocPath=Intro");
    EXPECT_EQ(CreateTOCLink({2, 7}, "Part 1\\Ch #2"),
              "%server%pub=2&book=7&TocPath=Part+1%5cCh+%232");
    // The caption is plain text here, so it is escaped; BuildHTMLAnchor by contrast takes its
    // content as finished HTML.
    EXPECT_EQ(BuildTOCAnchor({2, 7}, "Intro", "Book: Intro <1> & more"),
              "<A href=\"%server%pub=2&book=7&TocPath=Intro\">"
              "Book: Intro &lt;1&gt; &amp; more</A>");
    // Changing the host must not alter a contents link, because it holds only the placeholder.
    ASSERT_TRUE(SetLinkServerHost("other.org"));
    EXPECT_EQ(CreateTOCLink({2, 7}, "Intro"), "%server%pub=2&book=7&TocPath=Intro");
}

}  // namespace
}  // namespace orinthe
