#include "reading/Frames/Core/TopicFrames.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/Documents/TopicParser.h"
#include "engine/Readers/BookReadingUtils.h"
#include "readingcore/Frames/TopicBookFixtures.h"
#include "readingcore/ReadingFixtures.h"

namespace orinthe::test {
namespace {

// Every formatter call as one line.
class TRecordingFormatter : public IDataFormatter {
  public:
    std::vector<std::string> Calls;
    void WriteText(const std::string& t) override { Calls.push_back("text " + t); }
    void WriteLine(const std::string& t) override { Calls.push_back("line " + t); }
    void LineBreak() override { Calls.push_back("br"); }
    void BeginRow(const std::string&) override { Calls.push_back("row"); }
    void EndRow() override { Calls.push_back("/row"); }
    void WriteCell(const std::string& t, bool) override { Calls.push_back("cell " + t); }
    void BeginList() override { Calls.push_back("ul"); }
    void EndList() override { Calls.push_back("/ul"); }
    void WriteListItem(const std::string& t) override { Calls.push_back("li " + t); }
    // Style, superscript and color calls are left out of the record, so the expected lists hold
    // text and structure alone.
    void BeginStyle(int32_t) override {}
    void EndStyle(int32_t) override {}
    void BeginSuperscript() override {}
    void EndSuperscript() override {}
    void BeginColor(uint32_t) override {}
    void EndColor() override {}
    bool IsEmpty() override { return Calls.empty(); }
    void WriteRaw(const std::string& t) override { Calls.push_back("raw " + t); }
};

// Runs parser and writer together, so an expected list covers both steps.
std::vector<std::string> Outline(const std::string& html) {
    TTopicNode root;
    ParseTopicOutline(html, root);
    TRecordingFormatter f;
    WriteTopicOutline(root, true, f);
    return f.Calls;
}

TEST(TopicFrames, TheStartPositionFollowsTocPathThenSecThenBlock) {
    TReadingFixture fixture;
    std::vector<std::pair<std::string, std::string>> topics;
    for (int i = 0; i < 30; ++i) topics.push_back({"Topic " + std::to_string(i), ""});
    const auto reader = fixture.Open(TopicalBookText(4, 2, topics), "topics");
    // The positions in the table rest on this layout, so a different count stops the test here.
    ASSERT_EQ(reader->GetSectionCount(), 31);
    struct Case {
        TParamLines params;
        int32_t position;
    };
    // An unreadable block number counts as block 1 and gives position 0, while a readable one out
    // of range, such as FF (255), gives 1. With both keys present "sec" beats "block": 7, not 2.
    const Case cases[] = {
        {{}, 1},
        {{"sec=7"}, 7},
        {{"sec=seven"}, 1},
        // Hexadecimal, anything from "#" on ignored: block 26 starts at position 25.
        {{"block=1A#Genesis"}, 25},
        {{"block=3"}, 2},
        // Unreadable: block 1.
        {{"block=zz"}, 0},
        // Outside the text sections: the top of the book, no error.
        {{"block=FF"}, 1},
        {{"block=0"}, 1},
        {{"sec=7", "block=3"}, 7},
        {{"TocPath=Topic 12"}, 12},
        // A path that names nothing wins over "sec" too.
        {{"TocPath=Nothing", "sec=7"}, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TopicStartPosition(*reader, c.params), c.position)
            << (c.params.empty() ? "" : c.params.front());
}

TEST(TopicFrames, CaptionsAreTextWithEntitiesDecodedAndBlanksJoined) {
    // Runs of blanks and line ends shrink to one blank and vanish at the ends, and a non-breaking
    // space becomes a plain one. An unknown entity, a lone "&" and a lone "<" stay as they are.
    // Numeric entities may be hexadecimal or decimal: 41 hex is "A", 66 decimal is "B".
    const std::pair<std::string, std::string> cases[] = {
        {"Tom &amp; Jerry", "Tom & Jerry"}, {"  two\r\n   lines ", "two lines"},
        {"a&nbsp;b", "a b"},                {"&bogus; & <", "&bogus; & <"},
        {"&#x41;&#66;", "AB"},
    };
    for (const auto& [raw, text] : cases) EXPECT_EQ(TopicCaptionText(raw, true), text) << raw;
    // An 8-bit book's bytes are Windows-1252.
    EXPECT_EQ(TopicCaptionText("caf\xE9 \x93x\x94", false), "caf\xC3\xA9 \xE2\x80\x9Cx\xE2\x80\x9D");
}

TEST(TopicFrames, TheOutlineExportsAsNestedListsAllClosedAndEscaped) {
    // The last entry two levels deep: both lists close at the end.
    EXPECT_EQ(Outline("<ul><li>History</li><ul><li><a href=\"bible:Jn 3:16\">Jn 3:16</a></li>"
                      "<li>Kings</li><ul><li><a href=\"bible:Ps 1:1\">Ps 1:1</a></li></ul></ul>"
                      "</ul>"),
              (std::vector<std::string>{"text History", "ul", "li Jn 3:16", "br", "text Kings",
                                        "ul", "li Ps 1:1", "/ul", "/ul"}));
    // Ending with a top-level leaf: no list end is left to write. Two lines of one level are
    // parted by a line break; a caption "<&" stays text.
    TTopicNode root;
    root.AddChild()->Caption = "Folder";
    root.GetChild(0)->AddChild()->Caption = "Child";
    root.AddChild()->Caption = "<&";
    root.AddChild()->Caption = "Last";
    TRecordingFormatter f;
    WriteTopicOutline(root, true, f);
    // A break parts the two neighbouring leaves, but none follows the closed list or the last
    // line. The node holds the caption unescaped; escaping happens on the way out.
    EXPECT_EQ(f.Calls, (std::vector<std::string>{"text Folder", "ul", "text Child", "/ul",
                                                 "text &lt;&amp;", "br", "text Last"}));
    EXPECT_TRUE(Outline("").empty());
}

TEST(TopicFrames, TheExportWritesItsTitleAndOutlineByTagName) {
    TTopicNode root;
    root.AddChild()->Caption = "Entry";
    TTopicsExport exporter(TopicExportTitle("Nave <Topics>", "Love & Hate"), root, true);
    EXPECT_EQ(exporter.GetTemplateName(), "Topics");
    TRecordingFormatter f;
    // Tag names match without regard to case. A tag the export does not handle, here "appname",
    // writes nothing, so the record ends after the outline.
    exporter.WriteTag("NAME", f);
    exporter.WriteTag("data", f);
    exporter.WriteTag("appname", f);
    EXPECT_EQ(f.Calls, (std::vector<std::string>{
                           "line Nave &lt;Topics&gt; for Love &amp; Hate", "text Entry"}));
}

// A headword list whose filter fails whenever it is given a cache, after taking the text as its
// filter (as the book's own list does); the same text again changes nothing.
class TCacheRefusingTopics : public IMainTopics {
  public:
    // Starting at "*" keeps the first real filter text from being taken for a repeat.
    std::string Filter = "*";
    bool Filtered = false;
    int WithCache = 0;
    // The text is stored before the error is thrown, so a second call with the same text returns
    // at once and leaves Filtered false. A caller that wants to retry without the cache has to set
    // some other text in between.
    void SetFilter(std::string_view text, ITOCCache* cache) override {
        if (text == Filter) return;
        Filter = std::string(text);
        Filtered = false;
        if (cache) ++WithCache;
        if (cache) throw std::runtime_error("cache folder is read-only");
        Filtered = true;
    }
    void SetGroup(int32_t) override {}
    std::string_view GetName(int32_t) override { return {}; }
    std::string GetCaption(int32_t, bool) override { return {}; }
    int32_t GetPosition(int32_t) override { return 0; }
    int32_t GetFullListRow(int32_t row) override { return row; }
    int32_t GetCount() override { return 0; }
    int32_t FindByPosition(int32_t, int32_t&) override { return -1; }
    int32_t NextRow(int32_t row) override { return row + 1; }
    int32_t PriorRow(int32_t row) override { return row - 1; }
    bool IsFromContents() override { return true; }
    int32_t GetGroupCount() override { return 0; }
    std::string GetGroupName(int32_t) override { return {}; }
    // The last row lies before the first, which makes the range empty.
    std::pair<int32_t, int32_t> GetGroupRange(int32_t) override { return {0, -1}; }
};

TEST(TopicFrames, TheHeadwordListFiltersByPrefixAndACacheErrorLosesNothing) {
    // Declared before the reader because the opener factory keeps a pointer to this object.
    TTopicLibrary library;
    const auto reader =
        OpenBookReader(library.Book({21, 1}), *library.Manager, library.Openers());
    TTopicHeadwordList list(reader->GetMainTopics());
    list.SetFilter("je");
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetItem(0), "Jericho");
    EXPECT_EQ(list.GetItem(1), "Jerusalem");
    // Jerusalem is row 1 of the filtered list and also row 1 of the full list Jericho, Jerusalem,
    // Love.
    EXPECT_EQ(list.MapIndex(1), 1);
    // An empty filter shows the whole list here, whereas the word list of the word view becomes
    // empty.
    list.SetFilter("");
    EXPECT_EQ(list.GetCount(), 3);
    list.SetFilter("x");
    EXPECT_EQ(list.GetCount(), 0);

    auto refusing = std::make_shared<TCacheRefusingTopics>();
    TTopicHeadwordList guarded(refusing);
    EXPECT_NO_THROW(guarded.SetFilter("ab"));
    // One attempt with the cache is allowed. Filtered being true afterwards proves that a later
    // attempt without it got past the check for a repeated text.
    EXPECT_EQ(refusing->WithCache, 1);
    EXPECT_EQ(refusing->Filter, "ab");
    EXPECT_TRUE(refusing->Filtered);
}

}  // namespace
}  // namespace orinthe::test
