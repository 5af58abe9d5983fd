/*
 * Checks an owner that holds one object and registers it as the current one of its type.
 * `Current()` gives the instance registered last and still alive, so a nested owner hides an outer
 * one until its scope ends. The tests share that registration within one process, so each must
 * leave it empty, which the scopes of the owners see to.
 */
#include "foundation/Containers/Registrations.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orinthe {
namespace {

struct TThing {
    explicit TThing(std::string name, std::vector<std::string>* freed = nullptr)
        : Name(std::move(name)), Freed(freed) {}
    // A name logged with "!" would mean the instance was still registered while being freed; the
    // tests expect plain names.
    virtual ~TThing() {
        // The accessor no longer sees an instance being freed.
        if (Freed) Freed->push_back(Name + (TRegistered<TThing>::Current() == this ? "!" : ""));
    }
    std::string Name;
    std::vector<std::string>* Freed;
};

struct TFakeThing : TThing {
    TFakeThing() : TThing("fake") {}
};

TEST(Registered, OwnsRegistersAndFreesInReverseOrder) {
    std::vector<std::string> freed;
    EXPECT_EQ(TRegistered<TThing>::Current(), nullptr);
    {
        TRegistered<TThing> owner;
        EXPECT_FALSE(owner);
        owner.Emplace("first", &freed);
        EXPECT_EQ(TRegistered<TThing>::Current()->Name, "first");
        // Making it again frees the one before.
        owner.Emplace("second", &freed);
        EXPECT_EQ(TRegistered<TThing>::Current(), owner.Get());
        EXPECT_EQ(freed, std::vector<std::string>{"first"});
    }
    EXPECT_EQ(freed, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(TRegistered<TThing>::Current(), nullptr);
}

TEST(Registered, AScopedFakeHidesTheProgramsInstanceUntilItGoes) {
    TRegistered<TThing> program;
    program.Emplace("program");
    {
        TRegistered<TThing> fake;
        // The fake is freed as a `TThing`, which needs the virtual destructor.
        fake.Adopt(std::make_unique<TFakeThing>());
        EXPECT_EQ(TRegistered<TThing>::Current()->Name, "fake");
    }
    EXPECT_EQ(TRegistered<TThing>::Current(), program.Get());
    // Freed out of order, the first does not come back after the second goes.
    {
        TRegistered<TThing> second;
        second.Emplace("second");
        program.Reset();
        EXPECT_EQ(TRegistered<TThing>::Current(), second.Get());
    }
    EXPECT_EQ(TRegistered<TThing>::Current(), nullptr);
    program.Emplace("again");
    {
        TRegistered<TThing> second;
        second.Emplace("second");
        program.Reset();
        // Registration order decides, not the age of the owner: "third" is registered after
        // "second", so it stays current when `second` goes.
        program.Emplace("third");
        EXPECT_EQ(TRegistered<TThing>::Current()->Name, "third");
    }
    EXPECT_EQ(TRegistered<TThing>::Current()->Name, "third");
    program.Reset();
    program.Adopt(nullptr);
    EXPECT_FALSE(program);
}

}  // namespace
}  // namespace orinthe
