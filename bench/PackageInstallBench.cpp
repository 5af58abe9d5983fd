// Speed of installing a package of many small files, and of recovering an installation killed
// after all its files were noted: both should grow linearly with the members (10,000 against
// 100,000 one-byte files; the time per member stays about the same).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "foundation/Settings/MorvaPaths.h"
#include "maintenance/Install/Core/BookInstallUtils.h"
#include "platform/Environment.h"
#include "platform/Files.h"
#include "platform/ZipArchives.h"

namespace {

using namespace orinthe;

// Answers the installer's calls without any window, so that the time measured is the
// installation's own. The progress object is a member because BackupProgress returns a reference
// that must outlive the call.
class TQuietHost : public IInstallHost {
  public:
    void CloseBookTabs(TBookID) override {}
    void ShowReminder(TInstallReminder) override {}
    void ShowBusyBox(const std::string&) override {}
    void HideBusyBox() override {}
    IBackupProgress& BackupProgress() override { return FProgress; }
    void ShowDownloadsWindow(TDownloadManager&) override {}
    void RefreshLibrary() override {}
    void PostInstallDownloads() override {}

  private:
    TSilentBackupProgress FProgress;
};

std::string MbpText() {
    return "<?xml version=\"1.0\"?><bookproperties><bookinfo pubnum=\"77\" booknum=\"2\" "
           "booktype=\"btBible\" subtype=\"\"/><title>Book</title></bookproperties>";
}

// A private library, registry and package under the temporary folder. The constructor removes what
// an earlier run left there, and the destructor removes the folder again.
struct TBenchFolder {
    explicit TBenchFolder(int64_t members) {
        Root = platform::TempFolder() + "orinthe-bench-install/";
        std::filesystem::remove_all(Root);
        std::filesystem::create_directories(Root + "library");
        Env.Variables["ORINTHE_REGISTRY"] = Root + "registry.ini";
        Env.Variables["ORINTHE_USER_HOME"] = Root + "user/";
        // The paths are reset after the environment variables are set and before the library path
        // is stored, so that the benchmark works on its own folder rather than the user's.
        ResetMorvaPaths();
        SetMorvaPath(cpLibrary, Root + "library");
        Zip = Root + "package.zip";
        platform::TZipWriter writer(Zip);
        // The installer reads its destination from this entry, so the files go to Bibles/Many
        // below the library.
        writer.AddBytes("install.ini", "LibraryPath=Bibles/Many\r\n");
        writer.AddBytes("77-2.mbp", MbpText());
        // A thousand members share a folder: member 12345 becomes f/12/12345, and 100,000 members
        // fill 100 folders.
        for (int64_t i = 0; i < members; ++i)
            writer.AddBytes("f/" + std::to_string(i / 1000) + "/" + std::to_string(i), "x");
        writer.Commit();
        // The bytes are kept so that the package can be written afresh before each installation,
        // whatever the last one did with the file.
        ZipBytes = platform::ReadWholeFile(Zip);
    }
    ~TBenchFolder() {
        ResetMorvaPaths();
        std::filesystem::remove_all(Root);
    }
    std::string Root, Zip, ZipBytes;
    platform::TFakeEnvironment Env;
    // Must stay below Env: members are constructed in order, and this one takes Env. It is
    // destroyed first, but only after the destructor's body, so the paths are reset while the fake
    // environment is still in place.
    platform::TScopedEnvironment Scoped{Env};
};

void BM_InstallManySmallFiles(benchmark::State& state) {
    TBenchFolder folder(state.range(0));
    TQuietHost host;
    for (auto _ : state) {
        state.PauseTiming();
        // Removes the result of an earlier installation, so that each iteration installs into a
        // library without the book.
        std::filesystem::remove_all(folder.Root + "library/Bibles");
        platform::WriteFileAtomic(folder.Zip, folder.ZipBytes);
        state.ResumeTiming();
        if (!InstallDownloadedBook(folder.Zip, host)) state.SkipWithError("not installed");
    }
    // Counting members as items gives a rate that can be compared between the two sizes: linear
    // growth shows as about the same rate.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_InstallManySmallFiles)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// A killed installation whose journal names every file, half of them moved: rolled back.
void BM_RecoverManySmallFiles(benchmark::State& state) {
    // Only the folder and its environment are needed here, so the package gets no small members.
    TBenchFolder folder(0);
    const int64_t count = state.range(0);
    const std::string staging = folder.Root + "library/.install-bench/";
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove_all(staging);
        std::filesystem::remove_all(folder.Root + "library/Many");
        std::filesystem::create_directories(staging + "new");
        std::filesystem::create_directories(staging + "old");
        std::filesystem::create_directories(folder.Root + "library/Many");
        // The journal names its target and staging folders relative to the library, so they must
        // match the folders created above.
        std::string journal = "Orinthe install journal 1\nTarget=Many\nStaging=.install-bench\n";
        for (int64_t i = 0; i < count; ++i) journal += "File=" + std::to_string(i) + "\n";
        for (int64_t i = 0; i < count; ++i) {
            const std::string name = std::to_string(i);
            journal += "Moved=" + name + "\n";
            // The journal notes all files as moved, but only the first half lie in the target; the
            // rest are still in staging. With 10,000 files, 0 to 4999 are in Many and 5000 to 9999
            // in new.
            platform::WriteFileAtomic(
                (i < count / 2 ? folder.Root + "library/Many/" : staging + "new/") + name, "x");
        }
        platform::WriteFileAtomic(staging + kInstallJournalName, journal);
        state.ResumeTiming();
        const TInstallRecovery result = RecoverInterruptedInstalls(folder.Root + "library");
        // One staging folder with one journal was laid out, so exactly one rollback is expected;
        // another count means the time measured something else.
        if (result.RolledBack != 1) state.SkipWithError("not rolled back");
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_RecoverManySmallFiles)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
