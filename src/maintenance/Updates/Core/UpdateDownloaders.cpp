/*
 * Downloads the files named in the required-files list and puts verified copies into "NewFiles/"
 * for installation. DownloadRequiredFiles parses the list, fetches one zip per file into
 * "ZipFiles/" and lets ExtractVerified unpack it and compare the MD5 digest before the file gets
 * its final name. Parsing, path checks and line writing are shared with the code that makes the
 * list. The run stops at the first file that cannot be obtained, and progress, cancelling and
 * messages go through IUpdatePrompts.
 */
#include "maintenance/Updates/Core/UpdateDownloaders.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>

#include "foundation/GlobalUtils.h"
#include "maintenance/Downloads/Core/HTTPDownloaders.h"
#include "maintenance/Updates/Core/UpdrellGlobals.h"
#include "platform/Digests.h"
#include "platform/Files.h"
#include "platform/ZipArchives.h"

namespace orinthe {

namespace fs = std::filesystem;

namespace {

// The most bytes one update file may have.
constexpr uint64_t kUpdateFileLimit = uint64_t{1} << 30;

std::string Normalised(std::string_view path) {
    std::string result(path);
    for (char& c : result)
        if (c == '\\') c = '/';
    return result;
}

// Expects a path with forward slashes: "data/a.bin" gives "a.bin", and a path without a slash
// comes back whole.
std::string LastPart(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

struct TFileCloser {
    // The result of fclose is not seen here, which is why ExtractVerified flushes and checks
    // before the file is closed.
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Writes the listed member to target when its digest matches; "" or the reason it failed.
std::string ExtractVerified(const std::string& zipFile, const TRequiredFile& file,
                            const std::string& target) {
    platform::TZipReader reader(zipFile);
    int64_t index = -1;
    for (const auto& member : reader.Members()) {
        if (member.Kind != platform::TZipEntryKind::File) continue;
        const auto check = platform::CheckZipMemberName(member.Name);
        if (check.Refused) continue;
        // The archive may hold the file under its full path or its bare name: for "data/a.bin"
        // both "data/a.bin" and "a.bin" match, and the first match in archive order is taken.
        if (check.Path == file.Path || check.Path == LastPart(file.Path)) {
            index = member.Index;
            break;
        }
    }
    if (index < 0) return "the archive does not hold " + LastPart(file.Path);
    // The temporary file lies in the target's own folder, so the rename stays within one file
    // system and needs no copying.
    const std::string folder = fs::path(target).parent_path().string() + "/";
    const std::string temp = platform::CreateTempFile(folder, ".update-");
    try {
        {
            // The inner block closes the file before its digest is taken and before it is renamed.
            std::unique_ptr<std::FILE, TFileCloser> out(std::fopen(temp.c_str(), "wb"));
            if (!out) throw platform::EFileError("Cannot write " + temp, temp, errno);
            reader.ReadMemberTo(index, kUpdateFileLimit, [&](const char* data, size_t size) {
                if (std::fwrite(data, 1, size, out.get()) != size)
                    throw platform::EFileError("Cannot write " + temp, temp, errno);
            });
            if (std::fflush(out.get()) != 0)
                throw platform::EFileError("Cannot write " + temp, temp, errno);
        }
        // The digest is taken from what was written to disk, and a mismatch leaves an existing
        // target untouched. The caller compares the returned "MD5" literally to choose its log
        // line.
        if (platform::FileMD5Hex(temp) != file.MD5) {
            platform::RemoveFile(temp);
            return "MD5";
        }
        fs::rename(temp, target);
    } catch (...) {
        platform::RemoveFile(temp);
        throw;
    }
    return "";
}

}  // namespace

// These names are also folder names in the download URL and below "ZipFiles/" and "NewFiles/", so
// changing one changes the paths.
std::string RequiredFileKindName(uint8_t kind) {
    static const char* const names[] = {"Program", "Library", "Shared"};
    return kind < 3 ? names[kind] : "";
}

// Backslashes are turned first, so "a\..\b" is refused just like "a/../b". Empty parts fail as
// well, which rules out "a//b" and a trailing slash, and refusing colons rules out drive letters.
bool IsSafeRelativePath(std::string_view path) {
    const std::string p = Normalised(path);
    if (p.empty() || p.front() == '/' || p.find(':') != std::string::npos) return false;
    size_t start = 0;
    for (;;) {
        const size_t end = p.find('/', start);
        const std::string part = p.substr(start, end == std::string::npos ? end : end - start);
        if (part.empty() || part == "." || part == "..") return false;
        if (end == std::string::npos) return true;
        start = end + 1;
    }
}

// Reads lines of the form kind|path|size|digest, such as "1|data/a.bin|120|" followed by the
// digest. A line with another number of fields, a kind above 2, an unreadable size or an unsafe
// path is skipped without an error.
std::vector<TRequiredFile> ParseRequiredFiles(std::string_view text) {
    std::vector<TRequiredFile> files;
    for (const auto& line : TextToLines(text)) {
        std::vector<std::string> fields;
        size_t start = 0;
        for (;;) {
            const size_t bar = line.find('|', start);
            // Without a further bar the length is npos, which takes the rest of the line as the
            // last field.
            fields.push_back(line.substr(start, bar == std::string::npos ? bar : bar - start));
            if (bar == std::string::npos) break;
            start = bar + 1;
        }
        if (fields.size() != 4) continue;
        const std::optional<int64_t> kind = ParseDigits(fields[0]);
        const std::optional<int64_t> size = ParseDigits(fields[2]);
        if (!kind || *kind > 2 || !size || !IsSafeRelativePath(fields[1])) continue;
        files.push_back({Normalised(fields[1]), static_cast<uint8_t>(*kind), fields[3], *size});
    }
    return files;
}

// The counterpart of ParseRequiredFiles: the field order must match, and the caller adds the line
// end. to_string prints Kind as a digit, where streaming a uint8_t would give a character.
std::string RequiredFileLine(const TRequiredFile& file) {
    return std::to_string(file.Kind) + "|" + file.Path + "|" + std::to_string(file.Size) + "|" +
           file.MD5;
}

// True means that each parsed entry was verified. After false, files finished earlier remain in
// "NewFiles/", so their presence alone does not show a complete update.
bool DownloadRequiredFiles(const std::string& baseURL, const std::string& updatesFolder,
                           const std::string& listFile, IUpdatePrompts& prompts) {
    const std::string zipFolder = updatesFolder + "ZipFiles/";
    const std::string newFolder = updatesFolder + "NewFiles/";
    std::error_code error;
    fs::create_directories(zipFolder, error);
    fs::create_directories(newFolder, error);
    // ProcessUpdateInfo leaves no list when nothing is needed or an error occurred, so its absence
    // means there is nothing to download.
    if (!platform::FileExists(listFile)) return false;
    if (!StartsNoCase(baseURL, 0, "https://")) {
        WriteUpdrellLog("Refused to download update files over an insecure address: " +
                        platform::URLWithoutCredentials(baseURL));
        return false;
    }
    const auto files = ParseRequiredFiles(platform::ReadWholeFile(listFile));
    const std::string base = platform::IncludeTrailingSlash(baseURL);

    // One download object serves all files, so its callbacks are set once; they refer to prompts,
    // which must live through the run.
    THTTPDownload download;
    download.SetKind(TDownloadKind::dkUpdateFile);
    download.SetOnStart([&](THTTPDownload&) { prompts.SetFileProgress(0, 0); });
    download.SetOnProgress([&](THTTPDownload&, int64_t total, int64_t current) {
        prompts.SetFileProgress(current, total);
    });
    download.SetCancelQuery([&] { return prompts.CancelRequested(); });
    const int64_t count = static_cast<int64_t>(files.size());
    // The window is open for the whole run, whichever way it ends.
    struct TWindow {
        IUpdatePrompts& Prompts;
        TWindow(IUpdatePrompts& prompts, int64_t files) : Prompts(prompts) {
            Prompts.BeginFileDownloads(files);
        }
        ~TWindow() { Prompts.EndFileDownloads(); }
        // A copy would call EndFileDownloads a second time from its own destructor.
        TWindow(const TWindow&) = delete;
        TWindow& operator=(const TWindow&) = delete;
    } window(prompts, count);
    prompts.SetTotalProgress(0, count);
    int64_t done = 0;
    for (const auto& file : files) {
        const std::string kind = RequiredFileKindName(file.Kind);
        // Kind 1 with the path "data/a.bin" becomes "Library/data/a.bin.zip" below the base
        // address; the local paths mirror this, so equal paths of different kinds do not collide.
        const std::string url = base + kind + "/" + file.Path + ".zip";
        const std::string zip = zipFolder + kind + "/" + file.Path + ".zip";
        const std::string target = newFolder + kind + "/" + file.Path;
        fs::create_directories(fs::path(zip).parent_path(), error);
        fs::create_directories(fs::path(target).parent_path(), error);
        WriteUpdrellLog("Downloading " + url + " to " + zip);
        bool verified = false;
        // A refused request, a wrong digest or a damaged archive leads to a fresh download until
        // the attempts are used up; a thrown network error or a cancel ends the whole run.
        for (int attempt = 0; attempt < kUpdateFileAttempts && !verified; ++attempt) {
            if (attempt >= 2) WriteUpdrellLog(" Attempt " + std::to_string(attempt));
            try {
                download.GetToFile(url, zip);
            } catch (const std::exception& e) {
                // A network failure ends the run: the next attempts would meet it too.
                WriteUpdrellLog(std::string("  ") + e.what());
                prompts.ShowInternetError(e.what());
                return false;
            }
            // Asked before the result is examined, so that a cancelled transfer is not taken for a
            // failed one and tried again.
            if (download.Cancelled()) {
                WriteUpdrellLog("  Cancelled.");
                return false;
            }
            const auto& result = download.Result();
            if (!result.Success) {
                WriteUpdrellLog("  " + std::to_string(result.StatusCode) + " " + result.StatusText);
                continue;
            }
            // An exception while unpacking is caught here, apart from the download's, because a
            // damaged archive may come through whole on the next attempt.
            try {
                const std::string reason = ExtractVerified(zip, file, target);
                if (reason.empty())
                    verified = true;
                else if (reason == "MD5")
                    WriteUpdrellLog("  MD5 checksum failure.");
                else
                    WriteUpdrellLog("  Unzip: " + reason);
            } catch (const std::exception& e) {
                WriteUpdrellLog(std::string("  Unzip: ") + e.what());
            }
        }
        if (!verified) {
            prompts.ShowMessage(kUpdateDownloadFailedText);
            return false;
        }
        // The total counts verified files and not attempts, so retries do not move it.
        prompts.SetTotalProgress(++done, count);
    }
    return true;
}

}  // namespace orinthe
