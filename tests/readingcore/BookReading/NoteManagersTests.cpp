// The note-manager registry: kinds in registration order, the first that takes a book wins, and
// the base manager's answers.
#include "reading/BookReading/Core/NoteManagers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/Containers/GlobalTypes.h"
#include "readingcore/ReadingFixtures.h"

namespace orinthe {
namespace {

// Exercises the registry that picks a note manager for a book. Kind builds a registry entry from a
// name and a list of book types: a predicate that accepts a reader by its type, and a factory that
// makes a TNamedManager carrying the name, so a test can tell which entry was chosen. TNullHost
// fills the place of the editor host; it reports nothing modified, answers WhenReady at once with
// true and otherwise ignores its calls.
struct TNullHost : INoteEditorHost {
    void CallBridge(const std::string&, const TBridgeArgs&, TBridgeCallback) override {}
    void SetAllowEditing(bool) override {}
    void NavigateTo(const std::string&) override {}
    void WhenReady(std::function<void(bool)> c) override { c(true); }
    bool GetModified() const override { return false; }
    void SetModified(bool) override {}
    void TakeForSave(const std::string&, const std::string&, const TBridgeArgs&,
                     TSaveTaken) override {}
    void Confirm(const std::string&, std::function<void(bool)>) override {}
    void SetFileSaveHandler(std::function<void()>) override {}
    void SetLinkHandler(std::function<bool(const TNoteLinkRequest&)>) override {}
};

class TNamedManager : public TNoteManager {
  public:
    TNamedManager(std::string name, std::shared_ptr<IBookReader> reader, INoteEditorHost& host,
                  IDesktopSettings& desktop)
        : TNoteManager(std::move(reader), host, desktop), Name(std::move(name)) {}
    std::string Name;
};

// The lambdas capture copies, because the entry outlives the arguments of this call. An empty list
// of types gives a kind that takes no book.
TNoteManagerClass Kind(const std::string& name, std::vector<TBookType> types) {
    return {name,
            [types](IBookReader& r) {
                for (TBookType t : types)
                    if (static_cast<TBookType>(r.GetBookType()) == t) return true;
                return false;
            },
            [name](std::shared_ptr<IBookReader> r, INoteEditorHost& h,
                   IDesktopSettings& d) -> std::unique_ptr<TNoteManager> {
                return std::make_unique<TNamedManager>(name, std::move(r), h, d);
            }};
}

TEST(NoteManagerRegistryTest, TheFirstKindThatTakesTheBookMakesItsManager) {
    test::TReadingFixture f;
    auto bible = f.Open(test::SmallBible(), "bible");
    auto words = f.Open(test::SmallWordBook(), "words");
    auto atlas = f.Open(test::SmallAtlas(), "atlas");
    TNullHost host;
    TNoteManagerRegistry registry;
    // An empty registry answers false instead of failing.
    EXPECT_FALSE(registry.CanCreate(*bible));
    registry.Register(Kind("bibles", {TBookType::btBible}));
    // Overlaps the entry above on btBible, so the order of registration decides: the Bible goes to
    // "bibles", and the word book, which that kind refuses, falls through to "books".
    registry.Register(Kind("books", {TBookType::btBible, TBookType::btWordIndexed}));
    EXPECT_EQ(registry.Count(), 2);

    EXPECT_EQ(registry.Find(*bible)->Name, "bibles");
    EXPECT_EQ(registry.Find(*words)->Name, "books");
    EXPECT_EQ(registry.Find(*atlas), nullptr);
    EXPECT_FALSE(registry.CanCreate(*atlas));
    // With no kind for the atlas, Create returns null and does not throw, so callers must check
    // the result.
    EXPECT_EQ(registry.Create(atlas, host, f.Desktop), nullptr);

    auto manager = registry.Create(words, host, f.Desktop);
    ASSERT_NE(manager, nullptr);
    // A dynamic_cast to a reference throws on a wrong type, so a manager of another class fails
    // here.
    EXPECT_EQ(dynamic_cast<TNamedManager&>(*manager).Name, "books");
    EXPECT_EQ(manager->Reader(), words);
    // Addresses are compared because the manager must use the very host and settings it was given,
    // not copies.
    EXPECT_EQ(&manager->EditorFrame(), &host);
    EXPECT_EQ(&manager->Desktop(), &f.Desktop);

    // The base answers at once: it may close, it has no notes.
    int answers = 0;
    // A right answer adds 1 and a wrong one 100, so a sum of 3 needs three right answers and no
    // wrong one, all given before the check below.
    manager->CanClose([&](bool ok) { answers += ok ? 1 : 100; });
    manager->HasNote(5, [&](bool has) { answers += has ? 100 : 1; });
    manager->WaitUntilReady([&] { ++answers; });
    EXPECT_EQ(answers, 3);
    manager->SetReader(bible);
    EXPECT_EQ(manager->Reader(), bible);
}

TEST(NoteManagerRegistryTest, AKindWithoutItsFunctionsIsRefused) {
    TNoteManagerRegistry registry;
    // The throw must leave the registry as it was, hence the count of 0. An entry kept here would
    // have nothing to call when a book is looked up.
    EXPECT_THROW(registry.Register({"empty", {}, {}}), EInternalException);
    EXPECT_EQ(registry.Count(), 0);
}

}  // namespace
}  // namespace orinthe
