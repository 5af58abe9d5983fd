/*
 * Checks the path from XML text to usable toolbar data. The reader sorts toolbars and command sets
 * into two lists, keeps many values as plain text, and raises EToolbarDefinitionError for
 * documents it can't use. Lookups by name and kind then ignore case, and ResolveItemSize combines
 * an item's own size with its toolbar's size table. Most tests feed in small inline documents, and
 * the last one covers the picture map, which reports bad lines with the same error type.
 */
#include "shell/Toolbars/Core/ToolbarDefinitions.h"

#include <gtest/gtest.h>

#include <string>

#include "shell/Toolbars/Core/PictureMaps.h"

namespace orinthe {
namespace {

// Adds the root element the reader insists on, so a test gives only the elements it is about. The
// refusal tests pass their whole text themselves, because there the root may be what is wrong.
TXMLResourcesType Read(const std::string& body) {
    return ReadToolbarDefinitions("<resources>" + body + "</resources>", "test.xml");
}

// The error's message, or "" when the document reads.
std::string ReadError(const std::string& text) {
    // Only the reader's own error type is caught. Any other exception leaves this function and
    // fails the test, so a refusal counts only when it comes as EToolbarDefinitionError.
    try {
        ReadToolbarDefinitions(text, "test.xml");
    } catch (const EToolbarDefinitionError& e) {
        return e.what();
    }
    return "";
}

// Toolbars and command sets may alternate in the document, and each kind still lands in its own
// list. "two" and "TWO" are the same name to the lookup, so the first in the document wins: asking
// for "TWO" gives height 21, not 22.
TEST(ToolbarDefinitions, FindsToolbarsAndSetsByNameAcrossInterleavedElements) {
    const auto doc = Read(R"(<toolbar name="One" height="20"/><commandset name="Pens"/>)"
                          R"(<toolbar name="two" height="21"/><commandset name="Files"/>)"
                          R"(<toolbar name="TWO" height="22"/>)");
    ASSERT_EQ(doc.Toolbars.size(), 3u);
    ASSERT_EQ(doc.CommandSets.size(), 2u);
    struct Case {
        const char* name;
        int32_t height;  // 0: none
    } cases[] = {{"one", 20}, {"Two", 21}, {"two", 21}, {"TWO", 21}, {"three", 0}, {"", 0}};
    // A height of 0 can stand for "not found" because every toolbar in this document has a height
    // above 0.
    for (const auto& c : cases) {
        const TXMLToolbarType* t = FindToolbarDef(doc, c.name);
        EXPECT_EQ(t ? t->Height : 0, c.height) << c.name;
    }
    ASSERT_NE(FindCommandSetDef(doc, "FILES"), nullptr);
    EXPECT_EQ(FindCommandSetDef(doc, "FILES")->Name, "Files");
    EXPECT_EQ(FindCommandSetDef(doc, "Other"), nullptr);
}

// Covers three states of an optional element: absent, filled and empty. Absent and empty elements
// both give false or 0, and a height holding only a blank counts as empty. An item without a name
// is still read, with an empty Name.
TEST(ToolbarDefinitions, ItemValuesAndTheirDefaults) {
    const auto doc =
        Read(R"(<toolbar name="T" height="24" wrappable="maybe" pattern="x" color="#zz">
        <contents>
          <item name="Plain"><kind>imagebutton</kind><image>Pic</image></item>
          <item name="Full"><kind>ImageButton</kind><image>A</image><caption>Go</caption>
            <align>anywhere</align><hint>Tip</hint><twostate>true</twostate>
            <disabledimage>B</disabledimage><ismenu>TRUE</ismenu><width>40</width>
            <height>18</height></item>
          <item name="Empty"><kind>ImageButton</kind><twostate/><ismenu></ismenu><width/>
            <height> </height></item>
          <item><kind>Label</kind></item>
        </contents></toolbar>)");
    const TXMLToolbarType& t = doc.Toolbars.at(0);
    // These attributes are kept as written, even when the text makes no sense as a flag or colour,
    // so the reader does not refuse them.
    EXPECT_EQ(t.Wrappable, "maybe");
    EXPECT_EQ(t.Pattern, "x");
    EXPECT_EQ(t.Color, "#zz");
    ASSERT_EQ(t.Contents.size(), 4u);
    const TXMLItemType& plain = t.Contents[0];
    // Kind keeps the document's spelling; only FindItemKind evens out the case.
    EXPECT_EQ(plain.Kind, "imagebutton");
    EXPECT_EQ(FindItemKind(plain.Kind), TItemKind::ikImageButton);
    EXPECT_FALSE(plain.TwoState);
    EXPECT_FALSE(plain.IsMenu);
    EXPECT_EQ(plain.Width, 0);
    EXPECT_EQ(plain.Height, 0);
    const TXMLItemType& full = t.Contents[1];
    EXPECT_EQ(full.Caption, "Go");
    EXPECT_EQ(full.Align, "anywhere");
    EXPECT_EQ(full.Hint, "Tip");
    EXPECT_TRUE(full.TwoState);
    EXPECT_EQ(full.DisabledImage, "B");
    EXPECT_TRUE(full.IsMenu);
    EXPECT_EQ(full.Width, 40);
    EXPECT_EQ(full.Height, 18);
    const TXMLItemType& empty = t.Contents[2];
    EXPECT_FALSE(empty.TwoState);
    EXPECT_FALSE(empty.IsMenu);
    EXPECT_EQ(empty.Width, 0);
    EXPECT_EQ(empty.Height, 0);
    EXPECT_EQ(t.Contents[3].Name, "");
}

TEST(ToolbarDefinitions, CommandsKeepDocumentOrder) {
    const auto doc = Read(R"(<commandset name="Files"><command name="new" image="New" hint="New"/>
        <command name="open" hint="Open..."/></commandset>)");
    const auto& commands = doc.CommandSets.at(0).Commands;
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0].Name, "new");
    EXPECT_EQ(commands[0].Image, "New");
    EXPECT_EQ(commands[1].Name, "open");
    EXPECT_EQ(commands[1].Image, "");
    EXPECT_EQ(commands[1].Hint, "Open...");
}

// A name outside the list gives no value instead of an error, so "Button" is not taken for an
// image button.
TEST(ToolbarDefinitions, KindNamesIgnoreCase) {
    struct Case {
        const char* name;
        std::optional<TItemKind> kind;
    } cases[] = {
        {"spacer", TItemKind::ikSpacer},
        {"BLANK", TItemKind::ikBlank},
        {"imagebutton", TItemKind::ikImageButton},
        {"grabhandle", TItemKind::ikGrabHandle},
        {"scripturecombo", TItemKind::ikScriptureCombo},
        {"VIRTUALCOMBO", TItemKind::ikVirtualCombo},
        {"combobox", TItemKind::ikComboBox},
        {"datepicker", TItemKind::ikDatePicker},
        {"label", TItemKind::ikLabel},
        {"Button", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(FindItemKind(c.name), c.kind) << c.name;
}

// Sizes come from the toolbar's table, matched by kind without regard to case, and the kind
// decides which of them count. An image button takes both, and its own width or height replaces
// the table's when it is above 0: "iw" gets 44 from itself and 22 from the table, while "iz" with
// -3 and 0 falls back to 30 by 22. Blanks and virtual combos take only the table's width. Labels
// and spacers get nothing even though the table has entries for them.
TEST(ToolbarDefinitions, SizeResolution) {
    const auto doc = Read(R"(<toolbar name="T" height="24"><sizes>
          <size kind="Blank" width="7" height="1"/><size kind="blank" width="99" height="99"/>
          <size kind="ImageButton" width="30" height="22"/>
          <size kind="VirtualCombo" width="150" height="20"/>
          <size kind="Label" width="80" height="20"/><size kind="spacer" width="80" height="20"/>
        </sizes><contents>
          <item name="b"><kind>blank</kind></item>
          <item name="i"><kind>ImageButton</kind></item>
          <item name="iw"><kind>ImageButton</kind><width>44</width></item>
          <item name="ih"><kind>ImageButton</kind><height>12</height></item>
          <item name="iz"><kind>ImageButton</kind><width>-3</width><height>0</height></item>
          <item name="v"><kind>virtualcombo</kind><width>10</width><height>10</height></item>
          <item name="c"><kind>ComboBox</kind></item>
          <item name="l"><kind>Label</kind></item>
          <item name="s"><kind>spacer</kind></item>
          <item name="x"><kind>Unknown</kind></item>
        </contents></toolbar>)");
    const TXMLToolbarType& t = doc.Toolbars.at(0);
    struct Case {
        const char* item;
        std::optional<int32_t> width, height;
    } cases[] = {
        {"b", 7, std::nullopt},  // the first entry of its kind only
        {"i", 30, 22},
        {"iw", 44, 22},
        {"ih", 30, 12},
        {"iz", 30, 22},
        {"v", 150, std::nullopt},  // only image buttons take their own sizes
        {"c", std::nullopt, std::nullopt},
        {"l", std::nullopt, std::nullopt},
        {"s", std::nullopt, std::nullopt},
        {"x", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const TXMLItemType* item = nullptr;
        for (const auto& i : t.Contents)
            if (i.Name == c.item) item = &i;
        // Stops here if the case names an item the document lacks, as the pointer is dereferenced
        // next.
        ASSERT_NE(item, nullptr) << c.item;
        const TItemSize size = ResolveItemSize(t, *item);
        EXPECT_EQ(size.Width, c.width) << c.item;
        EXPECT_EQ(size.Height, c.height) << c.item;
    }
}

// Each message must lead to the spot: the expected parts are the file, toolbar, item or attribute
// names and the offending text, not the full wording, so a message may be rephrased as long as it
// keeps them. The blank size without a height is refused although a blank never gets a height from
// the table, so an entry in use must be complete. The long line puts the unclosed tag more than a
// million bytes into the text.
TEST(ToolbarDefinitions, RefusesDocumentsItCannotUse) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> inMessage;  // every one is in the message
    } cases[] = {
        {"no height",
         R"(<resources><toolbar name="Main"/></resources>)",
         {"test.xml", "\"Main\"", "\"height\""}},
        {"height not a number",
         R"(<resources><toolbar name="Main" height="tall"/></resources>)",
         {"\"Main\"", "\"tall\"", "not a number"}},
        {"height empty",
         R"(<resources><toolbar name="Main" height=""/></resources>)",
         {"\"Main\"", "not a number"}},
        {"used size without height",
         R"(<resources><toolbar name="T" height="2"><sizes><size kind="blank" width="3"/></sizes>
            <contents><item name="b"><kind>Blank</kind></item></contents></toolbar></resources>)",
         {"\"T\"", "\"blank\"", "\"height\""}},
        {"used size width not a number",
         R"(<resources><toolbar name="T" height="2"><sizes><size kind="ComboBox" width="x"
            height="3"/></sizes><contents><item name="c"><kind>combobox</kind></item></contents>
            </toolbar></resources>)",
         {"\"T\"", "\"width\"", "\"x\""}},
        {"item width not a number",
         R"(<resources><toolbar name="T" height="2"><contents><item name="b">
            <kind>ImageButton</kind><width>wide</width></item></contents></toolbar></resources>)",
         {"\"b\"", "\"T\"", "\"wide\""}},
        {"item Boolean",
         R"(<resources><toolbar name="T" height="2"><contents><item name="b">
            <kind>ImageButton</kind><twostate>yes</twostate></item></contents></toolbar></resources>)",
         {"\"b\"", "\"twostate\"", "\"yes\""}},
        {"not well-formed",
         "<resources><toolbar name=\"T\" height=\"2\">",
         {"test.xml", "not well-formed", "at byte"}},
        {"unclosed tag on a long line",
         "<resources>" + std::string(1 << 20, 'x') + "<toolbar",
         {"test.xml", "at byte"}},
        {"other root", "<toolbars/>", {"test.xml", "\"resources\""}},
        {"empty", "", {"test.xml"}},
    };
    for (const auto& c : cases) {
        const std::string message = ReadError(c.text);
        // An empty message means the document was accepted, so there is nothing left to search.
        ASSERT_FALSE(message.empty()) << c.name;
        for (const auto& part : c.inMessage)
            EXPECT_NE(message.find(part), std::string::npos) << c.name << ": " << message;
    }
}

// Numbers are demanded only from entries that are used, meaning the first of a kind that some item
// has. The bare "blank" and "ComboBox" entries would otherwise be refused for their missing width
// and height.
TEST(ToolbarDefinitions, UnusedSizeEntriesNeedNoNumbers) {
    // The second "blank" entry is never used, and no item is a combo box.
    const auto doc = Read(R"(<toolbar name="T" height="2"><sizes>
        <size kind="blank" width="4" height="1"/><size kind="blank"/><size kind="ComboBox"/>
        </sizes><contents><item name="b"><kind>blank</kind></item></contents></toolbar>)");
    EXPECT_EQ(ResolveItemSize(doc.Toolbars[0], doc.Toolbars[0].Contents[0]).Width, 4);
}

TEST(ToolbarDefinitions, MissingFileNamesTheFile) {
    try {
        LoadToolbarDefinitions("/nonexistent/orinthe/toolbars.xml");
        // Reached only when the load does not throw, which would let a missing file pass for a
        // readable one.
        FAIL();
    } catch (const EToolbarDefinitionError& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent/orinthe/toolbars.xml"),
                  std::string::npos);
    }
}

// An entry is a name, blanks or tabs, and a picture: a theme file, a "qt:" standard icon or a
// "swatch:" colour. Comment lines, empty lines, a carriage return at the line end and blanks
// around the entry are all passed over.
TEST(PictureMap, ReadsTheThreeFormsAndRefusesBadLines) {
    // The adjoining literals join into one text, so "Back" and its file stand on the same line.
    const auto map = ReadPictureMap(
        "# comment\n\nBack  "
        "actions/go-previous.png\r\nChevron\tqt:SP_ToolBarHorizontalExtensionButton\n"
        "  Pen0 swatch:#FF40FF  \n",
        "pictures.map");
    ASSERT_EQ(map.size(), 3u);
    EXPECT_EQ(map[0].ThemeFile, "actions/go-previous.png");
    EXPECT_EQ(FindPicture(map, "chevron")->StandardIcon, "SP_ToolBarHorizontalExtensionButton");
    // The # inside the swatch value belongs to the colour and does not start a comment.
    EXPECT_EQ(FindPicture(map, "PEN0")->Swatch, "#FF40FF");
    EXPECT_EQ(FindPicture(map, "Other"), nullptr);
    // The first text has a name without a picture. The second gives one name twice, as names that
    // differ only in case are the same.
    for (const char* bad : {"Back\n", "Back a.png\nback b.png\n"})
        EXPECT_THROW(ReadPictureMap(bad, "pictures.map"), EToolbarDefinitionError) << bad;
}

}  // namespace
}  // namespace orinthe
