/*
 * Follows the atlas data from a book's attributes and the addresses a movie sends to the HTML
 * pages made of them. Attributes name the lookup books, an or3 address becomes a command with a
 * decoded argument, and the entries found in the lookup books become escaped links that fill a
 * page template. The books are built in memory and a lambda stands in for the entry search, so
 * these checks open no book file. The last test reads the real templates and is compiled only when
 * ORINTHE_SOURCE_DATA_DIR is defined.
 */
#include "reading/Atlases/Core/Atlases.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "foundation/Links/LinkUtils.h"

namespace orinthe {
namespace {

// A missing number ends the list, but an unreadable value does not. With lookup1 and lookup3 set,
// only {2, 7} is read. With lookup1 as "x-7", that entry is dropped and lookup2 still gives {4,
// 12}.
TEST(Atlases, AttributesNameTheLookupBooksInOrderUntilTheFirstGap) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> attributes;
        // True is also the result when the attribute is absent, as in the first two cases. Of the
        // values tried here, "0" hides the panel.
        bool infoPanel;
        std::vector<TBookID> lookup;
        std::optional<TBookID> dictionary;
    } cases[] = {
        {"none", {}, true, {}, std::nullopt},
        {"lookup1 and lookup3 without lookup2",
         {{"lookup1", "2-7"}, {"lookup3", "3-9"}, {"dictionary", "5-1"}},
         true,
         {{2, 7}},
         TBookID{5, 1}},
        {"a part that is not a number is skipped",
         {{"lookup1", "x-7"}, {"lookup2", "4-12"}, {"dictionary", "5-"}, {"InfoPanel", "0"}},
         false,
         {{4, 12}},
         std::nullopt},
        {"a colon joins too; InfoPanel 1 shows",
         {{"LOOKUP1", "7:3"}, {"InfoPanel", "1"}},
         true,
         {{7, 3}},
         std::nullopt},
    };
    for (const Case& c : cases) {
        TLibraryBook book;
        // The last case sets "LOOKUP1" and still expects {7, 3}, so attribute names have to match
        // without regard to case.
        for (const auto& [name, value] : c.attributes) book.SetAttribute(name, value);
        const TAtlasAttributes a = ReadAtlasAttributes(book);
        EXPECT_EQ(a.InfoPanel, c.infoPanel) << c.what;
        EXPECT_EQ(a.LookupBooks, c.lookup) << c.what;
        EXPECT_EQ(a.Dictionary, c.dictionary) << c.what;
    }
}

TEST(Atlases, MovieAddressesOfOr3AreCommands) {
    using K = TAtlasCommandKind;
    // The argument is all that follows the slash after the command word, with percent escapes
    // decoded. In "Be%27er+Sheva%C3%A9" the %27 becomes an apostrophe, the plus stays a plus, and
    // the last two escapes become the two UTF-8 bytes of one letter. A percent sign without
    // digits, as in "100%", is kept.
    const std::pair<const char*, std::optional<TAtlasCommand>> cases[] = {
        {"or3://city/Jerusalem", TAtlasCommand{K::acCity, "Jerusalem"}},
        {"or3://city/Jerusalem/", TAtlasCommand{K::acCity, "Jerusalem/"}},
        {"or3://city/Kiriath%20Jearim", TAtlasCommand{K::acCity, "Kiriath Jearim"}},
        {"or3://city/Be%27er+Sheva%C3%A9", TAtlasCommand{K::acCity, "Be'er+Sheva\xC3\xA9"}},
        {"or3://city/100%", TAtlasCommand{K::acCity, "100%"}},
        {"or3://CITY/Ur", TAtlasCommand{K::acCity, "Ur"}},
        {"or3://key/Shechem", TAtlasCommand{K::acKey, "Shechem"}},
        {"or3://ref/John%203:16", TAtlasCommand{K::acRef, "John 3:16"}},
        {"or3://ref/Gen 1:1&pub=9", TAtlasCommand{K::acRef, "Gen 1:1&pub=9"}},
        {"or3://unknown/x", TAtlasCommand{K::acNone, "x"}},
        {"or3://city", TAtlasCommand{K::acCity, ""}},
        {"https://example.com/city/Jerusalem", std::nullopt},
        {"OR3://city/Jerusalem", std::nullopt},
        {"or30://city/x", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [url, command] : cases) EXPECT_EQ(ParseAtlasAddress(url), command) << url;
}

// The argument "Gen 1:1&pub=9" has its ampersand written as %26 and its equals sign as %3d, so
// "pub=9" remains part of the ref value.
TEST(Atlases, TheReferenceLinkCarriesTheMovieTextAsOneValue) {
    // The movie cannot add link parameters of its own.
    EXPECT_EQ(CreateVerseURL({{"ref", ParseAtlasAddress("or3://ref/Gen 1:1&pub=9")->Argument}}),
              GetVerseLinkBase() + "ref=Gen+1%3a1%26pub%3d9");
}

TEST(Atlases, SeeAlsoLinesEscapeTheLinkTheShortNameAndTheEntry) {
    EXPECT_EQ(SeeAlsoLine("http://h/book.asp?pub=2&book=7&sec=40", "Nave", "JERUSALEM"),
              "<a href=\"http://h/book.asp?pub=2&amp;book=7&amp;sec=40\">Nave - JERUSALEM</a><br>");
    // An unescaped quote in the link would close the href attribute and let the rest be read as
    // markup. All three parts are therefore escaped, and the only tags left are those the line
    // adds itself.
    EXPECT_EQ(SeeAlsoLine("x\"><script>", "<b>N&S</b>", "\"Ur\" <i>"),
              "<a href=\"x&quot;&gt;&lt;script&gt;\">&lt;b&gt;N&amp;S&lt;/b&gt; - &quot;Ur&quot; "
              "&lt;i&gt;</a><br>");
    // Only the first %s is filled, with the lines joined by a newline. The template is not treated
    // as a printf format, so "100%" passes through unchanged, and an empty list just removes the
    // marker.
    EXPECT_EQ(MakeSeeAlsoPage("<p>100%</p>%s<i>%s</i>", {"a", "b"}), "<p>100%</p>a\nb\n<i>%s</i>");
    EXPECT_EQ(MakeSeeAlsoPage("<body>%s</body>", {}), "<body></body>");
}

TEST(Atlases, SeeAlsoListsTheLookupBooksTheLibraryHoldsInOrder) {
    TLibraryBookList library;
    auto add = [&](int32_t pub, int32_t book, const char* shortName, const char* file) {
        auto b = std::make_shared<TLibraryBook>();
        b->PubNum = pub;
        b->BookNum = book;
        b->ShortName = shortName;
        b->FileName = file;
        library.Add(b);
    };
    add(2, 7, "Nave", "/lib/nave.mbp");
    add(3, 9, "Easton", "/lib/easton.mbp");
    add(4, 1, "Smith", "");  // listed, not installed
    std::vector<std::string> asked;
    // Records which books are asked, so the test can tell a book that was skipped from one that
    // was searched without result.
    const TCityFinder find = [&](const TLibraryBookPtr& book,
                                 const std::string&) -> std::optional<TCityEntry> {
        asked.push_back(book->ShortName);
        if (book->ShortName == "Easton") return std::nullopt;
        return TCityEntry{book->GetBookID(), book->GetShortName(), "JERUSALEM", 40};
    };
    // The order is that of the requested list, not of the library. {9, 9} is not in the library
    // and {4, 1} has no file, so neither reaches the finder. Easton is asked and finds nothing,
    // which leaves one line, from Nave.
    const auto lines = SeeAlsoLines({{3, 9}, {9, 9}, {4, 1}, {2, 7}}, "Jerusalem", library, find);
    EXPECT_EQ(asked, (std::vector<std::string>{"Easton", "Nave"}));
    ASSERT_EQ(lines.size(), 1u);
    // The link and caption come from the found entry: its 40 becomes the sec parameter, and its
    // own spelling "JERUSALEM" is shown, not the name asked for.
    EXPECT_EQ(lines[0], SeeAlsoLine(CreateExtendedBookURL(2, 7, {{"sec", int64_t{40}}}), "Nave",
                                    "JERUSALEM"));
    EXPECT_TRUE(SeeAlsoLines({}, "Jerusalem", library, find).empty());
}

#ifdef ORINTHE_SOURCE_DATA_DIR
// The name is appended without a separator, so the directory macro has to end with one. A file
// that cannot be opened gives an empty string, and the searches below then fail.
std::string ReadData(const std::string& name) {
    std::ifstream in(std::string(ORINTHE_SOURCE_DATA_DIR) + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(Atlases, TheShippedTemplatesTakeTheMovieAndTheLines) {
    const std::string movie = MakeMoviePage(ReadData(kMovieTemplateFile), "orres:atlas/2-7.swf");
    EXPECT_NE(movie.find("data-movie=\"orres:atlas/2-7.swf\""), std::string::npos);
    // No template tag may be left unfilled in the finished page.
    EXPECT_EQ(movie.find("<#"), std::string::npos);
    // Scripts only from the program's resources: no inline script, no eval.
    EXPECT_NE(movie.find("script-src orres: 'wasm-unsafe-eval';"), std::string::npos);
    // "wasm-" is five characters long, so equal positions mean that the first "unsafe-eval'" in
    // the page is the tail of the wasm keyword and not a plain 'unsafe-eval' before it.
    EXPECT_EQ(movie.find("unsafe-eval'"), movie.find("wasm-unsafe-eval'") + 5);
    EXPECT_EQ(movie.find("<script>"), std::string::npos);
    const std::string seeAlso = MakeSeeAlsoPage(ReadData(kSeeAlsoTemplateFile), {"<a>x</a>"});
    EXPECT_NE(seeAlso.find("<a>x</a>"), std::string::npos);
    EXPECT_EQ(seeAlso.find("%s"), std::string::npos);
}
#endif

}  // namespace
}  // namespace orinthe
