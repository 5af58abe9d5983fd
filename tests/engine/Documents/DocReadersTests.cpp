// Tests of the document and notes readers: head scan, charset rules, paragraph and note
// positions, hit markup in whole and excerpt mode, and the opener's open and close counts.
#include "engine/Documents/DocReaders.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/Books/FileOpeners.h"
#include "engine/Books/MMFTypes.h"
#include "engine/Index/IDXTypes.h"
#include "foundation/Containers/GlobalTypes.h"
#include "support/TempDir.h"

namespace orinthe {
namespace {

// Single brackets stand in for real highlight markup, so the expected strings show at once which
// word was marked.
const std::string kOn = "[";
const std::string kOff = "]";

// Counts the opens and closes passed to a real opener.
class TCountingOpener : public IFileOpener {
  public:
    explicit TCountingOpener(TFileManager& manager) : FInner(NewFileOpener(manager)) {}

    std::unique_ptr<TMemoryMappedObject> Open(const std::string& name) override {
        // Counted before the inner call, so an open that throws is counted as well. A test can
        // therefore compare opens and closes even when opening fails.
        ++Opens;
        return FInner->Open(name);
    }
    void Close(const std::string& name) override {
        ++Closes;
        FInner->Close(name);
    }
    int64_t GetFileSize(const std::string& name) override { return FInner->GetFileSize(name); }

    int Opens = 0;
    int Closes = 0;

  private:
    std::shared_ptr<IFileOpener> FInner;
};

struct TCharsetCase {
    const char* Text;
    bool UTF8;
};

// The accepted declarations differ in quotes, blanks around the equals sign, letter case and a
// missing hyphen, and one sits inside an http-equiv content value. Each must be recognised, while
// a head with no declaration and no byte order mark counts as 8-bit.
TEST(DocReaderHeadTest, CharsetDeclarationAndByteOrderMark) {
    const std::string bom = "\xEF\xBB\xBF";
    const TCharsetCase cases[] = {
        {"<html><head><meta charset=\"utf-8\"></head><body></body>", true},
        {"<html><head><meta charset = 'UTF8'></head><body>", true},
        {"<head><meta http-equiv=Content-Type content=\"text/html; charset=Utf-8\"><body>", true},
        {"<head><meta charset=windows-1252></head>", false},
        {"<head></head><body>no declaration</body>", false},
    };
    for (const TCharsetCase& c : cases) {
        EXPECT_EQ(ScanDocumentHead(c.Text).IsUTF8(), c.UTF8) << c.Text;
    }
    EXPECT_TRUE(ScanDocumentHead(bom + "<head></head>").IsUTF8());
    // A declared 8-bit charset wins over the byte order mark.
    EXPECT_FALSE(ScanDocumentHead(bom + "<head><meta charset=\"windows-1252\"></head>").IsUTF8());
    // Only the head counts.
    EXPECT_FALSE(ScanDocumentHead("<head></head><body>charset=utf-8</body>").IsUTF8());
}

TEST(DocReaderHeadTest, ScanOptionsFollowTheHead) {
    // There is no head tag here; the meta tag in front of the body still counts as part of the
    // head. The third option follows the charset, and passing true turns the second option from 1
    // to 0.
    const TDocumentHead utf8 = ScanDocumentHead("<meta charset=utf-8><body>");
    const TDocumentHead ansi = ScanDocumentHead("<body>");
    EXPECT_EQ(DocumentScanOptions(utf8, false), MakeScanOptions(0, 1, 1, 0));
    EXPECT_EQ(DocumentScanOptions(ansi, false), MakeScanOptions(0, 1, 0, 0));
    EXPECT_EQ(DocumentScanOptions(ansi, true), MakeScanOptions(0, 0, 0, 0));
}

class DocReaderTest : public ::testing::Test {
  protected:
    // Writes the file, opens it through the counting opener and sets the brackets, so a test only
    // has to build the reader and its hits. A second call in the same test would write over the
    // same doc.htm.
    std::string Open(TDocReader& reader, const std::string& content) {
        const std::string path = FDir.Write("doc.htm", content);
        reader.Open(path, FOpener, {-1, 3});
        reader.SetSearchTermHiLiteOn(kOn);
        reader.SetSearchTermHiLiteOff(kOff);
        return path;
    }

    test::TTempDir FDir;
    TFileManager FManager;
    // Built from FManager by its initializer, so it has to be declared after it.
    std::shared_ptr<TCountingOpener> FOpener = std::make_shared<TCountingOpener>(FManager);
};

TEST_F(DocReaderTest, ParagraphsAreCountedFromTheHeadEnd) {
    TDocReader reader(3);
    Open(reader,
         "<html><head><title>T</title></head><body><p>alpha beta</p>"
         "<div>gamma delta</div></body></html>");
    // Positions count the paragraphs from 1, here the p and then the div, while words count from
    // 0: beta is word 1 of paragraph 1 and gamma word 0 of paragraph 2. The words of the title are
    // not counted among them.
    TOccurrenceList hits;
    hits.AddOccurrence(1, 1, 1);
    hits.AddOccurrence(2, 0, 1);
    // With true for the whole text, each hit also gets an anchor named by its position and word,
    // such as 2x0.
    const std::string text = reader.GetHitsText(hits, true, false);
    EXPECT_EQ(text,
              "</head><body><p>alpha <a id=fssa name=1x1></a>[beta]</p><div>"
              "<a id=fssa name=2x0></a>[gamma] delta</div></body></html>");
    // The page head stops just before the closing head tag, where the text of GetHitsText begins,
    // so the two join into a full page with the given insert between them.
    EXPECT_EQ(reader.GetPageHead(0, "<x>", ""), "<html><head><title>T</title><x>");
}

TEST_F(DocReaderTest, HitsAtFirstAndLastWordOfADocument) {
    TDocReader reader(0);
    const std::string body = "<body><p>one two three</p>";
    Open(reader, "<head></head>" + body);
    TOccurrenceList hits;
    // Words 0 and 2 are the ends of the paragraph, with text tags directly beside them. The marks
    // must go between tag and word, not outside the tag.
    hits.AddOccurrence(1, 0, 1);
    hits.AddOccurrence(1, 2, 1);
    const std::string text = reader.GetHitsText(hits, true, false);
    EXPECT_EQ(text,
              "</head><body><p><a id=fssa name=1x0></a>[one] two "
              "<a id=fssa name=1x2></a>[three]</p>");
    // With whole set, the result ends with the file's last byte.
    EXPECT_EQ(text.back(), '>');
}

TEST_F(DocReaderTest, Utf8DocumentHitsLandOnTheirWords) {
    TDocReader reader(0);
    Open(reader,
         "<head><meta charset=\"utf-8\"></head><body><p>caf\xC3\xA9 na\xC3\xAFve "
         "fin</p>");
    // If the charset were missed, the two-byte letters could split words and shift the numbers, so
    // the test stops here before looking at hits.
    ASSERT_TRUE(reader.IsUTF8());
    TOccurrenceList hits;
    hits.AddOccurrence(1, 1, 1);
    hits.AddOccurrence(1, 2, 1);
    // Without the whole text, the paragraph's tags and the hit anchors are left out. Both hits are
    // in one sentence, so no ellipsis appears.
    EXPECT_EQ(reader.GetHitsText(hits, false, false), "caf\xC3\xA9 [na\xC3\xAFve] [fin]");
}

TEST_F(DocReaderTest, EightBitDocumentHitsLandOnTheirWords) {
    TDocReader reader(0);
    Open(reader, "<head><meta charset=windows-1252></head><body><p>caf\xE9 don't stop</p>");
    ASSERT_FALSE(reader.IsUTF8());
    TOccurrenceList hits;
    // The apostrophe does not split a word: caf\xE9 is 0, don't is 1 and stop is 2. Were it a
    // break, word 2 would not be stop.
    hits.AddOccurrence(1, 0, 1);
    hits.AddOccurrence(1, 2, 1);
    EXPECT_EQ(reader.GetHitsText(hits, true, false),
              "</head><body><p><a id=fssa name=1x0></a>[caf\xE9] don't "
              "<a id=fssa name=1x2></a>[stop]</p>");
}

TEST_F(DocReaderTest, ExcerptsAreSentencesJoinedByEllipsis) {
    TDocReader reader(0);
    Open(reader,
         "<head></head><body><p>First words here. Middle part is long. Last one "
         "ends.</p>");
    TOccurrenceList hits;
    // Counting runs on through the whole paragraph, not sentence by sentence: First 0, words 1,
    // here 2, Middle 3 and so on up to ends 9. The middle sentence holds no hit, so the ellipsis
    // takes its place.
    hits.AddOccurrence(1, 1, 1);
    hits.AddOccurrence(1, 9, 1);
    const std::string text = reader.GetHitsText(hits, false, false);
    EXPECT_EQ(text.find("Middle"), std::string::npos) << text;
    EXPECT_NE(text.find("[words]"), std::string::npos) << text;
    EXPECT_NE(text.find(" <b>...</b> "), std::string::npos) << text;
    EXPECT_EQ(text, "First [words] here. <b>...</b> Last one [ends].");
}

TEST_F(DocReaderTest, WordBeyondItsParagraphFails) {
    TDocReader reader(0);
    Open(reader, "<head></head><body><p>one two</p>");
    TOccurrenceList hits;
    // The paragraph has only words 0 and 1. A hit that the text cannot satisfy is an error, not a
    // mark that is silently dropped.
    hits.AddOccurrence(1, 5, 1);
    EXPECT_THROW(reader.GetHitsText(hits, true, false), EInternalException);
}

TEST_F(DocReaderTest, NotAnHtmlFileFailsAndReleasesTheFile) {
    TDocReader reader(0);
    const std::string path = FDir.Write("plain.txt", "just text");
    try {
        reader.Open(path, FOpener, {});
        FAIL();
    } catch (const EDocumentOpenError& e) {
        EXPECT_EQ(std::string(e.what()), "Could not open " + path + ". Not a valid html file.");
    }
    // The reader is still in scope at this point, so the close was made by the failed Open itself
    // and not by the destructor.
    EXPECT_EQ(FOpener->Opens, 1);
    EXPECT_EQ(FOpener->Closes, 1);
}

TEST_F(DocReaderTest, OpenAndCloseGoThroughTheOpenerOnce) {
    {
        TDocReader reader(4);
        Open(reader, "<head></head><body>");
        EXPECT_EQ(FOpener->Opens, 1);
        reader.Close();
        // A second Close must not reach the opener again, and neither must the destructor at the
        // end of this block.
        reader.Close();
        EXPECT_EQ(FOpener->Closes, 1);
        // The helper opens with the id {-1, 3}, but the number given to the constructor is the one
        // reported.
        EXPECT_EQ(reader.GetBookID(), (TBookID{-1, 4}));
        EXPECT_EQ(reader.GetBookType(), 7);
    }
    EXPECT_EQ(FOpener->Closes, 1);
    {
        TDocReader reader(4);
        Open(reader, "<head></head><body>");
    }
    // This reader was never closed by hand; its destructor released the file, taking the count
    // from 1 to 2.
    EXPECT_EQ(FOpener->Closes, 2);
}

TEST_F(DocReaderTest, NotesHitIsMarkedAfterItsNoteAnchor) {
    TNotesReader reader;
    Open(reader,
         "<head></head><body><A id=4></A><DIV></DIV><DIV>note four</DIV><A id=5></A>"
         "<DIV></DIV><DIV>note five</DIV></body>");
    EXPECT_EQ(reader.GetBookType(), 8);
    EXPECT_EQ(reader.GetBookID(), (TBookID{0, 0}));
    TOccurrenceList hits;
    // For notes the position is the key in the anchor, not a paragraph count, and the words start
    // again at each anchor: note is 0 and five is 1. Note 4 also has a word 1, which must stay
    // unmarked.
    hits.AddOccurrence(5, 1, 1);
    EXPECT_EQ(reader.GetHitsText(hits, true, false),
              "</head><body><A id=4></A><DIV></DIV><DIV>note four</DIV><A id=5></A><DIV></DIV>"
              "<DIV>note <a id=fssa name=5x1></a>[five]</DIV></body>");
}

}  // namespace
}  // namespace orinthe
