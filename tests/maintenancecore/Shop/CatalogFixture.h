// A small "products.xml" for the catalogue, cart and offer tests, and a fake library.
#pragma once

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "engine/UserPrompts.h"
#include "foundation/Settings/MorvaPaths.h"
#include "maintenance/Shop/Core/LibraryInfoIntf.h"
#include "platform/Environment.h"
#include "support/TempDir.h"

namespace orinthe::test {

// Only id and name must be given; the rest describes an active, non-physical product at 10.00 for
// all engines and brands. Values listed without field names depend on the order of the fields.
struct TProductSpec {
    int id;
    std::string name;
    std::string category = "1";
    std::string price = "10.00";
    std::string definition = "";
    std::string engines = "all";
    std::string brands = "all";
    bool active = true;
    bool physical = false;
    std::string extra = "";  // more children, as XML
};

// Texts are inserted without escaping, so a name with & or < must be passed as XML. The two flags
// are written differently: active as true or false, physical as 1 or 0.
inline std::string ProductXml(const TProductSpec& p) {
    return "<product id=\"" + std::to_string(p.id) + "\" active=\"" +
           (p.active ? "true" : "false") + "\" name=\"" + p.name + "\" category=\"" + p.category +
           "\"><author>A. Writer</author><publisher>Pub</publisher><price>" + p.price +
           "</price><comment/><orversion/><physical>" + (p.physical ? "1" : "0") +
           "</physical><islibrary>False</islibrary><definition>" + p.definition +
           "</definition><brands>" + p.brands + "</brands><engines>" + p.engines + "</engines>" +
           p.extra + "</product>";
}

// Dates are month/day/year. The default period, 1 to 31 December 2026, contains FixtureToday, so a
// test for an offer outside its time has to change a date.
struct TOfferSpec {
    int id;
    int replaces = 0;
    std::string effective = "12/1/2026";
    std::string expires = "12/31/2026";
    std::string needs = "";
    bool neverexpires = false;
    bool showasnormal = false;
    std::string adcode = "AD";
};

// The field needs becomes the attribute requires, which is a keyword in C++20 and cannot be a
// field name. A set showasnormal is written TRUE in capitals, unlike the other flags, so its
// reader has to accept that form.
inline std::string OfferXml(const TOfferSpec& o) {
    return "<offer id=\"" + std::to_string(o.id) + "\" replaces=\"" + std::to_string(o.replaces) +
           "\" effective=\"" + o.effective + "\" expires=\"" + o.expires + "\" requires=\"" +
           o.needs + "\" adcode=\"" + o.adcode + "\"><neverexpires>" +
           (o.neverexpires ? "true" : "false") + "</neverexpires><showasnormal>" +
           (o.showasnormal ? "TRUE" : "false") + "</showasnormal></offer>";
}

// The version argument is the whole attribute with its leading space, so an empty string gives a
// catalogue without one. Products may use categories 1 to 3. HasKJV and LockedKJV name the same
// book, 1:1, and differ only in the state asked for; HasMissing names 9:9, and Other has a kind
// that is not a book list.
inline std::string CatalogXml(const std::string& products, const std::string& offers,
                              const std::string& version = " version=\"2\"",
                              const std::string& exclusive = "") {
    return "<?xml version=\"1.0\"?><ProductCatalog" + version +
           "><categories><category id=\"1\" name=\"bibles\"/><category id=\"2\" "
           "name=\"Commentaries\"/><category id=\"3\" name=\"Atlases\"/></categories><products>" +
           products + "</products><offers>" + offers +
           "</offers><requirements>"
           "<requirement name=\"HasMissing\" kind=\"rkBookList\"><book pubnum=\"9\" booknum=\"9\" "
           "state=\"bsUnlocked\"/></requirement>"
           "<requirement name=\"HasKJV\" kind=\"rkBookList\"><book pubnum=\"1\" booknum=\"1\" "
           "state=\"bsUnlocked\"/></requirement>"
           "<requirement name=\"LockedKJV\" kind=\"rkBookList\"><book pubnum=\"1\" booknum=\"1\" "
           "state=\"bsLocked\"/></requirement>"
           "<requirement name=\"Other\" kind=\"rkSomething\"/>"
           "</requirements><exclusivebrands>" +
           exclusive + "</exclusivebrands></ProductCatalog>";
}

// The catalogue's day in these tests.
inline std::chrono::sys_days FixtureToday() {
    using namespace std::chrono;
    // The middle of the default offer period, with two weeks or more on either side.
    return sys_days(2026y / December / 15d);
}

class TFakeLibraryInfo : public ILibraryInfo {
  public:
    explicit TFakeLibraryInfo(std::set<std::pair<int, int>> books) : Books(std::move(books)) {}
    // A listed book gets both bits and any other gets 0, so a book that is present but not owned
    // cannot be expressed with this fake.
    uint8_t BookState(int32_t pub, int32_t book) override {
        return Books.count({pub, book}) ? lbPresent | lbOwned : 0;
    }
    // Looked up on each call, so a test can change the set after construction and the next call
    // sees it.
    std::set<std::pair<int, int>> Books;
};

// A temporary user and shared folder ("shared/Products" holds the catalogue) and a recording
// prompter, for the callers of OpenProductCatalog.
class TShopFoldersTest : public ::testing::Test {
  protected:
    // The members are already built when this body runs, so the fake environment is in use. The
    // variables are filled in before the paths are reset, and the shared folder is set last so
    // that the reset does not undo it.
    TShopFoldersTest() {
        Env.Variables["ORINTHE_REGISTRY"] = Dir.Folder() + "registry.ini";
        Env.Variables["ORINTHE_USER_HOME"] = Dir.Folder() + "user";
        ResetMorvaPaths();
        SetMorvaPath(cpShared, Dir.Folder() + "shared");
    }
    // Keeps this test's folders from reaching the next one. The body runs before the members are
    // destroyed, so the fake environment is still in place during the reset.
    ~TShopFoldersTest() override { ResetMorvaPaths(); }

    // The order of these members matters: UseEnv refers to Env and UsePrompter to Prompter. They
    // are destroyed in reverse, so each scope ends before the object it points to is gone.
    TTempDir Dir;
    platform::TFakeEnvironment Env;
    platform::TScopedEnvironment UseEnv{Env};
    TRecordingPrompter Prompter;
    TScopedUserPrompter UsePrompter{Prompter};

    // The shop window's pages, copied from the shipped data folder (sourceData) into the
    // program folder's Data, with ORINTHE_HOME naming that folder.
    void UseShopTemplates(const std::string& sourceData) {
        // The file names are joined directly to sourceData, which must therefore end in a slash.
        // copy_file throws if a target exists, so call this no more than once in a test.
        Env.Variables["ORINTHE_HOME"] = Dir.Folder() + "program";
        std::filesystem::create_directories(Dir.Path() / "program/Data");
        for (const char* name :
             {"shopintro.html", "shopempty.html", "shophowto.html", "prodlisttemplate.html",
              "proditemtemplate.html", "proddetailtemplate.html", "cart.gif"})
            std::filesystem::copy_file(sourceData + name, Dir.Path() / "program/Data" / name);
    }
};

}  // namespace orinthe::test
