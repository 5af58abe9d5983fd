/*
 * Checks the parsing layer beneath the product catalogue: include lists for brands and engines,
 * encoded book definitions, requirement lists, dates, Booleans and prices, and the typed view over
 * the XML. Many tests run a table of cases through one parser and stream the input text, so that a
 * failure names its row. The later ones load whole documents with LoadProductCatalogText and read
 * them by way of Root. Lenient readers answer bad input with a false result or an empty value,
 * strict ones raise EInternalException, and the tests pin down which reader does which.
 */
#include "maintenance/Shop/Core/ProductCatalogModel.h"

#include <gtest/gtest.h>

#include "maintenance/Shop/Core/CatalogUtils.h"
#include "maintenancecore/Shop/CatalogFixture.h"

namespace orinthe {
namespace {

using namespace std::chrono;

// Lets the case tables spell a list inline. Numbers({}) gives the empty list, which is a case of
// its own for "except" and "ALL".
TNumberList Numbers(std::initializer_list<int32_t> items) {
    TNumberList list;
    for (int32_t n : items) list.Add(n);
    return list;
}

// "only" matches when at least one brand is listed, so brands 630 and 5 pass "only 630, 12".
// "except" matches when at least one brand is not listed: 630 with 100 passes "except 630", but
// 630 alone fails, and so does an empty list, which has no brand to pass. An empty spec or an
// unknown keyword gives no match instead of an error. Colons separate as commas do and empty
// pieces are skipped, while a 630 behind the stray "x" is not taken up.
TEST(BrandIncludeList, MatchesTheProgramsBrands) {
    struct Case {
        const char* spec;
        TNumberList brands;
        bool matches;
    };
    const Case cases[] = {
        {"only 630, 12", Numbers({12}), true},
        {"only 630, 12", Numbers({630, 5}), true},
        {"only 630, 12", Numbers({5}), false},
        {"except 630", Numbers({630, 100}), true},
        {"except 630", Numbers({630}), false},
        {"except 630", Numbers({}), false},
        {"ALL", Numbers({}), true},
        {"", Numbers({12}), false},
        {"some 12", Numbers({12}), false},
        {"only 12 x 630", Numbers({630}), false},
        {"only:12::630", Numbers({630}), true},
    };
    for (const Case& c : cases) {
        TBrandIncludeList list;
        list.Parse(c.spec);
        EXPECT_EQ(list.Matches(c.brands), c.matches) << c.spec;
    }
}

// Identifiers stay in the order of the spec, not in numeric order. The second Parse on the same
// object must drop the earlier numbers, or an "all" list would still carry 630 and 12.
TEST(BrandIncludeList, KeepsTheIdentifiersInOrderAndResetsOnParse) {
    TBrandIncludeList list;
    list.Parse("only 630, 12");
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Items(0), 630);
    EXPECT_EQ(list.Items(1), 12);
    list.Parse("all");
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Mode(), TIncludeMode::imAll);
}

// Engine names compare without regard to case. "only or:ka" takes in indexes 0 and 1 but not 2,
// and "except OR" shuts out index 0 alone of the two tried.
TEST(EngineIncludeList, IncludesByName) {
    struct Case {
        const char* spec;
        int engine;
        bool included;
    };
    const Case cases[] = {
        {"only or:ka", 0, true}, {"only or:ka", 1, true},  {"only or:ka", 2, false},
        {"except OR", 0, false}, {"except OR", 3, true},   {"all", 0, true},
        {"all", 7, true},        {"only kv, OR", 0, true}, {"only kv", 0, false},
    };
    for (const Case& c : cases) {
        TEngineIncludeList list;
        list.Parse(c.spec);
        EXPECT_EQ(list.Includes(c.engine), c.included) << c.spec << " " << c.engine;
    }
}

// Stricter than the brand list, where an empty spec or the keyword "some" simply fails to match.
// The message must end with the spec exactly as given, blanks included.
TEST(EngineIncludeList, AnUnknownKeywordRaises) {
    for (const char* spec : {"", "some OR", "   "}) {
        TEngineIncludeList list;
        try {
            list.Parse(spec);
            // Reached only when Parse returns normally, so a spec that is wrongly accepted fails
            // the test instead of slipping past the catch.
            ADD_FAILURE() << spec;
        } catch (const EInternalException& e) {
            EXPECT_EQ(std::string(e.what()), std::string("Invalid product engine spec: ") + spec);
        }
    }
    EXPECT_THROW(TEngineIncludeList::EngineIndex("XX"), EInternalException);
    EXPECT_EQ(TEngineIncludeList::EngineIndex("pc"), 3);
}

// The first two characters give the width W of a number in base 64 digits: AB is 1, AC is 2. The
// rest is cut into pairs of W-digit numbers, so ACAAAB holds AA and AB, the pair (0, 1). A tail
// too short for a whole pair is dropped, and W = 0 gives no books.
TEST(ProductDefinition, DecodesPairsOfTheGivenWidth) {
    struct Case {
        const char* text;
        TBookIDArray books;
    };
    const Case cases[] = {
        {"ABBCD", {{1, 2}}},           // W = 1, the third character is left over
        {"ABBCDE", {{1, 2}, {3, 4}}},  //
        {"ACAAAB", {{0, 1}}},          // W = 2
        {"AABBCC", {}},                // W = 0
        {"", {}},                      //
        {"A", {}},                     //
        {"ACBAB", {}},                 // less than one pair
        {"AB/$", {{63, 62}}},          // the last digits of the alphabet
    };
    for (const Case& c : cases) {
        // The array starts with a leftover pair, so the rows that expect no books also prove that
        // the parser clears what it was handed.
        TBookIDArray books{{7, 7}};
        ParseProductDefinition(c.text, books);
        EXPECT_EQ(books, c.books) << c.text;
    }
    TBookIDArray books;
    // AG sets W = 6, and six slashes stand for 64^6 - 1 = 68719476735, which no 32-bit number
    // holds. The parser must raise here, not wrap around.
    EXPECT_THROW(ParseProductDefinition("AG//////AAAAAA", books), EInternalException);
}

// A "|" decides for any-of, and a "+" then stays part of the name, as in "b+c". All-of names come
// out sorted without regard to case and without duplicates: "Zeta+alpha+ALPHA" leaves "alpha",
// "Zeta". Empty text is an all-of list with no names.
TEST(RequirementList, SplitsByMode) {
    struct Case {
        const char* text;
        TRequirementMode mode;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"a|b+c", TRequirementMode::rmAnyOf, {"a", "b+c"}},
        {"a+b", TRequirementMode::rmAllOf, {"a", "b"}},
        {"Zeta+alpha+ALPHA", TRequirementMode::rmAllOf, {"alpha", "Zeta"}},
        {"", TRequirementMode::rmAllOf, {}},
        {"one", TRequirementMode::rmAllOf, {"one"}},
    };
    for (const Case& c : cases) {
        TRequirementList list;
        list.SetText(c.text);
        EXPECT_EQ(list.Mode(), c.mode) << c.text;
        std::vector<std::string> names;
        for (int32_t i = 0; i < list.Count(); ++i) names.push_back(list.Names(i));
        EXPECT_EQ(names, c.names) << c.text;
    }
}

// A two-digit year falls in the window from 50 years before the reference year to 49 after it. For
// 2026 that is 1976 to 2075, so 76 reads as 1976 and 75 as 2075; for 2060 it is 2010 to 2109, so
// 08 reads as 2108.
TEST(CatalogValues, DatesAreMonthDayYearWithACenturyWindow) {
    struct Case {
        const char* text;
        int32_t referenceYear;
        bool ok;
        sys_days date;
    };
    const Case cases[] = {
        {"12/24/2008", 2026, true, 2008y / December / 24d},
        {"12/24/08", 2026, true, 2008y / December / 24d},
        {"1/2/76", 2026, true, 1976y / January / 2d},
        {"1/2/75", 2026, true, 2075y / January / 2d},
        {"3/7/08", 2060, true, 2108y / March / 7d},
        {"2/30/2008", 2026, false, {}},
        {"24.12.2008", 2026, false, {}},
        {"12/24", 2026, false, {}},
        {"", 2026, false, {}},
        {"12/x/2008", 2026, false, {}},
    };
    for (const Case& c : cases) {
        sys_days date{};
        EXPECT_EQ(TryReadUSDate(c.text, c.referenceYear, date), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(date, c.date) << c.text;
        }
    }
    EXPECT_THROW(ReadUSDate("soon"), EInternalException);
    EXPECT_EQ(USDateText(2008y / March / 7d, false), "3/7/08");
    EXPECT_EQ(USDateText(2008y / December / 24d, true), "12/24/2008");
}

// An offer expiring "12/31/0026" was written back as "12/31/26", which reads as 2026.
TEST(CatalogValues, AYearBeforeOneThousandIsWrittenWithFourDigitsAndReadsBackAlike) {
    using namespace std::chrono;
    for (const char* text : {"12/31/0026", "1/1/0999", "2/28/0001"}) {
        sys_days date{};
        ASSERT_TRUE(TryReadUSDate(text, 2026, date)) << text;
        EXPECT_EQ(USDateText(date, true), text);
        sys_days again{};
        // The round trip works only because four digits were written: a two-digit 26 would go
        // through the century window.
        ASSERT_TRUE(TryReadUSDate(USDateText(date, true), 2026, again)) << text;
        EXPECT_EQ(again, date) << text;
    }
}

TEST(CatalogValues, BooleansFollowTheVariantRule) {
    struct Case {
        const char* text;
        bool ok;
        bool value;
    };
    const Case cases[] = {{"true", true, true},  {"FALSE", true, false}, {"0", true, false},
                          {"2", true, true},     {"-1", true, true},     {"0.0", true, false},
                          {"yes", false, false}, {"", false, false},     {"1x", false, false}};
    for (const Case& c : cases) {
        // Starts as the opposite of the expected value, so a reader that reports success without
        // storing a result is caught.
        bool value = !c.value;
        EXPECT_EQ(TryReadCatalogBoolean(c.text, value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

TEST(CatalogValues, PricesUseTheUSNotation) {
    auto xml = LoadProductCatalogText(
        test::CatalogXml(test::ProductXml({.id = 1, .name = "A", .price = "1,234.50"}) +
                             test::ProductXml({.id = 2, .name = "B", .price = "n/a"}),
                         ""));
    const auto products = xml->Root().Products();
    // FromScaled counts ten-thousandths, so 1,234.50 is 12345000. A price that is not a number
    // reads as zero and raises nothing.
    EXPECT_EQ(GetProductPrice(products.Get(0)), TCurrency::FromScaled(12345000));
    EXPECT_EQ(GetProductPrice(products.Get(1)), TCurrency());
}

TEST(CatalogBinding, ReadsTheTypedValues) {
    auto xml = LoadProductCatalogText(
        test::CatalogXml(test::ProductXml({.id = 12,
                                           .name = "Atlas",
                                           .category = "1; 3",
                                           .definition = "ABBC",
                                           .physical = true,
                                           .extra = "<SP>AT</SP>"}),
                         test::OfferXml({.id = 12, .replaces = 4, .needs = "a|b"})));
    const IXMLProductCatalogType root = xml->Root();
    EXPECT_EQ(root.Version(), 2);
    ASSERT_EQ(root.Categories().Count(), 3);
    EXPECT_EQ(root.Categories().Get(1).Name(), "Commentaries");
    const IXMLProductType product = root.Products().Get(0);
    EXPECT_EQ(product.Id(), 12);
    EXPECT_TRUE(product.Active());
    EXPECT_TRUE(product.Physical());
    EXPECT_FALSE(product.Islibrary());
    EXPECT_EQ(product.SP(), "AT");
    EXPECT_EQ(product.Author(), "A. Writer");
    EXPECT_TRUE(ProductInCategory(product, 3));
    EXPECT_FALSE(ProductInCategory(product, 2));
    const IXMLOfferType offer = root.Offers().Get(0);
    EXPECT_EQ(offer.Replaces(), 4);
    EXPECT_EQ(offer.Requires(), "a|b");
    EXPECT_FALSE(offer.Neverexpires());
    const IXMLRequirementType requirement = root.Requirements().Get(1);
    EXPECT_EQ(requirement.Kind(), "rkBookList");
    ASSERT_EQ(requirement.Book().Count(), 1);
    EXPECT_EQ(requirement.Book().Get(0).State(), "bsUnlocked");
}

// Loading succeeds although the values are absent or malformed; the error comes when the accessor
// is called. A missing text value reads as empty and a missing offers list as one with no entries.
TEST(CatalogBinding, MissingIntegersAndBooleansRaiseNamingTheValue) {
    auto xml = LoadProductCatalogText(
        "<ProductCatalog><products><product name=\"x\" active=\"maybe\"><price>1</price>"
        "</product></products></ProductCatalog>");
    const IXMLProductType product = xml->Root().Products().Get(0);
    auto message = [](auto f) {
        try {
            f();
        } catch (const EInternalException& e) {
            return std::string(e.what());
        }
        // Holds none of the texts searched for, so an accessor that fails to raise makes the find
        // come back empty and the check fail.
        return std::string("no error");
    };
    EXPECT_NE(message([&] { (void)product.Id(); }).find("\"product\" has no integer value \"id\""),
              std::string::npos);
    EXPECT_NE(message([&] { (void)product.Physical(); }).find("no Boolean value \"physical\""),
              std::string::npos);
    EXPECT_NE(message([&] {
                  (void)product.Active();
              }).find("\"maybe\" is not a valid Boolean for \"active\""),
              std::string::npos);
    EXPECT_EQ(product.Definition(), "");
    EXPECT_EQ(xml->Root().Offers().Count(), 0);
}

// Empty text, an unclosed document, a wrong root element and a path that does not exist must all
// surface as EInternalException, so callers need to catch only that type.
TEST(CatalogBinding, DamagedFilesGiveAClearError) {
    for (const char* text : {"", "<ProductCatalog><products>", "<Other/>",
                             "<!DOCTYPE x SYSTEM \"file:///etc/passwd\"><Other/>"}) {
        EXPECT_THROW(LoadProductCatalogText(text), EInternalException) << text;
    }
    EXPECT_THROW(LoadProductCatalogXml("/nonexistent/products.xml"), EInternalException);
}

}  // namespace
}  // namespace orinthe
