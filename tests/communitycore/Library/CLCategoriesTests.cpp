/*
 * Parses small community library texts into trees of category sets and compares the result as one
 * line of text. The text names sets by brand and by book, so each test picks brands and books
 * through Sources, builds the tree with Parse and flattens it with Describe. The download tests
 * feed the same text through a test server, which brings in the cache file: a successful download
 * writes it, a later load reads it, and a failed download must leave it alone. The last tests feed
 * in malformed and very large texts.
 */
#include "community/Library/Core/CLCategories.h"

#include <gtest/gtest.h>

#include <set>

#include "communitycore/CommunityFakes.h"
#include "foundation/Settings/IniFiles.h"
#include "maintenancecore/Downloads/OnlineFixture.h"

namespace orinthe {
namespace {

using test::TReply;

// Brand 100 names set 7, book 5-20 names set 7 too; set 8 is named like set 7; set 9 is its own.
constexpr const char* kInfo =
    "[Brands]\r\n100=7\r\n200=0\r\n"
    "[BookSets]\r\n5-20=7\r\n5-21=9\r\n6-1=8\r\nbad=9\r\n"
    "[Sets]\r\n7=Fennick\r\n8=FENNICK\r\n9=Second\r\n"
    "[SetContents]\r\n7=3\r\n7=1\r\n7=\r\n8=4\r\n9=5\r\n7=x\r\n"
    "[Categories]\r\n3=A\\B\r\n1=A\r\n4=C\r\n5=D\\E\\F\r\n"
    "[Counts]\r\n3=12\r\n1=2\r\n5=oops\r\n";

// The predicate holds its own copy of the book set, so the returned sources stay usable after the
// parameter is gone.
TCommunityLibrarySources Sources(std::vector<int32_t> brands, std::set<TBookID> books) {
    return {std::move(brands), [books](TBookID id) { return books.count(id) > 0; }};
}

std::unique_ptr<TCommunityLibraryTree> Parse(const std::string& text,
                                             const TCommunityLibrarySources& sources) {
    auto tree = std::make_unique<TCommunityLibraryTree>();
    ParseCommunityLibraryInfo(TIniFile(text), *tree, sources);
    return tree;
}

// Every set as "name(id): path=number/count ..." in depth-first order.
std::string Describe(const TCommunityLibraryTree& tree) {
    std::string out;
    // A std::function with a name, because the lambda has to call itself for the children. A node
    // is written before its children, so a parent always stands left of its subcategories in the
    // expected texts.
    std::function<void(const TCommunityLibraryNode&)> walk = [&](const TCommunityLibraryNode& n) {
        for (int32_t i = 0; i < n.ChildCount(); ++i) {
            const TCommunityLibraryNode& c = *n.GetChild(i);
            out += " " + c.Path() + "=" + std::to_string(c.CategoryID()) + "/" +
                   std::to_string(c.Count());
            walk(c);
        }
    };
    for (int32_t i = 0; i < tree.SetCount(); ++i) {
        const TCommunityLibrarySet& set = tree.GetSet(i);
        // The separator goes in front of each set but the first, so a tree without sets gives an
        // empty string.
        out += (i ? "; " : "") + set.Name() + "(" + std::to_string(set.SetID()) + "):";
        walk(set.Root());
    }
    return out;
}

TEST(CommunityLibraryInfo, BuildsTheSetsOfBrandsAndBooks) {
    struct Case {
        const char* Name;
        std::vector<int32_t> Brands;
        std::set<TBookID> Books;
        const char* Expected;
    };
    // Example for the merge: brand 100 gives set 7 and book 6-1 gives set 8. Their names differ
    // only in case, so category 4 of set 8 lands in the first set, which keeps its own name and
    // number: "Fennick(7): ... C=4/0". The lines "7=" and "7=x" of the contents add nothing.
    const Case cases[] = {
        {"brand and book naming one set give it once",
         {100},
         {{5, 20}},
         "Fennick(7): A=1/2 A\\B=3/12"},
        {"two numbers with one name merge", {100}, {{6, 1}}, "Fennick(7): A=1/2 A\\B=3/12 C=4/0"},
        {"a book alone; a bad count reads 0; nodes on the way have 0",
         {},
         {{5, 21}},
         "Second(9): D=0/0 D\\E=0/0 D\\E\\F=5/0"},
        {"brand order, then books",
         {100},
         {{5, 21}},
         "Fennick(7): A=1/2 A\\B=3/12; Second(9): D=0/0 D\\E=0/0 D\\E\\F=5/0"},
        {"no set: a zero brand, an unknown brand, a book not in the library",
         {200, 300},
         {{1, 1}},
         ""},
    };
    for (const Case& c : cases) {
        auto tree = Parse(kInfo, Sources(c.Brands, c.Books));
        EXPECT_EQ(Describe(*tree), c.Expected) << c.Name;
    }
}

// Set 7 lists category 3 (A\B) before category 1 (A). The node A is thus first needed as a step on
// the way to B and must still end up with number 1, not as a second A.
TEST(CommunityLibraryInfo, PathsOfADeeperCategoryBeforeItsParent) {
    auto tree = Parse(kInfo, Sources({100}, {}));
    ASSERT_EQ(tree->SetCount(), 1);
    const TCommunityLibrarySet& set = tree->GetSet(0);
    EXPECT_EQ(set.GetCategoryPath(3), "A\\B");
    EXPECT_EQ(set.GetCategoryPath(1), "A");
    EXPECT_EQ(set.GetCategoryPath(0), "");   // the root
    EXPECT_EQ(set.GetCategoryPath(42), "");  // unknown
    // One set: no set name in front, whichever set number the document names.
    EXPECT_EQ(tree->GetCategoryPath(7, 3), "A\\B");
    EXPECT_EQ(tree->GetCategoryPath(99, 1), "A");
    // Children are found whatever the case of the name: "a" finds A.
    const TCommunityLibraryNode* b = set.Root().FindChild("a")->FindChild("B");
    EXPECT_EQ(b->CategoryID(), 3);
    // Unlike Path, the state key starts with the set name, so equal paths in two sets get
    // different keys.
    EXPECT_EQ(b->TreeStateKey(), "Fennick\\A\\B");
    EXPECT_EQ(set.Root().TreeStateKey(), "Fennick");
}

TEST(CommunityLibraryInfo, SeveralSetsPrefixTheSetName) {
    auto tree = Parse(kInfo, Sources({100}, {{5, 21}}));
    // Brand 100 brings set 7 and book 5-21 brings set 9; the tree has no set 8. Only a set number
    // missing from the tree falls back to the other sets, so category 1 asked of set 9 stays empty
    // although set 7 has it.
    const struct {
        int32_t Set, Category;
        const char* Path;
    } cases[] = {
        {7, 3, "Fennick\\A\\B"},
        {9, 5, "Second\\D\\E\\F"},
        {8, 5, "Second\\D\\E\\F"},  // no set 8 of its own: the first set that knows it
        {9, 1, ""},                 // set 9 is asked alone
        {7, 77, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tree->GetCategoryPath(c.Set, c.Category), c.Path) << c.Set << "/" << c.Category;
}

class CommunityLibraryDownload : public test::OnlineFixture {
  protected:
    void SetUp() override {
        OnlineFixture::SetUp();
        SetServerTestTimeout(std::chrono::seconds(5));
        Server.Serve("/or3/", TReply::Text("ok"));
    }
    std::string Cache() { return CommunityLibraryCacheFile(); }
    TCommunityLibrarySources Brand100 = Sources({100}, {});
};

TEST_F(CommunityLibraryDownload, FetchesCachesAndLoadsAgain) {
    // Loading without a cache gives an empty tree, not a null pointer or an exception.
    EXPECT_EQ(LoadCommunityLibraryTree(Brand100)->SetCount(), 0);  // no cache yet
    Server.Serve("/clibinfo.asp", TReply::Text(kInfo));
    auto tree = DownloadCommunityLibraryTree(Brand100);
    EXPECT_EQ(Describe(*tree), "Fennick(7): A=1/2 A\\B=3/12");
    // The cache holds the reply byte for byte, not a rewritten form of the parsed tree.
    EXPECT_EQ(Dir.Read("Data/clcache.dat"), kInfo);
    EXPECT_EQ(Describe(*LoadCommunityLibraryTree(Brand100)), Describe(*tree));
    // The scanner's paths come from the same cache through the community's source.
    EXPECT_EQ(LoadDownloadCategoryPaths(nullptr)->CategoryPath(7, 3), "");
    // Without a source the path is empty even though the cache exists; the source supplies the
    // brands that decide which sets are built.
    test::TTreePathsSource source(Brand100);
    EXPECT_EQ(LoadDownloadCategoryPaths(&source)->CategoryPath(7, 3), "A\\B");
}

TEST_F(CommunityLibraryDownload, FailuresKeepTheCache) {
    Dir.Write("Data/clcache.dat", kInfo);
    {
        auto down = ServerDown();
        EXPECT_EQ(DownloadCommunityLibraryTree(Brand100)->SetCount(), 0);  // no connection
    }
    // An HTTP error status gives an empty tree and is reported through the optional result; it
    // doesn't throw.
    for (int status : {404, 500}) {
        Server.Serve("/clibinfo.asp", TReply::Text("gone", status));
        THTTPDownloadResult result;
        EXPECT_EQ(DownloadCommunityLibraryTree(Brand100, &result)->SetCount(), 0);
        EXPECT_EQ(result.StatusCode, status);
    }
    // A reply that breaks off in the middle throws, unlike an error status. The text itself would
    // parse, so a cache overwritten with it would show in the comparison below.
    TReply cut = TReply::Text(std::string(kInfo) + std::string(200, ';'));
    cut.CutAfter = 20;
    Server.Serve("/clibinfo.asp", cut);
    EXPECT_THROW(DownloadCommunityLibraryTree(Brand100), EHTTPTransferError);
    EXPECT_EQ(Dir.Read("Data/clcache.dat"), kInfo);
    EXPECT_EQ(LoadCommunityLibraryTree(Brand100)->SetCount(), 1);
}

TEST_F(CommunityLibraryDownload, HostileInformationGivesWhatItCan) {
    // Long lines, an unclosed section, categories that name nothing, a path of delimiters.
    std::string text =
        "[Brands]\r\n100=7\r\n[Sets]\r\n7=S\r\n[SetContents]\r\n7=1\r\n7=2\r\n7=3\r\n"
        "[Categories]\r\n1=\\\\\\\r\n2=" +
        std::string(1 << 20, 'x') + "\r\n[Coun";
    Server.Serve("/clibinfo.asp", TReply::Text(text));
    auto tree = DownloadCommunityLibraryTree(Brand100);
    ASSERT_EQ(tree->SetCount(), 1);
    // Of the three categories only number 2 makes a node: number 1 is a path of three delimiters
    // with no name between them, and number 3 has no line under Categories.
    EXPECT_EQ(tree->GetSet(0).Root().ChildCount(), 1);
    EXPECT_EQ(tree->GetCategoryPath(7, 2).size(), size_t{1} << 20);
    EXPECT_EQ(tree->GetCategoryPath(7, 1), "");
}

TEST(CommunityLibraryInfo, LargeAndDeepInformationStaysLinear) {
    // 50,000 categories side by side, 50,000 book lines naming one set, and a path too deep.
    std::string text = "[Brands]\r\n100=7\r\n[BookSets]\r\n";
    for (int i = 0; i < 50000; ++i) text += "1-" + std::to_string(i) + "=7\r\n";
    text += "[Sets]\r\n7=S\r\n[SetContents]\r\n";
    for (int i = 1; i <= 50001; ++i) text += "7=" + std::to_string(i) + "\r\n";
    text += "[Categories]\r\n";
    for (int i = 1; i <= 50000; ++i) text += std::to_string(i) + "=C" + std::to_string(i) + "\r\n";
    // One path of 100,000 levels. It is dropped as a whole: the root keeps exactly its 50,000
    // children, with no "d" among them, and category 50001 has no path.
    std::string deep;
    for (int i = 0; i < 100000; ++i) deep += "d\\";
    text += "50001=" + deep + "\r\n";
    // The predicate accepts every book, so all 50,000 book lines lead to set 7, which must still
    // appear once.
    auto tree = Parse(text, {{100}, [](TBookID) { return true; }});
    ASSERT_EQ(tree->SetCount(), 1);
    EXPECT_EQ(tree->GetSet(0).Root().ChildCount(), 50000);
    EXPECT_EQ(tree->GetCategoryPath(7, 49999), "C49999");
    EXPECT_EQ(tree->GetCategoryPath(7, 50001), "");
}

}  // namespace
}  // namespace orinthe
