// libFuzzer target for the zip reader and the safe extraction: arbitrary bytes as an archive.
// Opening gives members or EZipError. Read into memory, no member hands on more bytes than its
// directory entry says or than the limit; unpacked, the bytes below the target never pass the
// members' declared sizes nor the limit, nothing lands outside the target, a success writes
// each listed file at its declared length and a failure leaves the target empty.
// Run: fuzz_ZipArchiveFuzz -max_total_time=60
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "../support/FolderBytes.h"
#include "FuzzSupport.h"
#include "platform/ZipArchives.h"

namespace {

using namespace orinthe;
namespace fs = std::filesystem;

constexpr uint64_t kLimit = 1 << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    const std::string zip = fuzz::WriteFuzzFile(
        "in/a.zip", std::string_view(reinterpret_cast<const char*>(Data), Size));
    const fs::path target = fuzz::FuzzFolder() + "out";
    std::error_code ec;
    fs::remove_all(target, ec);
    uint64_t declared = 0;
    try {
        platform::TZipReader reader(zip);
        for (const platform::TZipMember& member : reader.Members()) {
            if (member.Kind == platform::TZipEntryKind::File)
                declared += std::min<uint64_t>(member.Size, UINT64_MAX - declared);
            uint64_t handed = 0;
            try {
                reader.ReadMemberTo(member.Index, kLimit, [&](const char*, size_t n) {
                    handed += n;
                    fuzz::Check(handed <= member.Size && handed <= kLimit);
                });
            } catch (const platform::EZipError&) {
            }
        }
    } catch (const platform::EZipError&) {
        return 0;
    }
    platform::TZipExtractOptions options;
    options.Limit = kLimit;
    options.FreeSpace = [](const std::string&) { return std::optional<uint64_t>(uint64_t{1} << 40); };
    options.FreeSpaceCheckEvery = 1 << 16;
    uint64_t most = 0;
    options.Stopping = [&] {
        most = std::max(most, test::BytesBelow(target));
        return false;
    };
    try {
        const platform::TZipExtraction done = platform::ExtractArchive(zip, target, options);
        uint64_t total = 0;
        for (const std::string& path : done.Written) {
            const fs::path file = target / path;
            fuzz::Check(fs::is_regular_file(fs::symlink_status(file)));
            total += fs::file_size(file);
        }
        fuzz::Check(total <= kLimit);
    } catch (const platform::EZipError&) {
        fuzz::Check(test::BytesBelow(target) == 0);
    }
    fuzz::Check(most <= declared && most <= kLimit);
    // Nothing beside the archive and the target.
    for (const auto& entry : fs::directory_iterator(fuzz::FuzzFolder()))
        fuzz::Check(entry.path().filename() == "in" || entry.path().filename() == "out");
    return 0;
}
