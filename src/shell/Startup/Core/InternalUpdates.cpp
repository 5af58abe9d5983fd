/*
 * Brings old settings files and folder paths into their present form. RunInternalUpdates runs four
 * steps in a fixed order: XML settings are rewritten in place as INI text, connection options go
 * from the last desktop into the program settings, .psm and .set files are handed on to .ini
 * files, and empty base folders are filled from the old install entries. The second step reads
 * what the first wrote, and the third passes on the result of both. File problems in these three
 * are logged and gathered in the returned list, and the next step still runs.
 */
#include "shell/Startup/Core/InternalUpdates.h"

#include <filesystem>
#include <fstream>

#include "foundation/Containers/GlobalTypes.h"
#include "foundation/GlobalUtils.h"
#include "foundation/Settings/DataPaths.h"
#include "foundation/Settings/IniFiles.h"
#include "foundation/Settings/MorvaPaths.h"
#include "platform/Files.h"
#include "shell/Desktops/Core/Desktops.h"
#include "shell/Startup/Core/PropertyStreamModel.h"

namespace orinthe {
namespace {

using TProblems = std::vector<std::string>;

void LogLine(const TInternalUpdateLog& log, const std::string& line) {
    if (log) log(line);
}

// The text goes to the list as well as the log, so a problem reaches the caller even when the log
// function is empty.
void Report(const TInternalUpdateLog& log, TProblems& problems, const std::string& message) {
    LogLine(log, message);
    problems.push_back(message);
}

std::string OldProgramSettingsFile() {
    return GetUserFolder() + kOldProgramSettingsFile;
}

// The desktop folders, ending in "/".
std::vector<std::string> DesktopFolders() {
    std::vector<std::string> names;
    ListDesktops(names);
    for (std::string& name : names) name = GetDesktopsFolder() + name + "/";
    return names;
}

// The files of a folder (not links or folders) whose extension is one of exts.
std::vector<std::string> FilesWithExt(const std::string& folder,
                                      std::initializer_list<const char*> exts) {
    std::vector<std::string> names;
    for (const platform::TFolderEntry& entry : platform::ListFolder(folder)) {
        if (entry.Kind != platform::TEntryKind::File) continue;
        for (const char* ext : exts)
            if (HasFileExt(entry.Name, ext)) {
                names.push_back(entry.Name);
                break;
            }
    }
    return names;
}

std::string FindFile(const std::string& folder, const std::string& name) {
    return FindFolderEntry(folder, name, false);
}

// Moves a damaged file aside under a name not yet taken.
std::string SetAside(const std::string& fileName) {
    return platform::SetFileAside(fileName, kDamagedSuffix);
}

void ConvertOrSetAside(const std::string& fileName, const TInternalUpdateLog& log,
                       TProblems& problems) {
    try {
        // A missing file or one without the XML mark is left as it is, so callers need not check
        // first. Errors are caught for each file, which lets the loops over the desktops go on to
        // the next one.
        ConvertXMLFileToINI(fileName);
    } catch (const EPropertyStreamModelError& e) {
        const std::string aside = SetAside(fileName);
        Report(log, problems,
               std::string(e.what()) + (aside.empty() ? ". It could not be renamed."
                                                      : ". It was renamed to " + aside + "."));
    } catch (const platform::EFileError& e) {
        // A read or write error does not show that the content is damaged, so the file keeps its
        // name.
        Report(log, problems, std::string(e.what()) + " " + e.Path());
    }
}

void ConvertXMLSettingsToINI(const TInternalUpdateLog& log, TProblems& problems) {
    ConvertOrSetAside(OldProgramSettingsFile(), log, problems);
    for (const std::string& folder : DesktopFolders()) {
        const std::string oldest = FindFile(folder, "settings.xml");
        // This comes before the .set files are listed, so that the renamed file is converted with
        // them. Where both files exist, options.set is used and settings.xml stays where it is.
        if (!oldest.empty() && FindFile(folder, "options.set").empty())
            std::filesystem::rename(folder + oldest, folder + "options.set");
        for (const std::string& name : FilesWithExt(folder, {".set"}))
            ConvertOrSetAside(folder + name, log, problems);
    }
}

void MoveConnectionOptions() {
    const std::string psm = OldProgramSettingsFile();
    if (!platform::FileExists(psm)) return;
    // The file is parsed as INI text, so ConvertXMLSettingsToINI must have run before.
    TIniFile program(platform::ReadWholeFile(psm));
    const std::string last = program.ReadValue("Desktops", "LastDesktop").value_or("");
    if (last.empty() || !IsValidDesktopName(last)) return;
    const std::string folder = GetDesktopsFolder() + FindDesktopFolderName(last) + "/";
    if (!platform::FolderExists(folder)) return;
    const std::string options = FindFile(folder, "options.set");
    if (options.empty()) return;
    TIniFile desktop(platform::ReadWholeFile(folder + options));
    auto setting = [&](const char* key) { return desktop.ReadValue("Settings", key).value_or(""); };
    // A missing key reads as an empty string, so a desktop without this setting hands nothing
    // over.
    if (setting("InetConfig2") != "1") return;

    bool changed = program.WriteValue("Connections", "InetConfig", "1");
    auto copy = [&](const char* to, const char* from) {
        const std::string value = setting(from);
        // An empty value is not copied and leaves the program's own setting alone. The |=
        // evaluates its right side even when changed is already true, so no write is skipped.
        if (!value.empty()) changed |= program.WriteValue("Connections", to, value);
    };
    copy("ConnectionType", "ConnectionType2");
    for (const char* key : {"AOLPrompt", "AOLProgram", "AOLParams", "AOLLogin", "CheckUpdates"})
        copy(key, key);
    changed |= program.WriteValue("Connections", "UpdateInterval", "1");
    changed |= program.WriteValue("GeneralSettings", "StartupAction", setting("StartupAction"));
    // This must be saved before RenameSettingsFiles runs, or the .ini file made from the .psm
    // would lack the copied options.
    if (changed) platform::WriteFileAtomic(psm, program.Text());
}

void RenameSettingsFiles() {
    std::vector<std::string> folders{GetUserFolder()};
    for (std::string& folder : DesktopFolders()) folders.push_back(std::move(folder));
    for (const std::string& folder : folders) {
        if (!platform::FolderExists(folder)) continue;
        for (const std::string& name : FilesWithExt(folder, {".psm", ".set"})) {
            const std::string source = folder + name;
            // The part after the last dot is replaced: "options.set" gives "options.ini", and
            // "a.b.psm" gives "a.b.ini".
            const std::string target = folder + name.substr(0, name.rfind('.')) + ".ini";
            if (auto date = platform::FileDate(source)) CopyFileIfOlder(source, *date, target);
        }
    }
}

void FillMissingRegistryPaths(const TInternalUpdateLog& log) {
    // Indexed by the path's enum value below, so the order here must follow the values of
    // TMorvaPath.
    static const char* const kNames[] = {"cpShared", "cpLibrary", "cpMyDocuments", "cpMyDownloads"};
    std::vector<TMorvaPath> missing;
    std::string line = "Reg Updates Needed:";
    for (TMorvaPath path : {cpShared, cpLibrary, cpMyDocuments, cpMyDownloads})
        if (GetMorvaPath(path).empty()) {
            missing.push_back(path);
            line += std::string(" ") + kNames[path];
        }
    LogLine(log, line);
    if (missing.empty()) return;

    std::shared_ptr<TIniDocument> registry = TIniDocument::Open(MorvaPathsFileName());
    auto oldFolder = [&](const char* value) {
        return platform::WithTrailingSlash(
            registry->ReadValue(kOldInstallSection, value).value_or(""));
    };
    const std::string install = oldFolder(kOldInstallRootValue);
    const std::string library = oldFolder(kOldLibraryValue);
    LogLine(log, "OR3 Install Path: " + install);
    LogLine(log, "OR3 Lib Path: " + library);
    // Without an old install folder nothing is filled in, not even cpLibrary when an old library
    // folder is known.
    if (install.empty()) return;

    BeginMorvaPathsUpdate();
    for (TMorvaPath path : missing) {
        switch (path) {
            case cpShared:
                SetMorvaPath(path, install);
                break;
            case cpLibrary:
                SetMorvaPath(path, library);
                break;
            case cpMyDocuments:
                // The folder already ends in a slash, so "C:/Old/" gives "C:/Old/MyDocuments".
                SetMorvaPath(path, install + "MyDocuments");
                break;
            case cpMyDownloads:
                SetMorvaPath(path, install + "MyDownloads");
                break;
        }
    }
    // A failure goes to the caller of RunInternalUpdates as an exception, not into the problem
    // list, since this step runs outside RunFileMigration.
    if (!EndMorvaPathsUpdate()) throw EInternalException(kRegistryRightsError);
}

// Runs a file migration; a file that cannot be read or written is reported and the start goes
// on.
template <class F>
void RunFileMigration(F migration, const TInternalUpdateLog& log, TProblems& problems) {
    // An exception ends the rest of this migration only. Types not listed below pass through to
    // the caller.
    try {
        migration();
    } catch (const platform::EFileError& e) {
        Report(log, problems, std::string("Settings update failed: ") + e.what() + " " + e.Path());
    } catch (const std::filesystem::filesystem_error& e) {
        Report(log, problems, std::string("Settings update failed: ") + e.what());
    } catch (const EIniFileError& e) {
        Report(log, problems, std::string("Settings update failed: ") + e.what());
    }
}

}  // namespace

bool IsXMLSettingsFile(const std::string& FileName) {
    std::ifstream in(FileName, std::ios::binary);
    std::string line;
    // Only the first line is searched, so the mark has to stand there; an empty or unreadable file
    // gives false.
    return in && std::getline(in, line) && line.find(kXMLSettingsMark) != std::string::npos;
}

bool ConvertXMLFileToINI(const std::string& FileName) {
    if (!platform::FileExists(FileName) || !IsXMLSettingsFile(FileName)) return false;
    // Read before the rewrite and put back after it, because RenameSettingsFiles passes the file's
    // date to CopyFileIfOlder and a mere conversion must not make old settings look new.
    const std::optional<platform::TFileTime> date = platform::FileDate(FileName);
    // The whole stream is loaded before anything is written, so a damaged file throws here with
    // its text unchanged, and ConvertOrSetAside can rename it.
    const TPropertystreamType stream = LoadPropertystream(FileName);
    TIniFile ini;
    for (const TCategoryType& category : stream.Categories) {
        // An invalid section name drops its whole category, an invalid key only its own item.
        if (!TIniFile::IsValidSectionName(category.Name)) continue;
        for (const TPropitemType& item : category.Items)
            if (TIniFile::IsValidKey(item.Key)) ini.WriteValue(category.Name, item.Key, item.Value);
    }
    // Written through a temporary file of another name and renamed: the old text or the new,
    // never neither.
    platform::WriteFileAtomic(FileName, ini.Text());
    if (date) platform::SetFileDate(FileName, *date);
    return true;
}

std::vector<std::string> RunInternalUpdates(const TInternalUpdateLog& Log) {
    TProblems problems;
    LogLine(Log, "Internal Updates - 1");
    RunFileMigration([&] { ConvertXMLSettingsToINI(Log, problems); }, Log, problems);
    LogLine(Log, "Internal Updates - 2");
    RunFileMigration([] { MoveConnectionOptions(); }, Log, problems);
    LogLine(Log, "Internal Updates - 3");
    RunFileMigration([] { RenameSettingsFiles(); }, Log, problems);
    LogLine(Log, "Internal Updates - 4");
    FillMissingRegistryPaths(Log);
    return problems;
}

}  // namespace orinthe
