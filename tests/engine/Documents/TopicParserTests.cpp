#include "engine/Documents/TopicParser.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/Documents/TopicNodes.h"

namespace orinthe {
namespace {

// The tree as text: one line per node, indented by depth, "Caption [link|target]".
void Print(const TTopicNode& node, int depth, std::string& out) {
    out += std::string(static_cast<size_t>(depth) * 2, ' ') + node.Caption;
    if (!node.Link.empty() || !node.Target.empty())
        out += " [" + node.Link + "|" + node.Target + "]";
    out += "\n";
    for (int32_t i = 0; i < node.GetChildCount(); ++i) Print(*node.GetChild(i), depth + 1, out);
}

std::string Tree(std::string_view outline) {
    TTopicNode root;
    ParseTopicOutline(outline, root);
    std::string out;
    Print(root, 0, out);
    return out;
}

TEST(TopicParser, Outlines) {
    const std::pair<const char*, const char*> cases[] = {
        {"<ul><li><a href=mercy.htm>Mercy</a></li><li>Faith</li></ul>",
         "ROOT\n  Mercy [mercy.htm|mercy.htm]\n  Faith\n"},
        {"<UL>\n <LI><A HREF=\"love.htm\">Love</A></LI>\n</UL>",
         "ROOT\n  Love [love.htm|love.htm]\n"},
        // A nested list after an item's end holds that item's children.
        {"<ul><li>Sin</li><ul><li>Pride</li><li>Envy</li></ul><li>Grace</li></ul>",
         "ROOT\n  Sin\n    Pride\n    Envy\n  Grace\n"},
        // A list nested before the item's end: the text before it is the item's caption.
        {"<ul><li>Lineage of\n<ul><li>Pride</li><li><a href=e.htm>Envy</a></li></ul></li>"
         "<li>Grace</li></ul>",
         "ROOT\n  Lineage of\n    Pride\n    Envy [e.htm|e.htm]\n  Grace\n"},
        {"<ul><li><a href=s.htm>Sin</a> <UL><li>Pride</li></UL></li></ul>",
         "ROOT\n  Sin [s.htm|s.htm]\n    Pride\n"},
        {"<ul><li>See <a href=x.htm>Love</a></li></ul>", "ROOT\n  See Love [x.htm|x.htm]\n"},
        // An anchor around a picture: the caption follows it and the node is no link.
        {"<ul><li><a href=p.htm><img src=p.gif></a>Pictures</li></ul>",
         "ROOT\n  Pictures [|p.htm]\n"},
        // Other tags inside an item hide their text.
        {"<ul><li><b>Bold</b></li><li>Plain</li></ul>", "ROOT\n  Plain\n"},
        {"<html><head><title>x</title><ul><li>Hidden</li></ul></head><body><ul><li>Shown</li>"
         "</ul></body></html>",
         "ROOT\n  Shown\n"},
        {"Only text, no tags", "ROOT\n"},
        {"", "ROOT\n"},
        // Attributes of an item's opening tag are not part of its caption.
        {"<ul><li class=x>Hope</li></ul>", "ROOT\n  Hope\n"},
        // The first attribute gives the target, quoted or not, whatever follows.
        {"<ul><li><a href=\"a b.htm\" class=\"t\">Joy</a></li></ul>",
         "ROOT\n  Joy [a b.htm|a b.htm]\n"},
        {"<ul><li><a name='top' href=y.htm>Peace</a></li></ul>", "ROOT\n  Peace [top|top]\n"},
        // An anchor outside an item makes no node.
        {"<a href=z.htm>Loose</a><ul><li>In</li></ul>", "ROOT\n  In\n"},
        // More "/ul" than "ul" stays at the root.
        {"</ul></ul><ul><li>A</li></ul>", "ROOT\n  A\n"},
    };
    for (auto [outline, tree] : cases) EXPECT_EQ(Tree(outline), tree) << outline;
}

TEST(TopicParser, DamagedOutlinesEndTheParse) {
    const std::pair<const char*, const char*> cases[] = {
        {"<ul><li>A</li><li", "ROOT\n  A\n"},
        {"<ul><li>A</li><head><ul><li>B</li></ul>", "ROOT\n  A\n"},
        {"<ul><li>A</li><li>B", "ROOT\n  A\n"},
        {"<ul><li>A</li><li><a href=x>B", "ROOT\n  A\n"},
        {"<ul><li><a href=x>B</li></ul>", "ROOT\n  B [x|x]\n"},
        {"<<<<>>>><li></li>", "ROOT\n  \n"},
        {"<", "ROOT\n"},
    };
    for (auto [outline, tree] : cases) EXPECT_EQ(Tree(outline), tree) << outline;
}

TEST(TopicParser, ReloadKeepsExistingChildrenUntilCleared) {
    TTopicNode root;
    ParseTopicOutline("<ul><li>A</li></ul>", root);
    ParseTopicOutline("<ul><li>B</li></ul>", root);
    EXPECT_EQ(root.GetChildCount(), 2);
    root.ClearChildren();
    ParseTopicOutline("<ul><li>C</li></ul>", root);
    ASSERT_EQ(root.GetChildCount(), 1);
    EXPECT_EQ(root.GetChild(0)->Caption, "C");
    EXPECT_EQ(root.GetChild(0)->Parent(), &root);
    EXPECT_THROW(root.GetChild(1), std::out_of_range);
}

TEST(TopicParser, DeepOutlineIsFreedWithoutRecursion) {
    std::string outline;
    for (int i = 0; i < 200000; ++i) outline += "<li>x</li><ul>";
    auto root = std::make_unique<TTopicNode>();
    ParseTopicOutline(outline, *root);
    const TTopicNode* node = root.get();
    int depth = 0;
    while (node->GetChildCount() > 0) {
        node = node->GetChild(0);
        ++depth;
    }
    EXPECT_EQ(depth, 200000);
    root.reset();
}

}  // namespace
}  // namespace orinthe
