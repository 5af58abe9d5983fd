#include "engine/Links/SmartLinkCaches.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace orinthe {
namespace {

class SmartLinkCacheTest : public ::testing::Test {
  protected:
    TSmartLinkCache MakeCache(int32_t capacity) {
        return TSmartLinkCache(capacity, [this](const std::string& link) {
            FAsked.push_back(link);
            if (link == "fail") throw std::runtime_error("renderer gone");
            // A bare "?" is the renderer's answer for a link that is no verse, which the cache has
            // to turn into empty text.
            return link == "not a verse" ? std::string("?") : "<p>" + link + "</p>";
        });
    }
    std::vector<std::string> FAsked;
};

const TBookID kKJV{1, 1};

TEST_F(SmartLinkCacheTest, KeepsTheNewestEntriesFirstInFirstOut) {
    TSmartLinkCache cache = MakeCache(2);
    EXPECT_EQ(cache.Lookup(kKJV, "A"), "<p>A</p>");
    EXPECT_EQ(cache.Lookup(kKJV, "B"), "<p>B</p>");
    EXPECT_EQ(cache.Lookup(kKJV, "A"), "<p>A</p>");  // cached: a hit does not refresh its age
    EXPECT_EQ(cache.Lookup(kKJV, "C"), "<p>C</p>");
    EXPECT_EQ(FAsked, (std::vector<std::string>{"A", "B", "C"}));
    ASSERT_EQ(cache.Entries().size(), 2u);
    EXPECT_EQ(cache.Entries()[0].Key, "B");
    EXPECT_EQ(cache.Entries()[1].Key, "C");
    // With room for two, adding C pushed out A, so A has to be rendered again as the fourth
    // request.
    EXPECT_EQ(cache.Lookup(kKJV, "A"), "<p>A</p>");
    EXPECT_EQ(FAsked.back(), "A");
    EXPECT_EQ(FAsked.size(), 4u);
}

TEST_F(SmartLinkCacheTest, KeyIsTheLinkTextSoLinksNeverShareAText) {
    TSmartLinkCache cache = MakeCache(kXRefViewCacheSize);
    EXPECT_EQ(cache.Lookup(kKJV, "John 3:16"), "<p>John 3:16</p>");
    EXPECT_EQ(cache.Lookup(kKJV, "Gen 1:1"), "<p>Gen 1:1</p>");
    EXPECT_EQ(cache.Lookup(kKJV, "John 3:16"), "<p>John 3:16</p>");
    EXPECT_EQ(FAsked.size(), 2u);
}

TEST_F(SmartLinkCacheTest, AnotherBibleEmptiesTheCache) {
    TSmartLinkCache cache = MakeCache(4);
    cache.Lookup(kKJV, "A");
    cache.Lookup(TBookID{1, 2}, "A");
    EXPECT_EQ(FAsked.size(), 2u);
    // The link text is the same for both books, so a size of 1 shows that the first book's "A" was
    // dropped, not kept beside the new one.
    EXPECT_EQ(cache.Entries().size(), 1u);
    EXPECT_EQ(cache.BookID(), (TBookID{1, 2}));
}

TEST_F(SmartLinkCacheTest, NoScriptureLinkIsKeptAsEmptyText) {
    TSmartLinkCache cache = MakeCache(4);
    EXPECT_EQ(cache.Lookup(kKJV, "not a verse"), "");
    EXPECT_EQ(cache.Lookup(kKJV, "not a verse"), "");
    // The second lookup is answered from the kept empty text, so an empty value must count as a
    // hit.
    EXPECT_EQ(FAsked.size(), 1u);
}

TEST_F(SmartLinkCacheTest, FailedLookupKeepsNothing) {
    TSmartLinkCache cache = MakeCache(4);
    EXPECT_THROW(cache.Lookup(kKJV, "fail"), std::runtime_error);
    EXPECT_TRUE(cache.Entries().empty());
}

}  // namespace
}  // namespace orinthe
