/*
 * Covers the helpers of the document frame: the caption taken from a title, the element name made
 * from a section number, and the state that decides whether new parameters need a reload or just a
 * move to some elements.
 */
#include "reading/Frames/Core/DocFrames.h"

#include <gtest/gtest.h>

namespace orinthe {
namespace {

TEST(DocFrames, CaptionIsTheFileNamePartOfTheTitle) {
    // The caption starts after the last slash of either kind, so mixed separators work and a
    // trailing slash leaves it empty.
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\Docs\\Easter.htm", "Easter.htm"},
        {"/home/ann/Downloads/sermon.html", "sermon.html"},
        {"Notes\\a/b.htm", "b.htm"},
        {"A Plain Title", "A Plain Title"},
        {"ends with a slash/", ""},
        {"", ""},
    };
    for (const auto& [title, caption] : cases) EXPECT_EQ(DocumentCaption(title), caption) << title;
}

TEST(DocFrames, SectionElementNames) {
    // The text is read as a number, so "007" loses its zeros. A sign, a space, a trailing letter
    // or a value too large for 32 bits gives no name.
    const std::pair<const char*, const char*> cases[] = {
        {"3", "fsxf3"}, {"0", "fsxf0"}, {"007", "fsxf7"}, {"-1", ""},
        {"3a", ""},     {"", ""},       {" 3", ""},       {"99999999999", ""},
    };
    for (const auto& [sec, name] : cases) EXPECT_EQ(SectionElementName(sec), name) << sec;
}

TEST(DocFrames, HitsReloadOnlyWhenAnElementViewBringsOthers) {
    TDocHitState state;
    EXPECT_EQ(state.StartLoad({"hl=111A0", "sec=2"}), "111A0");

    TDocParamsPlan plan = state.ApplyParams({"hl=111A0", "sec=2"});
    EXPECT_FALSE(plan.Reload);
    EXPECT_EQ(plan.Elements, std::vector<std::string>{"fsxf2"});

    plan = state.ApplyParams({"hl=111A0", "idview=fs1"});
    EXPECT_FALSE(plan.Reload) << "the same hits";
    EXPECT_EQ(plan.Elements, std::vector<std::string>{"fs1"});

    plan = state.ApplyParams({"hl=111B0", "sec=x"});
    EXPECT_FALSE(plan.Reload) << "hits apply with an element view only";
    EXPECT_TRUE(plan.Elements.empty());

    // The hits are compared with those of the last StartLoad, still 111A0. The call before, which
    // carried 111B0 without an element view, must not have stored them, or no reload would be
    // asked for here. The section's element comes before the one from idview.
    plan = state.ApplyParams({"hl=111B0", "sec=1", "idview=fs4"});
    EXPECT_TRUE(plan.Reload);
    EXPECT_EQ(plan.Elements, (std::vector<std::string>{"fsxf1", "fs4"}));

    EXPECT_EQ(state.StartLoad({"hl=111B0"}), "111B0");
    EXPECT_TRUE(state.ApplyParams({"idview=fs4"}).Reload) << "from some hits to none";
    EXPECT_EQ(state.StartLoad({"idview=fs4"}), "");
    EXPECT_FALSE(state.ApplyParams({"idview=fs4"}).Reload);
}

}  // namespace
}  // namespace orinthe
