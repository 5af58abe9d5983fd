// libFuzzer target for the update description "update.xml" and the list "requiredfiles.txt" it
// leads to: arbitrary bytes as the description of an installation whose folders are empty, so
// every accepted entry is needed. The list written then reads back line for line, every entry
// names a safe relative path and a digest of 32 lower-case hexadecimal digits, and arbitrary
// bytes read as a list give entries that write and read back the same.
// Run: fuzz_UpdateListFuzz -max_total_time=60
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "maintenance/Updates/Core/UpdateComponents.h"
#include "maintenance/Updates/Core/UpdateDownloaders.h"
#include "maintenance/Updates/Core/UpdrellGlobals.h"
#include "platform/Files.h"

namespace {

using namespace orinthe;
using fuzz::Check;

bool IsDigest(std::string_view text) {
    if (text.size() != 32) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

bool Same(const TRequiredFile& a, const TRequiredFile& b) {
    return a.Path == b.Path && a.Kind == b.Kind && a.MD5 == b.MD5 && a.Size == b.Size;
}

// Each entry written as a line reads back as itself.
void CheckLines(const std::vector<TRequiredFile>& files) {
    for (const TRequiredFile& file : files) {
        Check(file.Kind <= 2 && file.Size >= 0 && IsSafeRelativePath(file.Path));
        const auto again = ParseRequiredFiles(RequiredFileLine(file));
        Check(again.size() == 1 && Same(again[0], file));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string& folder = fuzz::FuzzFolder();
    SetUpdrellLogFileName(folder + "Updrell.log");
    const std::string description = fuzz::WriteFuzzFile("update.xml", input);
    const std::string list = folder + kRequiredFilesName;
    const bool failed = ProcessUpdateInfo(description, folder + "program/", folder + "library/",
                                          folder + "shared/", list, false, size % 2 == 1);
    const std::string text = fuzz::ReadFuzzFile(list);
    if (failed) {
        Check(!platform::FileExists(list));
    } else {
        const auto files = ParseRequiredFiles(text);
        std::string written;
        for (const TRequiredFile& file : files) {
            Check(IsDigest(file.MD5));
            written += RequiredFileLine(file) + "\n";
        }
        Check(written == text);
        CheckLines(files);
    }
    platform::RemoveFile(list);
    ResetUpdrellLog();
    CheckLines(ParseRequiredFiles(input));
    return 0;
}
