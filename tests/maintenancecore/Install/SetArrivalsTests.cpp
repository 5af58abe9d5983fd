/*
 * Checks the rule that refuses an arriving set when it names a book the library already holds, on
 * its own or in another set. Each test fills a library manager through a builder that hands over
 * fixed books and sets, and makes the check from it only after the rebuild. A refusal is a text
 * giving the reason, and an empty text lets the set in.
 */
#include "maintenance/Install/Core/SetArrivals.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Library/LibraryBuilderIntf.h"
#include "engine/Library/LibraryManagers.h"

namespace orinthe {
namespace {

class TNoPaths : public IPathSupplier {
  public:
    std::string GetPath(int32_t) override { return ""; }
};

// Hands the manager the given books and sets.
class TGivenLibrary : public ILibraryBuilder {
  public:
    // Books are copied, so the manager works on objects of its own and the given ones stay as they
    // were; the sets are shared.
    void Build(TLibraryBookList& books, TXRefBookList&, bool, const TLibraryPathSet&,
               TLibrarySetList& sets) override {
        books.Clear();
        sets.Clear();
        for (const auto& b : Books) books.Add(std::make_shared<TLibraryBook>(*b));
        for (const auto& s : Sets) sets.Add(s);
    }
    bool AddsPlannerBook() override { return false; }
    std::vector<TLibraryBookPtr> Books;
    std::vector<TLibrarySetPtr> Sets;
};

TLibraryBookPtr Book(TBookID id, const std::string& title, bool installed = true) {
    auto b = std::make_shared<TLibraryBook>();
    b->PubNum = id.Pub;
    b->BookNum = id.Book;
    b->Title = title;
    // Without a file name the book is only listed, and a listed book does not keep a set out.
    if (installed) b->FileName = "/library/" + title + ".mbp";
    return b;
}

TLibrarySetPtr Set(const std::string& file, const std::string& name, TBookIDArray volumes) {
    auto s = std::make_shared<TLibrarySet>();
    s->FileName = file;
    s->LongName = name;
    s->Books = std::move(volumes);
    return s;
}

TEST(SetArrivals, ASetMayNotTakeABookTheLibraryHoldsOtherwise) {
    TGivenLibrary given;
    given.Books = {Book({500, 1}, "King James Version"), Book({500, 2}, "World English Bible"),
                   Book({12, 7}, "Volume One"), Book({12, 8}, "Volume Two"),
                   Book({30, 1}, "Listed Only", false)};
    given.Sets = {Set("mhc.set", "Matthew Henry", {{12, 7}, {12, 8}})};
    TLibraryManager library(std::make_shared<TNoPaths>());
    library.Rebuild(&given, false);
    const TSetArrivalCheck check(library);

    // A set without a long name is called by its file name, as "a.set" is, and the first clashing
    // volume, 500-2, is the one named. A set may come again under its own file name: mhc.set
    // passes with 12-9 added.
    struct TCase {
        const char* title;
        TLibrarySetPtr set;
        // The book the set arrives with, which it may name even if installed: 500-1 passes in
        // own.set but not in family.set, whose own book is 77-9.
        TBookID own;
        // Parts of the refusal; none: the set may come.
        std::vector<std::string> says;
    } cases[] = {
        {"a book of its own", Set("family.set", "Evil Set", {{77, 9}, {500, 1}}), {77, 9},
         {"\"Evil Set\" (family.set)", "\"King James Version\" (500-1)", "as a book of its own"}},
        {"two books of their own", Set("a.set", "", {{500, 2}, {500, 1}}), {},
         {"\"a.set\" (a.set)", "(500-2)"}},
        {"a volume of another set", Set("other.set", "Other", {{12, 8}}), {},
         {"\"Other\"", "\"Volume Two\" (12-8)", "in the set \"Matthew Henry\" (mhc.set)"}},
        {"its own set again, a volume more", Set("mhc.set", "MHC", {{12, 7}, {12, 8}, {12, 9}}),
         {}, {}},
        {"books not installed yet", Set("new.set", "New", {{30, 1}, {31, 1}, {-1, -1}}), {}, {}},
        {"the package's own book", Set("own.set", "Own", {{500, 1}}), {500, 1}, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.title);
        const std::string why = check.Refusal(*c.set, c.own);
        EXPECT_EQ(why.empty(), c.says.empty()) << why;
        for (const std::string& part : c.says) EXPECT_NE(why.find(part), std::string::npos) << why;
    }
    // A check made without a library refuses nothing, not even the first case, which was refused
    // above.
    EXPECT_TRUE(TSetArrivalCheck().Refusal(*cases[0].set).empty());
}

TEST(SetArrivals, SetFileTextsAreReadBeforeTheyAreJudged) {
    TGivenLibrary given;
    given.Books = {Book({500, 1}, "King James Version")};
    TLibraryManager library(std::make_shared<TNoPaths>());
    library.Rebuild(&given, false);
    const TSetArrivalCheck check(library);
    EXPECT_NE(check.RefusalOfText("[Contents]\r\nCount=1\r\nbook0=500-1\r\n", "kjv.set"), "");
    // Text that holds no set is let through, while a count of 999999 with a single entry is
    // refused, though 1-1 is no book of this library.
    EXPECT_EQ(check.RefusalOfText("no set at all", "x.set"), "");
    EXPECT_NE(check.RefusalOfText("[Contents]\r\nCount=999999\r\nbook0=1-1\r\n", "big.set"), "");
}

}  // namespace
}  // namespace orinthe
