// libFuzzer target for the download queue file "downloads.ini": arbitrary bytes as the queue of a
// Downloads folder. Every entry read names a package "<number>-<number>.zip" once (whatever the
// case) with a book number, and is pending while no zip lies beside it; the queue written back
// reads the same, also after a book was added under a display name from the input; an entry is
// completed exactly while its zip is on the disk.
// Run: fuzz_DownloadQueueFuzz -max_total_time=60
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "foundation/GlobalUtils.h"
#include "maintenance/Downloads/Core/DownloadManagers.h"

namespace {

using namespace orinthe;
using fuzz::Check;

void CheckSame(const TDownloadManager& a, const TDownloadManager& b) {
    Check(a.Count() == b.Count());
    for (int32_t i = 0; i < a.Count(); ++i) {
        const TDownloadBook& x = a.GetItem(i);
        const TDownloadBook& y = b.GetItem(i);
        Check(x.FileName == y.FileName && x.DisplayName == y.DisplayName && x.BookID == y.BookID);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // The last bytes, up to 24, become the display name of a book added to the queue.
    const size_t nameSize = std::min<size_t>(size, size ? data[0] % 25 : 0);
    const std::string name(input.substr(size - nameSize));
    const std::string folder = fuzz::FuzzFolder() + "Downloads/";
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    fuzz::WriteFuzzFile("Downloads/" + std::string(kDownloadsIniName),
                        input.substr(0, size - nameSize));

    TDownloadManager queue(folder);
    std::set<std::string> names;
    for (int32_t i = 0; i < queue.Count(); ++i) {
        const TDownloadBook& entry = queue.GetItem(i);
        Check(IsPackageFileName(entry.FileName) && entry.BookID.Book != 0);
        Check(names.insert(LowerCaseAsciiText(entry.FileName)).second);
        Check(entry.Status == dsPending);
    }

    const int32_t before = queue.Count();
    const bool known = queue.Contains("7-9.zip");
    Check(queue.Add(TBookID{7, 9}, "7-9.zip", name) == known);
    Check(queue.Count() == before + (known ? 0 : 1));
    TDownloadManager reread(folder);
    CheckSame(queue, reread);

    // The disk decides what is completed.
    if (reread.Count() > 0) {
        const std::string zip = reread.GetDownloadFilePath(reread.GetItem(0));
        fuzz::WriteFuzzFile("Downloads/" + reread.GetItem(0).FileName, "zip");
        TDownloadManager loaded(folder);
        Check(loaded.GetItem(0).Status == dsCompleted);
        std::filesystem::remove(zip, error);
        loaded.CheckFiles();
        Check(loaded.GetItem(0).Status == dsPending && loaded.HasPending());
    }
    return 0;
}
