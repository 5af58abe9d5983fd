// Speed of a scan of the downloads folder: 200 documents of about 100 KB each (the META
// information in HEAD, a long body of paragraphs), every one read and tokenized whole.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "maintenance/Library/Core/DownloadScanners.h"
#include "platform/Files.h"

namespace {

using namespace orinthe;

std::string MakeDownloads() {
    const std::string folder = platform::TempFolder() + "orinthe-bench-downloads/";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder + "sub");
    std::string body;
    while (body.size() < 100000)
        body += "<p class=\"x\">In the beginning was the Word, <b>and</b> the Word was with God.</p>\n";
    for (int i = 0; i < 200; ++i) {
        const std::string html =
            "<html><head><meta name=\"title\" content=\"Document " + std::to_string(i) +
            "\"><meta name=\"author\" content=\"Last, First\"><meta name=\"set\" content=\"2\">"
            "<meta name=\"category\" content=\"5\"></head><body>" + body + "</body></html>";
        platform::WriteFileAtomic(folder + (i % 2 ? "sub/" : "") + "d" + std::to_string(i) + ".html",
                                html);
    }
    return folder;
}

void BM_ScanDownloads(benchmark::State& state) {
    const std::string folder = MakeDownloads();
    for (auto _ : state) {
        TLibraryBookList books;
        TXRefBookList xrefs;
        TDownloadScanner scanner(folder);
        scanner.Scan(books, xrefs);
        benchmark::DoNotOptimize(books.Count());
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ScanDownloads)->Unit(benchmark::kMillisecond);

}  // namespace

