/*
 * Checks how ProducePage replaces <#name params> tags with the text its handler returns, while
 * ordinary markup and a tag that is never closed stay as they are.
 */
#include "foundation/PageProducers.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/GlobalUtils.h"

namespace orinthe {
namespace {

// Name gives "[N]", Echo joins two parameters with a bar, and other tags give an empty string, so
// "<#Unknown x=1>z" shrinks to "z".
std::string Produce(const std::string& text) {
    return ProducePage(text, [](const std::string& tag, const TTagParams& params) {
        if (SameTextNoCase(tag, "Name")) return std::string("[N]");
        if (SameTextNoCase(tag, "Echo"))
            return TagParam(params, "value") + "|" + TagParam(params, "b");
        return std::string();
    });
}

TEST(PageProducer, TagsAreReplacedThroughTheHandler) {
    struct Case {
        const char* text;
        const char* page;
    } cases[] = {
        {"a<#Name>b", "a[N]b"},
        {"<#NAME><#name>", "[N][N]"},
        {"<#Echo value=1 b=\"two words\">", "1|two words"},
        {"<#Echo VALUE=x flag>", "x|"},
        {"<#Unknown x=1>z", "z"},
        {"<p>plain</p>", "<p>plain</p>"},
        {"open <#Name", "open <#Name"},
        {"<#Name> then <#Echo value=\"unclosed>", "[N] then unclosed|"},
    };
    for (const Case& c : cases) EXPECT_EQ(Produce(c.text), c.page) << c.text;
}

TEST(PageProducer, StaysLinearOnAMegabyteOfOpenTags) {
    std::string text;
    // 262,144 rounds of 4 characters make 1,048,576 bytes without one closing bracket. Searching
    // to the end of the text from each tag would take quadratic time.
    for (int i = 0; i < 1 << 18; ++i) text += "<#x ";
    EXPECT_EQ(Produce(text), text);
}

}  // namespace
}  // namespace orinthe
