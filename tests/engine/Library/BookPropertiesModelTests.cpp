/*
 * Tests the book properties document and the library book made from it. Most tests build XML text,
 * load it from bytes and then check either the document's own fields or the book that
 * BookFromProperties derives from them. Others go through the writer and a real file, or edit a
 * new document and read its output again. Loading and conversion fail separately: a document may
 * load well and still be refused as a book.
 */
#include "engine/Library/BookPropertiesModel.h"

#include <gtest/gtest.h>

#include <sstream>

#include "bookwriter/LibraryWriter.h"
#include "platform/Files.h"
#include "support/TempDir.h"

namespace orinthe {
namespace {

// A document with the given elements after a Bible's "bookinfo".
std::string Doc(const std::string& body, const std::string& bookinfo =
                                             "<bookinfo pubnum=\"1\" booknum=\"2\" "
                                             "booktype=\"btBible\" subtype=\"\"/>") {
    return "<?xml version=\"1.0\"?>\n<bookproperties>" + bookinfo + body + "</bookproperties>";
}

// The five flags that let the default Bible be read. Tests of bad values leave one of them out or
// pair the full set with a faulty bookinfo.
const std::string kFlags =
    "<HasRedWords>false</HasRedWords><HasStrongs>false</HasStrongs>"
    "<HasOT>true</HasOT><HasNT>true</HasNT><HasApoc>false</HasApoc>";

// The path and date are only labels here; no test that uses this helper checks them.
TLibraryBookPtr BookOf(const std::string& xml) {
    return BookFromProperties(LoadBookpropertiesFromBytes(xml, "test.mbp"), "/lib/b.mbp", 5);
}

// Sends a full description through the writer, a file on disk and the loader, so the writer and
// the reader must agree on element names and value forms.
TEST(BookPropertiesTest, WrittenFileReadsBackAsALibraryBook) {
    TBookPropertiesDesc desc;
    desc.Pub = 3;
    desc.Book = 14;
    desc.BookType = "btCommentary";
    desc.SubType = "bstStudyNotes";
    desc.Title = "Notes \xE2\x80\x9Con\xE2\x80\x9D the Gospels";
    desc.ShortName = "NG";
    desc.Authors = {{"Barnes", "Albert"}, {"Clarke", "Adam"}};
    desc.Category = "Commentaries";
    desc.HasStrongs = true;
    desc.HasOT = true;  // not a Bible: not read
    desc.AlwaysShowTOC = true;
    desc.Fonts = {"Galatia", "Ezra"};
    desc.Attributes = {{"audio", "ng.mp3"}};
    desc.Version = 3;
    desc.SoftwareIsbn = "123";

    test::TTempDir dir;
    const std::string file = WriteLibraryBook(dir.Folder() + "ng", "ng", desc);
    const TXMLBookpropertiesType props = LoadBookproperties(file);
    EXPECT_EQ(props.Version(), 3);
    EXPECT_EQ(props.Isbn().Software(), "123");
    EXPECT_EQ(props.Isbn().Printed(), "");

    // The predicate decides which fonts are kept: of Galatia and Ezra it accepts only Ezra, so the
    // book must list that one alone.
    auto book =
        BookFromProperties(props, file, 77, [](const std::string& font) { return font == "Ezra"; });
    EXPECT_EQ(book->GetBookID(), (TBookID{3, 14}));
    EXPECT_EQ(book->BookType, TBookType::btCommentary);
    EXPECT_EQ(book->SubType, TBookSubType::bstStudyNotes);
    EXPECT_EQ(book->Title, desc.Title);
    EXPECT_EQ(book->ShortName, "NG");
    EXPECT_EQ(book->Authors, desc.Authors);
    EXPECT_EQ(book->Category, "Commentaries");
    EXPECT_TRUE(book->HasStrongs);
    EXPECT_FALSE(book->HasRedWords);
    EXPECT_FALSE(book->HasOT);
    EXPECT_TRUE(book->AlwaysShowTOC);
    EXPECT_EQ(*book->Fonts, std::vector<std::string>{"Ezra"});
    EXPECT_EQ(book->GetAttribute("audio"), "ng.mp3");
    EXPECT_EQ(book->Origin, TBookOrigin::boLibrary);
    EXPECT_EQ(book->FileName, file);
    EXPECT_EQ(book->FileDate, 77);
}

// The default bookinfo has an empty subtype, which must read as bstNone rather than fail.
// AlwaysShowTOC and the authors are absent, and give false and a count of zero.
TEST(BookPropertiesTest, BibleReadsItsTestamentFlags) {
    auto book = BookOf(Doc(kFlags + "<title>KJV</title>"));
    EXPECT_EQ(book->BookType, TBookType::btBible);
    EXPECT_TRUE(book->HasOT);
    EXPECT_TRUE(book->HasNT);
    EXPECT_FALSE(book->HasApoc);
    EXPECT_EQ(book->SubType, TBookSubType::bstNone);
    EXPECT_FALSE(book->AlwaysShowTOC);
    EXPECT_EQ(book->GetAuthorCount(), 0);
}

// Words are read without regard to case, and numbers count as true when they are not zero: "-2" is
// true and "0.0" is false. Spaces around the value are ignored.
TEST(BookPropertiesTest, BooleanForms) {
    struct TCase {
        const char* Text;
        bool Value;
    };
    const TCase cases[] = {{"TRUE", true}, {"true", true},   {"1", true},   {"-2", true},
                           {"0", false},   {"False", false}, {" 1 ", true}, {"0.0", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        auto props = LoadBookpropertiesFromBytes(
            Doc(std::string("<HasStrongs>") + c.Text + "</HasStrongs>"), "t.mbp");
        EXPECT_EQ(props.HasStrongs(), c.Value);
    }
}

TEST(BookPropertiesTest, BadValuesFailTheBook) {
    struct TCase {
        const char* Name;
        std::string Xml;
    };
    // HasStrongs is left out here so that the first three cases can give it as missing, empty and
    // unreadable; all three must fail.
    const std::string flagsWithout =
        "<HasRedWords>false</HasRedWords><HasOT>1</HasOT><HasNT>1</HasNT><HasApoc>0</HasApoc>";
    const TCase cases[] = {
        {"no HasStrongs", Doc(flagsWithout)},
        {"empty HasStrongs", Doc(flagsWithout + "<HasStrongs/>")},
        {"HasStrongs yes", Doc(flagsWithout + "<HasStrongs>yes</HasStrongs>")},
        {"Bible without HasApoc",
         Doc("<HasRedWords>0</HasRedWords><HasStrongs>0</HasStrongs><HasOT>1</HasOT>"
             "<HasNT>1</HasNT>")},
        {"AlwaysShowTOC not Boolean", Doc(kFlags + "<AlwaysShowTOC>maybe</AlwaysShowTOC>")},
        {"pubnum missing", Doc(kFlags, "<bookinfo booknum=\"2\" booktype=\"btBible\"/>")},
        {"booknum not a number",
         Doc(kFlags, "<bookinfo pubnum=\"1\" booknum=\"2x\" booktype=\"btBible\"/>")},
        {"no bookinfo", Doc(kFlags, "")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_THROW(BookOf(c.Xml), EBookPropertiesError);
    }
    // An unknown book type also fails, but the check asks only for std::runtime_error or a type
    // derived from it.
    EXPECT_THROW(BookOf(Doc(kFlags, "<bookinfo pubnum=\"1\" booknum=\"2\" booktype=\"btBook\"/>")),
                 std::runtime_error);
}

// An empty AlwaysShowTOC reads as false, unlike an empty HasStrongs, which fails the book. The
// type and subtype names match in any case.
TEST(BookPropertiesTest, OptionalAndCaseInsensitiveFields) {
    // Flags other than a Bible's testaments are all a literature book needs.
    auto book =
        BookOf(Doc("<HasRedWords>0</HasRedWords><HasStrongs>0</HasStrongs>"
                   "<authors/><AlwaysShowTOC></AlwaysShowTOC>",
                   "<bookinfo pubnum=\"4\" booknum=\"5\" booktype=\"BTLITERATURE\" "
                   "subtype=\"BSTTOPICS\"/>"));
    EXPECT_EQ(book->BookType, TBookType::btLiterature);
    EXPECT_EQ(book->SubType, TBookSubType::bstTopics);
    EXPECT_FALSE(book->AlwaysShowTOC);
    EXPECT_EQ(book->GetAuthorCount(), 0);
    // With no fonts element the list has no value at all, which differs from a list that is
    // present but empty.
    EXPECT_FALSE(book->Fonts.has_value());
}

// The cases are an unclosed element, another root, empty input, plain text and an encoding that is
// not accepted. The last has the right root, so its encoding alone must cause the refusal.
TEST(BookPropertiesTest, DocumentsThatAreNotBookPropertiesAreRefused) {
    for (const char* xml : {"<bookproperties><title>x</title>", "<books/>", "", "not xml",
                            "<?xml version=\"1.0\" encoding=\"shift_jis\"?><bookproperties/>"}) {
        SCOPED_TRACE(xml);
        EXPECT_THROW(LoadBookpropertiesFromBytes(xml, "bad.mbp"), EBookPropertiesError);
    }
    // A missing file raises the platform's file error here, not the properties error.
    EXPECT_THROW(LoadBookproperties("/nonexistent/x.mbp"), platform::EFileError);
}

// The same title arrives in four encodings and must come out as the same UTF-8 text. The byte 92
// is the curly apostrophe in Windows-1252 and cannot stand alone in UTF-8, so the undeclared case
// passes only if the loader falls back to the 8-bit reading.
TEST(BookPropertiesTest, EncodingsComeOutAsUtf8) {
    const std::string title = "Smith\xE2\x80\x99s Dictionary \xC3\xA9";  // ’ and é in UTF-8
    struct TCase {
        const char* Name;
        std::string Bytes;
    };
    const std::string eightBit =
        "<?xml version=\"1.0\" encoding=\"windows-1252\"?>"
        "<bookproperties><title>Smith\x92s Dictionary \xE9</title>"
        "</bookproperties>";
    // The bytes FF FE are the mark of little-endian UTF-16. The control character 19 is a
    // placeholder for the apostrophe, which does not fit in one char.
    std::string utf16 = "\xFF\xFE";
    for (char c : std::string("<bookproperties><title>Smith") + "\x19" +
                      "s Dictionary \xE9</title></bookproperties>") {
        // Little-endian units; U+2019 stands in the apostrophe's place.
        if (c == '\x19') {
            utf16 += "\x19\x20";
            continue;
        }
        // A zero high byte is enough for the other characters, as their codes are below 256: E9
        // becomes E9 00, which is é. The zero is added as a char because a "\0" literal would
        // append nothing.
        utf16 += c;
        utf16 += '\0';
    }
    const TCase cases[] = {
        {"UTF-8 with BOM",
         "\xEF\xBB\xBF<bookproperties><title>" + title + "</title></bookproperties>"},
        {"Windows-1252 declared", eightBit},
        {"8-bit without declaration",
         "<bookproperties><title>Smith\x92s Dictionary \xE9</title></bookproperties>"},
        {"UTF-16 with BOM", utf16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(LoadBookpropertiesFromBytes(c.Bytes, "t.mbp").Title(), title);
    }

    // Written back, the document is UTF-8 and says so.
    const std::string xml = LoadBookpropertiesFromBytes(eightBit, "t.mbp").XML();
    EXPECT_NE(xml.find("encoding=\"UTF-8\""), std::string::npos);
    EXPECT_NE(xml.find(title), std::string::npos);
}

// All the characters in the title exist in Windows-1252: é is written as E9 and the curly quotes
// as 93 and 94. The raw bytes are checked first, so that a writer that kept UTF-8 could not pass
// by reading its own output back.
TEST(BookPropertiesTest, EightBitWriterRoundTrips) {
    TBookPropertiesDesc desc;
    desc.Title = "Caf\xC3\xA9 \xE2\x80\x9CNotes\xE2\x80\x9D";
    desc.EightBit = true;
    const std::string bytes = BookPropertiesFileText(desc);
    EXPECT_NE(bytes.find("encoding=\"windows-1252\""), std::string::npos);
    EXPECT_NE(bytes.find("Caf\xE9 \x93Notes\x94"), std::string::npos);
    std::istringstream stream(bytes);
    EXPECT_EQ(LoadBookpropertiesFromStream(stream).Title(), desc.Title);
}

TEST(BookPropertiesTest, ExternalEntitiesAreNotLoaded) {
    test::TTempDir dir;
    // The file really exists, so its text would be there to find if the entity were resolved.
    dir.Write("secret.txt", "SECRET");
    const std::string xml =
        "<?xml version=\"1.0\"?><!DOCTYPE bookproperties [<!ENTITY x SYSTEM "
        "\"file://" +
        dir.Folder() + "secret.txt\">]><bookproperties><title>&x;</title></bookproperties>";
    std::string title;
    // Either outcome is accepted: the loader may refuse the document, leaving the title empty, or
    // load it without the file's text.
    try {
        title = LoadBookpropertiesFromBytes(xml, "t.mbp").Title();
    } catch (const EBookPropertiesError&) {
    }
    EXPECT_EQ(title.find("SECRET"), std::string::npos);
}

TEST(BookPropertiesTest, CollectionsEditInPlace) {
    TXMLBookpropertiesType doc = NewBookproperties();
    // The collection can be held before its element exists; the first Add creates it.
    TXMLAuthorsType authors = doc.Authors();
    EXPECT_FALSE(authors.Exists());
    authors.Add().SetLast("B");
    authors.Insert(0).SetLast("A");
    authors.Add().SetLast("C");
    ASSERT_EQ(authors.Count(), 3);
    EXPECT_EQ(authors.GetAuthor(0).Last(), "A");
    // The authors go from B to A, B and then A, B, C. Deleting index 1 removes B, so C moves down
    // to 1 and index 2 is out of range.
    authors.Delete(1);
    EXPECT_EQ(authors.GetAuthor(1).Last(), "C");
    EXPECT_THROW(authors.GetAuthor(2), EBookPropertiesError);

    TXMLFontsType fonts = doc.Fonts();
    fonts.Add("Two");
    fonts.Insert(0, "One");
    EXPECT_EQ(fonts.GetFont(0), "One");
    EXPECT_EQ(fonts.GetFont(1), "Two");
    fonts.Clear();
    EXPECT_EQ(fonts.Count(), 0);

    TXMLAttributesType attributes = doc.Attributes();
    TXMLAttributeType a = attributes.Add();
    a.SetIdent("k");
    a.SetValue("v");
    // Reading the output again shows that the edits reached the document itself, including the
    // deletion, which leaves two authors.
    const auto reread = LoadBookpropertiesFromBytes(doc.XML(), "t.mbp");
    EXPECT_EQ(reread.Attributes().GetAttribute(0).Ident(), "k");
    EXPECT_EQ(reread.Attributes().GetAttribute(0).Value(), "v");
    EXPECT_EQ(reread.Authors().Count(), 2);
}

}  // namespace
}  // namespace orinthe
