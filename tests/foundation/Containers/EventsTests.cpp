/*
 * Tests an event that holds pairs of an object and a method and calls them in the order they were
 * added. Listeners append their names to a shared log, so each test compares the log with the
 * calls it expects. The later tests use the OnCall hook to act in the middle of a firing:
 * throwing, changing the list, or destroying a listener or the event itself.
 */
#include "foundation/Containers/Events.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace orinthe {
namespace {

struct TSource {
    TEvent<TSource> OnChange;
};

class TListener {
  public:
    TListener(std::string name, std::vector<std::string>& log)
        : FName(std::move(name)), FLog(log) {}
    virtual ~TListener() = default;

    // The name is logged before OnCall runs, so a call is recorded even when the hook throws. A
    // null sender shows up in the log text.
    void Changed(TSource* sender) {
        FLog.push_back(FName + (sender ? "" : "(no sender)"));
        if (OnCall) OnCall();
    }
    void Other(TSource*) { FLog.push_back(FName + ".Other"); }

    std::function<void()> OnCall;

  private:
    std::string FName;
    // A reference, so the log must outlive the listener; the tests declare the log first.
    std::vector<std::string>& FLog;
};

// Overrides nothing, so a handler added through this type and one added through the base name the
// same method of the same object.
class TDerivedListener : public TListener {
  public:
    using TListener::TListener;
};

using TLog = std::vector<std::string>;

TEST(TEvent, FiringWithoutHandlersDoesNothing) {
    TSource source;
    source.OnChange.Fire(&source);
    EXPECT_EQ(source.OnChange.Count(), 0);
}

TEST(TEvent, AddRemoveFireSequences) {
    TLog log;
    TSource source;
    TListener a("a", log), b("b", log), c("c", log);

    // Twice the same pair: held once.
    source.OnChange.Add(&a, &TListener::Changed);
    source.OnChange.Add(&a, &TListener::Changed);
    source.OnChange.Fire(&source);
    EXPECT_EQ(log, TLog({"a"}));
    source.OnChange.Remove(&a, &TListener::Changed);
    // One Remove empties the list although the pair was added twice.
    EXPECT_EQ(source.OnChange.Count(), 0);
    log.clear();
    source.OnChange.Fire(&source);
    EXPECT_TRUE(log.empty());

    // One method on several objects, and another method of the same object: separate handlers.
    source.OnChange.Add(&a, &TListener::Changed);
    source.OnChange.Add(&b, &TListener::Changed);
    source.OnChange.Add(&a, &TListener::Other);
    source.OnChange.Add(&c, &TListener::Changed);
    EXPECT_EQ(source.OnChange.IndexOf(&a, &TListener::Other), 2);
    // Both halves of the pair must match: c is registered, but with Changed and not with Other.
    EXPECT_EQ(source.OnChange.IndexOf(&c, &TListener::Other), -1);
    source.OnChange.Fire(&source);
    EXPECT_EQ(log, TLog({"a", "b", "a.Other", "c"}));

    // Removing what is not there changes nothing; a middle removal keeps the order.
    source.OnChange.Remove(&b, &TListener::Other);
    source.OnChange.Remove(&b, &TListener::Changed);
    log.clear();
    source.OnChange.Fire(&source);
    EXPECT_EQ(log, TLog({"a", "a.Other", "c"}));
    // With b gone, c moves up from index 3 to 2.
    EXPECT_EQ(source.OnChange.IndexOf(&c, &TListener::Changed), 2);
}

TEST(TEvent, BaseMethodOnDerivedObjectIsOneHandler) {
    TLog log;
    TEvent<TSource> event;
    TDerivedListener d("d", log);
    event.Add(&d, &TListener::Changed);
    // The same object reached through a base pointer has to compare equal to the first entry, or
    // the log would show two calls.
    event.Add(static_cast<TListener*>(&d), &TListener::Changed);
    event.Fire(nullptr);
    EXPECT_EQ(log, TLog({"d(no sender)"}));
    event.Remove(&d, &TDerivedListener::Changed);
    EXPECT_EQ(event.Count(), 0);
}

TEST(TEvent, HandlerExceptionPropagatesAndStopsTheFiring) {
    TLog log;
    TSource source;
    TListener a("a", log), b("b", log);
    a.OnCall = [] { throw std::runtime_error("handler failed"); };
    source.OnChange.Add(&a, &TListener::Changed);
    source.OnChange.Add(&b, &TListener::Changed);
    // The exception leaves Fire before b is reached. Both handlers stay registered, so a later
    // firing would call them again.
    EXPECT_THROW(source.OnChange.Fire(&source), std::runtime_error);
    EXPECT_EQ(log, TLog({"a"}));
    EXPECT_EQ(source.OnChange.Count(), 2);
}

TEST(TEvent, HandlersChangingTheListWhileFiring) {
    TLog log;
    TSource source;
    TListener a("a", log), b("b", log), c("c", log);
    source.OnChange.Add(&a, &TListener::Changed);
    source.OnChange.Add(&b, &TListener::Changed);
    // a removes b (not yet called) and adds c: neither runs in this firing.
    a.OnCall = [&] {
        source.OnChange.Remove(&b, &TListener::Changed);
        source.OnChange.Add(&c, &TListener::Changed);
    };
    source.OnChange.Fire(&source);
    EXPECT_EQ(log, TLog({"a"}));
    // Without this reset the second firing would run the list changes again; now it simply calls
    // the handlers that remain.
    a.OnCall = nullptr;
    log.clear();
    source.OnChange.Fire(&source);
    // The changes made during the first firing did take effect: c is called now and b no longer
    // is.
    EXPECT_EQ(log, TLog({"a", "c"}));
}

TEST(TEvent, ListenerDestroyedByEarlierHandlerIsNotCalled) {
    TLog log;
    TSource source;
    TListener a("a", log);
    auto b = std::make_unique<TListener>("b", log);
    source.OnChange.Add(&a, &TListener::Changed);
    source.OnChange.Add(b.get(), &TListener::Changed);
    a.OnCall = [&] {
        // Remove has to come before reset, since b.get() returns null afterwards and the handler
        // could no longer be named.
        source.OnChange.Remove(b.get(), &TListener::Changed);
        b.reset();
    };
    // Fire must notice that b was removed; going on with an earlier copy of the list would call a
    // destroyed object.
    source.OnChange.Fire(&source);
    EXPECT_EQ(log, TLog({"a"}));
}

TEST(TEvent, EventDestroyedByItsOwnHandlerEndsTheFiring) {
    TLog log;
    auto source = std::make_unique<TSource>();
    TListener a("a", log), b("b", log);
    source->OnChange.Add(&a, &TListener::Changed);
    source->OnChange.Add(&b, &TListener::Changed);
    // A plain pointer is kept because source becomes null while the firing is still running. It
    // must not be used once Fire has returned.
    TSource* sender = source.get();
    a.OnCall = [&] { source.reset(); };
    sender->OnChange.Fire(sender);
    // After a destroys the event, Fire has to stop without touching its own list again, so b is
    // not called.
    EXPECT_EQ(log, TLog({"a"}));
    EXPECT_EQ(source, nullptr);
}

}  // namespace
}  // namespace orinthe
