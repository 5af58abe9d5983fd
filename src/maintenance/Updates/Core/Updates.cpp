/*
 * Decides whether a newer version of the program is published and, if so, fetches its files and
 * hands them to a separate installer process. RunProgramUpdate builds a TUpdater whose Run
 * compares local with remote numbers, asks the user, and goes on to RunUpdateSession. The steps
 * share FVersions: places 0 to 2 hold the local numbers, 3 to 5 the remote ones in the same key
 * order, so both reads must come before CompareVersions. No installed program file is replaced
 * here; LaunchUpdateInstaller writes an ini file and starts the installer, which waits until this
 * program lets go of its lock.
 */
#include "maintenance/Updates/Core/Updates.h"

#include <spawn.h>
#include <sys/utsname.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "engine/Library/LibraryManagers.h"
#include "foundation/GlobalUtils.h"
#include "foundation/Links/ExternalPages.h"
#include "foundation/Program/AppInfo.h"
#include "foundation/Program/BrandTypes.h"
#include "foundation/Program/Brands.h"
#include "foundation/Program/Versioning.h"
#include "foundation/Settings/CommandLines.h"
#include "foundation/Settings/DataPaths.h"
#include "foundation/Settings/IniFiles.h"
#include "foundation/Settings/MorvaPaths.h"
#include "maintenance/Downloads/Core/FileDownloaders.h"
#include "maintenance/Connections/Core/GeneralConnections.h"
#include "maintenance/Downloads/Core/HTTPForms.h"
#include "maintenance/Downloads/Core/HTTPUtils.h"
#include "maintenance/Updates/Core/UpdateComponents.h"
#include "maintenance/Updates/Core/UpdateDownloaders.h"
#include "maintenance/Updates/Core/UpdrellGlobals.h"
#include "platform/Files.h"

extern char** environ;

namespace orinthe {

namespace fs = std::filesystem;

namespace {

#ifndef ORINTHE_UPDATE_VERSION
#define ORINTHE_UPDATE_VERSION "1"
#endif
// The numbers of this build, while no "versions.ini" exists.
constexpr const char* kBuiltInVersion = ORINTHE_UPDATE_VERSION;

// The position counts: key i belongs to FVersions[i], FVersions[3 + i] and flag bit 1 << i.
const char* const kVersionKeys[] = {kProgramVersionKey, kUpdrellVersionKey, kInstallerVersionKey};

// The name=value lines of a versions file.
std::vector<std::pair<std::string, std::string>> ReadVersionLines(const std::string& file) {
    std::vector<std::pair<std::string, std::string>> lines;
    if (!platform::FileExists(file)) return lines;
    for (const auto& line : TextToLines(platform::ReadWholeFile(file))) {
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        lines.emplace_back(line.substr(0, eq), line.substr(eq + 1));
    }
    return lines;
}

// The first matching line wins, and a missing key gives empty text, which VersionNumber turns into
// -1.
std::string VersionValue(const std::vector<std::pair<std::string, std::string>>& lines,
                         std::string_view key) {
    for (const auto& [name, value] : lines)
        if (SameTextNoCase(name, key)) return value;
    return "";
}

// Ties EndBusy to the end of a block, so it is also called when the work inside raises; the
// callers close that block before they open a prompt.
class TBusy {
  public:
    TBusy(IUpdatePrompts& prompts, const std::string& text) : FPrompts(prompts) {
        FPrompts.BeginBusy(text);
    }
    ~TBusy() { FPrompts.EndBusy(); }
    TBusy(const TBusy&) = delete;
    TBusy& operator=(const TBusy&) = delete;

  private:
    IUpdatePrompts& FPrompts;
};

}  // namespace

std::string ProgramUpdateStatusName(TProgramUpdateStatus status) {
    static const char* const names[] = {"usUpdated", "usUpToDate", "usUnwanted", "usIncomplete",
                                        "usCheckFailed"};
    return status <= usCheckFailed ? names[status] : "";
}

// Gives -1 for text that is no whole number, so "1.2", "" and "-" count as older than version 0.
// The limit of 18 characters keeps the sum within int64_t: eighteen nines are below 9.2e18. "-2"
// comes through as -2, which CompareVersions treats as a case of its own.
int64_t VersionNumber(std::string_view value) {
    if (value.empty() || value.size() > 18) return -1;
    bool negative = value.front() == '-';
    if (negative) value.remove_prefix(1);
    if (value.empty()) return -1;
    int64_t number = 0;
    for (char c : value) {
        if (c < '0' || c > '9') return -1;
        number = number * 10 + (c - '0');
    }
    return negative ? -number : number;
}

// Reads up to three dotted numbers and stops at the first other character: "6.8.0-45-generic"
// gives 6, 8, 0, and "5.15" gives 5, 15, 0, as places not reached keep their "0".
std::array<std::string, 3> KernelReleaseNumbers(std::string_view release) {
    std::array<std::string, 3> numbers{"0", "0", "0"};
    size_t at = 0;
    for (auto& number : numbers) {
        std::string digits;
        while (at < release.size() && release[at] >= '0' && release[at] <= '9')
            digits += release[at++];
        if (!digits.empty()) number = digits;
        if (at >= release.size() || release[at] != '.') break;
        ++at;
    }
    return numbers;
}

TUpdater::TUpdater(IUpdatePrompts& prompts)
    : ProgramFolder(GetProgramFolder()),
      HelperFolder(GetHelperFolder()),
      UserFolder(GetUserFolder()),
      RunFile(ProgramFileName()),
      FPrompts(prompts) {}

// The user's copy hides the shipped one completely. With neither, all three numbers are the
// built-in one; a file that lacks a key leaves that number empty, which compares as -1 and so as
// older than a published 0 or more.
void TUpdater::ReadLocalVersions() {
    std::string file = UserFolder + kVersionsFileName;
    if (!platform::FileExists(file)) file = ProgramFolder + kVersionsFileName;
    const auto lines = ReadVersionLines(file);
    for (int i = 0; i < 3; ++i)
        FVersions[i] = platform::FileExists(file) ? VersionValue(lines, kVersionKeys[i])
                                                  : std::string(kBuiltInVersion);
}

void TUpdater::WriteLocalVersions() const {
    std::string text;
    for (int i = 0; i < 3; ++i)
        if (!FVersions[i].empty()) text += std::string(kVersionKeys[i]) + "=" + FVersions[i] + "\n";
    platform::WriteFileAtomic(UserFolder + kVersionsFileName, text);
}

// The remote places change only after a successful fetch. A key absent from the list becomes
// empty, hence -1, and a local number of 0 or more is then not seen as outdated.
bool TUpdater::ReadRemoteVersions() {
    std::vector<std::string> lines;
    THTTPDownloadResult result;
    try {
        HTTPGetStrings(ProductFileURL("updates/masterversions.ini"), lines, result);
    } catch (const std::exception&) {
        return false;
    }
    if (!result.Success) return false;
    std::vector<std::pair<std::string, std::string>> values;
    for (const auto& line : lines) {
        const size_t eq = line.find('=');
        if (eq != std::string::npos) values.emplace_back(line.substr(0, eq), line.substr(eq + 1));
    }
    for (int i = 0; i < 3; ++i) FVersions[3 + i] = VersionValue(values, kVersionKeys[i]);
    return true;
}

uint8_t TUpdater::CompareVersions() {
    uint8_t flags = 0;
    for (int i = 0; i < 3; ++i) {
        const int64_t local = VersionNumber(FVersions[i]);
        int64_t remote = VersionNumber(FVersions[3 + i]);
        // A local -2 stands for a test build: 9999 makes it count as outdated whatever is
        // published, and the test version takes the place of the remote number as download folder.
        // The real number is saved for the installer to record. A second call would save the test
        // version instead, so call this once after each ReadRemoteVersions.
        if (i == 0 && local == -2) {
            FSavedRemoteVersion = FVersions[3];
            remote = 9999;
            FVersions[3] = kTestBuildVersion;
        }
        if (local < remote) flags |= static_cast<uint8_t>(1 << i);
    }
    if (!platform::FileExists(HelperFolder + kInstallerFileName)) flags |= 4;
    return flags;
}

bool TUpdater::ShowWhatsNew() {
    const std::string page = UserFolder + "updates.html";
    if (FVersions[3] != kTestBuildVersion) {
        TBusy busy(FPrompts, "Downloading What's New file");
        THTTPDownloadResult result;
        try {
            HTTPGetFile(ProductFileURL("updates/updates.html"), page, result);
        } catch (const std::exception&) {
        }
        // Without the page the user is still asked, over an empty one.
        if (!result.Success) platform::WriteFileAtomic(page, "<html><body></body></html>");
    } else {
        platform::WriteFileAtomic(page, kTestBuildPage);
    }
    const bool accepted = FPrompts.ShowWhatsNew(page);
    platform::RemoveFile(page);
    return accepted;
}

// Reports the user's answer, not the outcome: Run calls it before the update session starts. An
// empty version goes out as "0", and so do the kernel numbers when uname fails. Without an install
// ID nothing is sent.
void TUpdater::SendReport(bool accepted) {
    if (InstallID().empty()) return;
    utsname name{};
    std::array<std::string, 3> numbers{"0", "0", "0"};
    if (uname(&name) == 0) numbers = KernelReleaseNumbers(name.release);
    THTTPForm form;
    form.SetURL(ProductPageURL("updrellregister"));
    form.SetFields({"installid", "local", "remote", "downloaded", "progid", "winmaj", "winmin",
                    "winbld", "winextra"},
                   {InstallID(), FVersions[0].empty() ? "0" : FVersions[0],
                    FVersions[3].empty() ? "0" : FVersions[3], accepted ? "-1" : "0", "1",
                    numbers[0], numbers[1], numbers[2], ""});
    try {
        form.Post("Updrell registration");
    } catch (const std::exception&) {
        // The reply is not needed, and a report that fails does not stop the update.
    }
}

TProgramUpdateStatus TUpdater::Run(bool force, bool noPrompt) {
    const std::string base = ProductFileURL("updates/");
    if (!StartsNoCase(base, 0, "https://")) {
        FPrompts.ShowInternetError(FormatText(kInsecureUpdateText, base));
        return usCheckFailed;
    }
    bool reachable = true;
    {
        TBusy busy(FPrompts, CheckingServerText);
        reachable = HasSwitch("nsc") || TestServerConnection();
    }
    if (!reachable) {
        FPrompts.ShowInternetError(kNoServerText);
        return usCheckFailed;
    }
    ReadLocalVersions();
    bool fetched = false;
    {
        TBusy busy(FPrompts, "Checking for program updates...");
        fetched = ReadRemoteVersions();
    }
    if (!fetched) {
        FPrompts.ShowInternetError(kMasterListFailedText);
        return usCheckFailed;
    }
    FFlags = force ? 7 : CompareVersions();
    // Called only for what it does to the remote version of a test build; its result is dropped
    // and FFlags stays 7.
    if (force && VersionNumber(FVersions[0]) == -2) CompareVersions();
    // Only bit 0, the program itself, starts an update: flags of 6 give 6 & 1 = 0 and end here.
    if (!(FFlags & 1)) return usUpToDate;
    // noPrompt skips the page and counts as consent, in the report too.
    if (!noPrompt && !ShowWhatsNew()) {
        SendReport(false);
        return usUnwanted;
    }
    SendReport(true);
    return RunUpdateSession(force);
}

TProgramUpdateStatus TUpdater::RunUpdateSession(bool force) {
    ResetUpdrellLog();
    WriteUpdrellLog("Beginning update session");
    WriteUpdrellLog("Orinthe version " + ProgramVersionText());
    WriteUpdrellLog("Local version: " + FVersions[0]);
    WriteUpdrellLog("Remote version: " + FVersions[3]);
    WriteUpdrellLog(std::string("ForceUpdate = ") + (force ? "True" : "False"));
    if (FFlags & 2)
        WriteUpdrellLog("The update component is part of the program: nothing is fetched for it.");
    if (FFlags & 4)
        WriteUpdrellLog("The installer is part of the program: nothing is fetched for it.");

    const std::string updates = UserFolder + kUpdatesFolderName;
    std::error_code error;
    // Starts from an empty folder, because a list file missing after ProcessUpdateInfo means
    // nothing to update, and one left by an earlier session would be taken for new.
    fs::remove_all(updates, error);
    fs::create_directories(updates, error);
    if (error) {
        WriteUpdrellLog("Cannot create " + updates + ": " + error.message());
        return usIncomplete;
    }
    const std::string installer = HelperFolder + kInstallerFileName;
    if (!platform::FileExists(installer)) {
        const std::string text =
            FormatText(kInstallerStartText, "The file " + installer + " is missing.");
        WriteUpdrellLog(text);
        FPrompts.ShowInternetError(text);
        return usIncomplete;
    }

    const std::string base = ProductFileURL("updates/published/" + FVersions[3] + "/");
    TUpdateDownloadProgress progress(FPrompts);
    if (!DownloadFile(base + "update.xml.zip", updates, "Downloading Update Info", progress)) {
        WriteUpdrellLog("The update description could not be fetched.");
        return usIncomplete;
    }
    const std::string list = updates + kRequiredFilesName;
    WriteUpdrellLog("Loading the update component");
    // A true result is the failure case. On success the presence of the list file tells whether
    // there is work.
    if (ProcessUpdateInfo(updates + "update.xml", ProgramFolder, GetMorvaPath(cpLibrary),
                          GetMorvaPath(cpShared), list, force, LibraryAccess() < laWritable)) {
        FPrompts.ShowMessage(kUpdrellErrorText);
        return usIncomplete;
    }
    if (!platform::FileExists(list)) return usUpToDate;
    for (const auto& file : ParseRequiredFiles(platform::ReadWholeFile(list))) {
        // Only files of kind 0 go into the program folder, so an update of library or shared files
        // alone passes without write access to it. Asking now saves a download the installer could
        // not place.
        if (file.Kind == 0 && !IsFolderWritable(ProgramFolder)) {
            WriteUpdrellLog("The program folder cannot be written: " + ProgramFolder);
            FPrompts.ShowMessage(kPackageManagerText);
            return usIncomplete;
        }
    }
    // usUpdated means that the installer was started, not that it has finished. An empty list
    // passes as well, and the installer then only records the version.
    if (DownloadRequiredFiles(base, updates, list, FPrompts) && LaunchUpdateInstaller(updates))
        return usUpdated;
    return usIncomplete;
}

bool TUpdater::LaunchUpdateInstaller(const std::string& updatesFolder) {
    // The installer writes its key into the user's copy; while the user has none, the numbers
    // read from the shipped copy go there first, so that the other keys stay.
    if (!platform::FileExists(UserFolder + kVersionsFileName)) {
        try {
            WriteLocalVersions();
        } catch (const std::exception& e) {
            FPrompts.ShowInternetError(FormatText(kInstallerStartText, e.what()));
            return false;
        }
    }
    const TBrand* brand = BrandList() ? BrandList()->ActiveBrand() : nullptr;
    TIniFile ini;
    // RunUpdateInstaller looks its values up by these names, so a key it reads must be renamed in
    // both places. WrittenVersion is empty unless CompareVersions met a test build; the installer
    // falls back to Version in that case.
    const std::pair<const char*, std::string> keys[] = {
        {"UpdatePath", updatesFolder},
        {"ProgramPath", ProgramFolder},
        {"LibraryPath", GetMorvaPath(cpLibrary)},
        {"SharedPath", GetMorvaPath(cpShared)},
        {"Name", "Orinthe"},
        {"Version", FVersions[3]},
        {"Mutex", LockFile},
        {"Run", RunFile},
        {"Params", "-brand=" + (brand ? std::to_string(brand->ID) : std::string())},
        {"VersionFileName", UserFolder + kVersionsFileName},
        {"VersionFileKey", kProgramVersionKey},
        {"WrittenVersion", FSavedRemoteVersion},
    };
    const std::string iniFile = UserFolder + kInstallerIniName;
    try {
        for (const auto& [key, value] : keys) ini.WriteValue(kInstallerSection, key, value);
        platform::WriteFileAtomic(iniFile, ini.Text());
    } catch (const std::exception& e) {
        FPrompts.ShowInternetError(FormatText(kInstallerStartText, e.what()));
        return false;
    }
    const std::string installer = HelperFolder + kInstallerFileName;
    std::vector<char*> argv{const_cast<char*>(installer.c_str()),
                            const_cast<char*>(iniFile.c_str()), nullptr};
    pid_t pid = 0;
    // posix_spawn returns the error number itself rather than setting errno. The child is not
    // waited for, because it in turn waits for this program's lock.
    const int result = posix_spawn(&pid, installer.c_str(), nullptr, nullptr, argv.data(), environ);
    if (result != 0) {
        const std::string text = FormatText(kInstallerStartText, std::strerror(result));
        WriteUpdrellLog(text);
        FPrompts.ShowInternetError(text);
        return false;
    }
    InstallerProcess = pid;
    WriteUpdrellLog("Started " + installer);
    return true;
}

TProgramUpdateStatus RunProgramUpdate(bool force, bool noPrompt, IUpdatePrompts& prompts,
                                      const std::string& lockFile) {
    // LockFile has to be set before Run, as it reaches the installer as "Mutex", the lock it waits
    // on.
    TUpdater updater(prompts);
    updater.LockFile = lockFile;
    return updater.Run(force, noPrompt);
}

// Makes the next check find an update: 0 is below any published number from 1 up. It reads the
// user's copy or else the shipped one, but writes only the user's, so the other keys carry over
// and the shipped file stays as it is.
void ResetProgramVersion() {
    const std::string file = GetUserFolder() + kVersionsFileName;
    auto lines = ReadVersionLines(
        platform::FileExists(file) ? file : GetProgramFolder() + kVersionsFileName);
    bool found = false;
    for (auto& [name, value] : lines)
        if (SameTextNoCase(name, kProgramVersionKey)) value = "0", found = true;
    if (!found) lines.emplace_back(kProgramVersionKey, "0");
    std::string text;
    for (const auto& [name, value] : lines) text += name + "=" + value + "\n";
    platform::WriteFileAtomic(file, text);
}

}  // namespace orinthe
