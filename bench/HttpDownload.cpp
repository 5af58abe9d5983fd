// A 256 MiB file over loopback: THTTPDownload::GetToFile against Debian's curl program run as a
// whole process ("curl -s -o"), both from the same in-process loopback server. bench/compare-curl
// prints the two throughputs and their ratio.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "maintenance/Downloads/Core/HTTPDownloaders.h"
#include "support/LoopbackServer.h"
#include "support/TempDir.h"

namespace {

using orinthe::test::TLoopbackServer;
using orinthe::test::TReply;
using orinthe::test::TTempDir;

constexpr size_t kFileSize = size_t(256) << 20;

// Members are destroyed in reverse order, so the server goes before the folder that holds the file
// it serves.
struct TSetup {
    TTempDir Dir;
    TLoopbackServer Server;
    std::string Target;

    TSetup() {
        std::string source = Dir.Folder() + "source.bin";
        std::ofstream out(source, std::ios::binary);
        std::string block(1 << 20, '\0');
        // The product alone repeats every 256 bytes; the quotient shifts it by one each 997 bytes.
        // At i = 997 the sum is 130607 + 1, stored as byte 48.
        for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 131 + i / 997);
        for (size_t written = 0; written < kFileSize; written += block.size())
            out.write(block.data(), static_cast<std::streamsize>(block.size()));
        // Flushes the last buffered bytes, so the file is whole before its path goes to the
        // server.
        out.close();
        TReply reply;
        reply.File = source;
        reply.Headers.emplace_back("Content-Type", "application/octet-stream");
        Server.Serve("/big.bin", reply);
        Target = Dir.Folder() + "target.bin";
    }
};

// Built on the first call and shared by both benchmarks; each calls it before its loop, so writing
// the source stays untimed.
TSetup& Setup() {
    static TSetup setup;
    return setup;
}

void BM_GetToFile(benchmark::State& state) {
    TSetup& setup = Setup();
    orinthe::THTTPDownload download;
    for (auto _ : state) {
        download.GetToFile(setup.Server.URL("/big.bin"), setup.Target);
        if (!download.Result().Success) state.SkipWithError("the download failed");
    }
    // Five iterations make 1,342,177,280 bytes.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}
BENCHMARK(BM_GetToFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_CurlProcess(benchmark::State& state) {
    TSetup& setup = Setup();
    // Each timed run includes starting the shell and curl, but not building this string.
    std::string command =
        "curl -s -o '" + setup.Target + "' '" + setup.Server.URL("/big.bin") + "'";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) state.SkipWithError("curl failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}
// Wall time is needed here: curl's work is done in a child process, outside this thread's CPU
// time.
BENCHMARK(BM_CurlProcess)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
