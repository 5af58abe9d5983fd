// The work of the "Downloading Update Files" window: fetches every file of "requiredfiles.txt"
// as a zip from the update folder of the server, takes the one listed member out of it and
// checks the written file against the listed MD5 digest, up to four attempts per file. Every
// step goes to the update log.
//
// "requiredfiles.txt": one file per line, "kind|path|size|md5". Kind 0 "Program", 1 "Library",
// 2 "Shared"; path relative with "/" or "\" between folders; md5 32 lower-case hexadecimal
// digits (compared exactly). A line with another number of fields, a kind or size that is no
// number, a kind outside 0..2, or a path that is absolute or holds "..", is skipped.
//
// Places, for kind K and path P: server base + K + "/" + P + ".zip"; the zip
// "ZipFiles/K/P.zip" and the file "NewFiles/K/P" below the updates folder. Only the zip's member
// named like P (or like P's last part) is extracted, through a temporary file that becomes the
// new file only when its digest matches; no other member is ever written.
//
// Only https addresses are fetched: the files are program code.
//
// Thread-safety: blocks for the transfers; run it off the GUI thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orinthe {

class IUpdatePrompts;

inline constexpr const char* kRequiredFilesName = "requiredfiles.txt";
inline constexpr const char* kUpdateDownloadFailedText =
    "Orinthe was unable to download the updated files at this time. Please try again later. "
    "Updrell.log contains error information for tech support.";
inline constexpr int kUpdateFileAttempts = 4;

struct TRequiredFile {
    std::string Path;  // "/" between folders
    uint8_t Kind = 0;
    std::string MD5;
    int64_t Size = 0;
};

// "Program", "Library", "Shared"; empty above 2.
std::string RequiredFileKindName(uint8_t kind);
// The files of the list text, bad lines skipped.
std::vector<TRequiredFile> ParseRequiredFiles(std::string_view text);
// The list line of a file.
std::string RequiredFileLine(const TRequiredFile& file);
// True for a relative path without "..", "." or empty components (either separator).
bool IsSafeRelativePath(std::string_view path);

// False without prompts when the list file is missing, when the base address is not https, or
// when a file failed four times (after the message) or the run was cancelled; true when every
// file was fetched and verified (also for an empty list).
bool DownloadRequiredFiles(const std::string& baseURL, const std::string& updatesFolder,
                           const std::string& listFile, IUpdatePrompts& prompts);

}  // namespace orinthe
