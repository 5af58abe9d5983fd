// What the installation tests share: a user folder, a library folder named in the registry
// file, a library manager, a recording prompter and a host that records what the user would see,
// and book packages written with libzip.
#pragma once

#include <gtest/gtest.h>

#include <chrono>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Library/LibraryManagers.h"
#include "engine/UserPrompts.h"
#include "foundation/Settings/MorvaPaths.h"
#include "maintenance/Install/Core/InstallHosts.h"
#include "platform/Environment.h"
#include "platform/Files.h"
#include "support/TempDir.h"
#include "support/ZipFixtures.h"

namespace orinthe::test {

class TNoPathSupplier : public IPathSupplier {
  public:
    std::string GetPath(int32_t) override { return ""; }
};

// Records every call as one line.
class TRecordingInstallHost : public IInstallHost {
  public:
    void CloseBookTabs(TBookID id) override {
        Calls.push_back("close " + std::to_string(id.Pub) + "-" + std::to_string(id.Book));
    }
    void ShowReminder(TInstallReminder reminder) override {
        Calls.push_back(reminder == TInstallReminder::rmReplaceBook ? "reminder replace"
                                                                    : "reminder pending");
    }
    void ShowBusyBox(const std::string& text) override { Calls.push_back("busy " + text); }
    void HideBusyBox() override { Calls.push_back("idle"); }
    IBackupProgress& BackupProgress() override { return *Progress; }
    void ShowDownloadsWindow(TDownloadManager&) override {
        Calls.push_back("downloads window");
        if (OnDownloadsWindow) OnDownloadsWindow();
    }
    void RefreshLibrary() override { Calls.push_back("refresh"); }
    void PostInstallDownloads() override { Calls.push_back("post install downloads"); }
    // Quitting once asked this many times (unset: never).
    bool Stopping() override { return StopAfter && ++StopAsked > *StopAfter; }
    std::optional<int> StopAfter;
    int StopAsked = 0;

    std::vector<std::string> Calls;
    TSilentBackupProgress Silent;
    IBackupProgress* Progress = &Silent;
    std::function<void()> OnDownloadsWindow;
};

// A package: "install.ini" naming the folder, then the members.
inline void WritePackage(const std::string& zip, const std::string& libraryPath,
                         std::vector<TZipFixtureEntry> members) {
    members.insert(members.begin(), {"install.ini", "LibraryPath=" + libraryPath + "\r\n"});
    WriteZipFixture(zip, members);
}

inline std::string MbpText(int pub, int book) {
    return "<?xml version=\"1.0\"?><bookproperties><bookinfo pubnum=\"" + std::to_string(pub) +
           "\" booknum=\"" + std::to_string(book) +
           "\" booktype=\"btBible\" subtype=\"\"/><title>Book</title></bookproperties>";
}

// A package of book 12-345 for the folder with count one-byte members beside its properties and
// text ("new text"): its install takes long enough to be stopped midway.
inline void WriteManyFilesPackage(const std::string& zip, const std::string& libraryPath,
                                  int count) {
    std::vector<TZipFixtureEntry> members{{"12-345.mbp", MbpText(12, 345)},
                                          {"12-345.dat", "new text"}};
    for (int i = 0; i < count; ++i) members.push_back({"parts/p" + std::to_string(i), "x"});
    WritePackage(zip, libraryPath, members);
}

class InstallFixture : public ::testing::Test {
  protected:
    InstallFixture() {
        Env.Variables["ORINTHE_REGISTRY"] = Dir.Folder() + "registry.ini";
        Env.Variables["ORINTHE_USER_HOME"] = Dir.Folder() + "user/";
        ResetMorvaPaths();
        SetMorvaPath(cpLibrary, Dir.Folder() + "library");
        CreateLibraryManager(std::make_shared<TNoPathSupplier>());
    }
    ~InstallFixture() override {
        FreeLibraryManager();
        ResetMorvaPaths();
    }

    // An installed book with its ".mbp" file below the library folder.
    void InstallBook(int pub, int book, const std::string& folder) {
        auto b = std::make_shared<TLibraryBook>();
        b->PubNum = pub;
        b->BookNum = book;
        b->Title = "Installed";
        const std::string name = std::to_string(pub) + "-" + std::to_string(book);
        b->FileName = Dir.Write("library/" + folder + "/" + name + ".mbp", MbpText(pub, book));
        Dir.Write("library/" + folder + "/" + name + ".dat", "old text");
        LibraryManager()->Books().Add(b);
    }

    // Book 12-345 as a library disc holds it below "disc/library/<folder>", with count one-byte
    // files beside its properties and text ("new text"), over the installed copy in the same
    // folder, whose files are dated two days back: its copy takes long enough to be stopped midway.
    void WriteManyFilesDiscBook(const std::string& folder, int count) {
        InstallBook(12, 345, folder);
        for (const char* name : {"12-345.mbp", "12-345.dat"})
            platform::SetFileDate(Dir.Folder() + "library/" + folder + "/" + name,
                                  std::chrono::system_clock::now() - std::chrono::hours(48));
        const std::string disc = "disc/library/" + folder + "/";
        Dir.Write(disc + "12-345.mbp", MbpText(12, 345));
        Dir.Write(disc + "12-345.dat", "new text");
        for (int i = 0; i < count; ++i)
            Dir.Write(disc + "parts/p" + std::to_string(i) + ".txt", "x");
    }

    // Every file below the folder with its content.
    std::map<std::string, std::string> Files(const std::string& relative) const {
        std::map<std::string, std::string> files;
        std::filesystem::path root = Dir.Path() / relative;
        if (!std::filesystem::exists(root)) return files;
        for (auto it = std::filesystem::recursive_directory_iterator(root);
             it != std::filesystem::end(it); ++it)
            if (!it->is_directory())
                files[it->path().lexically_relative(root).string()] =
                    it->is_symlink() ? "link" : platform::ReadWholeFile(it->path().string());
        return files;
    }

    TTempDir Dir;
    platform::TFakeEnvironment Env;
    platform::TScopedEnvironment UseEnv{Env};
    TRecordingPrompter Prompter;
    TScopedUserPrompter UsePrompter{Prompter};
    TRecordingInstallHost Host;
};

}  // namespace orinthe::test
