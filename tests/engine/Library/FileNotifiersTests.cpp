/*
 * Checks which handlers a file notifier calls, in what order and for which changes. A test
 * registers handlers of small listener objects for a folder and a set of change kinds, sends a
 * notice and compares the text log that the listeners share. Registration order matters, because
 * the newest handler runs first. The last test covers the notifier that the whole process shares.
 */
#include "engine/Library/FileNotifiers.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace orinthe {
namespace {

// One log shared by several listeners shows the order of the calls as well as their number. Log,
// Notifier and ToUnregister are borrowed pointers; the last two stay null for a listener that just
// records.
struct TListener {
    std::string Name;
    std::vector<std::string>* Log;
    TFileNotifier* Notifier = nullptr;
    TListener* ToUnregister = nullptr;

    void Changed(const std::string& fileName, TFileChangeKind kind) {
        // The kind is logged as its integer value, so a removal of /d/a.htm seen by Docs reads
        // "docs 2 /d/a.htm".
        Log->push_back(Name + " " + std::to_string(static_cast<int>(kind)) + " " + fileName);
        if (Notifier && ToUnregister)
            Notifier->Unregister(TFileChangeEvent(ToUnregister, &TListener::Changed));
    }
    void Fails(const std::string&, TFileChangeKind) { throw std::runtime_error("handler failed"); }
    // Builds a new event at each call. Lookups still find it, because events compare by object and
    // function.
    TFileChangeEvent Handler() { return TFileChangeEvent(this, &TListener::Changed); }
};

class FileNotifierTest : public ::testing::Test {
  protected:
    std::vector<std::string> Log;
    TFileNotifier Notifier;
    TListener Docs{"docs", &Log};
    TListener Downloads{"downloads", &Log};
};

TEST_F(FileNotifierTest, HandlersGetNoticesForTheirFolderTree) {
    Notifier.Register("/home/u/Docs/", TFileChangeKinds::All(), Docs.Handler());
    struct TCase {
        const char* File;
        bool Delivered;
    };
    // The cases match on the text of the file's folder: "/home/u/Docs2/" begins with
    // "/home/u/Docs" and is delivered, while the file "/home/u/Docs" lies in "/home/u/" and is
    // not.
    const TCase cases[] = {
        {"/home/u/Docs/a.htm", true},
        {"/home/u/Docs/Sub/b.htm", true},
        {"/home/u/Docs2/c.htm", true},  // a sibling folder that begins the same
        {"/home/u/Docs Downloads/d.htm", true},
        {"/home/u/e.htm", false},
        {"/home/u/Docs", false},  // the folder's own name, as a file of its parent
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        Log.clear();
        Notifier.Notify(c.File, TFileChangeKind::fcAdded);
        EXPECT_EQ(Log.size(), c.Delivered ? 1u : 0u);
    }
}

TEST_F(FileNotifierTest, FolderMatchIsExact) {
    Notifier.Register("/home/u/docs", TFileChangeKinds::All(), Docs.Handler());
    Notifier.Notify("/home/u/Docs/a.htm", TFileChangeKind::fcAdded);
    EXPECT_TRUE(Log.empty());
}

TEST_F(FileNotifierTest, OnlyRegisteredKindsAreDelivered) {
    Notifier.Register("/d", {TFileChangeKind::fcAdded, TFileChangeKind::fcRemoved}, Docs.Handler());
    Notifier.Notify("/d/a.htm", TFileChangeKind::fcChanged);
    EXPECT_TRUE(Log.empty());
    Notifier.Notify("/d/a.htm", TFileChangeKind::fcRemoved);
    EXPECT_EQ(Log, std::vector<std::string>{"docs 2 /d/a.htm"});
}

TEST_F(FileNotifierTest, RegisteringTwiceKeepsTheFirstRegistration) {
    Notifier.Register("/d", {TFileChangeKind::fcAdded}, Docs.Handler());
    // The handler is already known, so this call changes nothing: neither the folder nor the kinds
    // are replaced or merged. Either of the next two notices would be logged if they were.
    Notifier.Register("/other", TFileChangeKinds::All(), Docs.Handler());
    EXPECT_EQ(Notifier.Count(), 1);
    Notifier.Notify("/other/a.htm", TFileChangeKind::fcAdded);
    Notifier.Notify("/d/a.htm", TFileChangeKind::fcRemoved);
    EXPECT_TRUE(Log.empty());
    Notifier.Notify("/d/a.htm", TFileChangeKind::fcAdded);
    EXPECT_EQ(Log.size(), 1u);
}

TEST_F(FileNotifierTest, NewestRegistrationIsCalledFirst) {
    Notifier.Register("/d", TFileChangeKinds::All(), Docs.Handler());
    Notifier.Register("/", TFileChangeKinds::All(), Downloads.Handler());
    EXPECT_EQ(Notifier.IndexOfHandler(Downloads.Handler()), 0);
    EXPECT_EQ(Notifier.IndexOfHandler(Docs.Handler()), 1);
    Notifier.Notify("/d/x.htm", TFileChangeKind::fcAdded);
    EXPECT_EQ(Log, (std::vector<std::string>{"downloads 0 /d/x.htm", "docs 0 /d/x.htm"}));

    Notifier.Unregister(Downloads.Handler());
    Notifier.Unregister(Downloads.Handler());  // unknown now: ignored
    EXPECT_EQ(Notifier.IndexOfHandler(Downloads.Handler()), -1);
    EXPECT_EQ(Notifier.Count(), 1);
}

TEST_F(FileNotifierTest, SameFunctionOfAnotherObjectIsAnotherHandler) {
    Notifier.Register("/d", TFileChangeKinds::All(), Docs.Handler());
    Notifier.Register("/d", TFileChangeKinds::All(), Downloads.Handler());
    EXPECT_EQ(Notifier.Count(), 2);
    EXPECT_FALSE(Docs.Handler() == Downloads.Handler());
    // Same object, other function: both parts must agree for two events to be equal.
    EXPECT_FALSE(Docs.Handler() == TFileChangeEvent(&Docs, &TListener::Fails));
}

TEST_F(FileNotifierTest, HandlerUnregisteredDuringANoticeIsNotCalled) {
    Docs.Notifier = &Notifier;
    Docs.ToUnregister = &Downloads;
    Notifier.Register("/d", TFileChangeKinds::All(), Downloads.Handler());
    Notifier.Register("/d", TFileChangeKinds::All(), Docs.Handler());  // called first
    Notifier.Notify("/d/x.htm", TFileChangeKind::fcAdded);
    // Downloads was still registered when the notice began, so a notifier that walked a fixed copy
    // of its list would have logged it too.
    EXPECT_EQ(Log, std::vector<std::string>{"docs 0 /d/x.htm"});
    EXPECT_EQ(Notifier.Count(), 1);
}

TEST_F(FileNotifierTest, HandlerErrorReachesTheCallerAndStopsTheNotice) {
    // Registered first and so due second: the exception from Downloads comes before its turn, and
    // the log stays empty.
    Notifier.Register("/d", TFileChangeKinds::All(), Docs.Handler());
    Notifier.Register("/d", TFileChangeKinds::All(),
                      TFileChangeEvent(&Downloads, &TListener::Fails));
    EXPECT_THROW(Notifier.Notify("/d/x.htm", TFileChangeKind::fcAdded), std::runtime_error);
    EXPECT_TRUE(Log.empty());
}

TEST(FileNotifierGlobalTest, CreatedAndFreed) {
    // Relies on nothing in this process having left a shared notifier behind.
    EXPECT_EQ(FileNotifier(), nullptr);
    CreateFileNotifier();
    EXPECT_NE(FileNotifier(), nullptr);
    FreeFileNotifier();
    EXPECT_EQ(FileNotifier(), nullptr);
}

}  // namespace
}  // namespace orinthe
