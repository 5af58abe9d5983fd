// The same queries over the same King James Version in one process: ours on the sample library
// (the book opened once, each query on the open book) beside libsword's own search of the SWORD
// module the library was made from, with its CLucene index and with its multi-word (or phrase)
// linear search. Prints, per query, the median times (ours with the verse keys of the hits, which
// the verse counts need), the verse counts and the ratios; then the verse keys of the frequent
// word's hits alone, in nanoseconds a hit.
//
//   bench_SwordSearchBench [sample library folder]   (default: the build's samplelib/)
//
// The CLucene index is made once with mkfastmod in a private module folder,
// ${XDG_CACHE_HOME:-~/.cache}/orinthe-compare-sword, as bench/compare-sword makes it; the
// installed modules are left alone. Built only where libsword's development files are present.
#include <swmgr.h>
#include <swmodule.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "samplesearch/SampleSearch.h"

#ifndef ORINTHE_SAMPLELIB_DIR
#define ORINTHE_SAMPLELIB_DIR ""
#endif

namespace {

namespace fs = std::filesystem;
using TClock = std::chrono::steady_clock;

// libsword's search types.
constexpr int kSwordPhrase = -1;
constexpr int kSwordMultiword = -2;
constexpr int kSwordLucene = -4;
constexpr int kIgnoreCase = 2;  // REG_ICASE

constexpr const char* kModule = "engKJV2006eb";

// The median of Runs timed calls, in microseconds.
double MedianMicros(int runs, const std::function<void()>& call) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = TClock::now();
        call();
        times.push_back(std::chrono::duration<double, std::micro>(TClock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The private module folder with the CLucene index, made when missing.
std::string PrivateModules(const std::string& sword) {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    const fs::path root =
        fs::path(cache && *cache ? cache : std::string(home ? home : "/tmp") + "/.cache") /
        "orinthe-compare-sword";
    const fs::path data = fs::path("modules/texts/ztext") / kModule;
    if (fs::exists(root / data / "lucene")) return root.string();
    std::fprintf(stderr, "Building the CLucene index of %s in %s (once)...\n", kModule,
                 root.c_str());
    fs::remove_all(root);
    fs::create_directories(root / "mods.d");
    fs::create_directories(root / data);
    fs::copy_file(fs::path(sword) / "mods.d" / (std::string(kModule) + ".conf"),
                  root / "mods.d" / (std::string(kModule) + ".conf"));
    for (const auto& entry : fs::directory_iterator(fs::path(sword) / data))
        fs::create_symlink(entry.path(), root / data / entry.path().filename());
    const std::string command = "cd '" + root.string() + "' && SWORD_PATH='" + root.string() +
                                "' mkfastmod " + kModule + " >/dev/null";
    if (std::system(command.c_str()) != 0) return {};
    return root.string();
}

struct TCase {
    const char* Name;
    const char* Ours;
    const char* Lucene;
    int LinearType;
    const char* Linear;
    bool WholeWords;  // the verse counts must agree with CLucene's
};

}  // namespace

int main(int argc, char** argv) {
    using namespace orinthe;
    const std::string root = argc > 1 ? argv[1] : ORINTHE_SAMPLELIB_DIR;
    if (root.empty() || !fs::exists(fs::path(root) / "registry.ini")) {
        std::fprintf(stderr, "bench_SwordSearchBench: no sample library at \"%s\"\n", root.c_str());
        return 1;
    }
    const char* swordEnv = std::getenv("ORINTHE_SWORD_DIR");
    const std::string modules =
        PrivateModules(swordEnv && *swordEnv ? swordEnv : "/usr/share/sword");
    if (modules.empty()) {
        std::fprintf(stderr, "bench_SwordSearchBench: mkfastmod failed\n");
        return 1;
    }
    sword::SWMgr manager(modules.c_str());
    sword::SWModule* kjv = manager.getModule(kModule);
    if (kjv == nullptr) {
        std::fprintf(stderr, "bench_SwordSearchBench: no module %s in %s\n", kModule,
                     modules.c_str());
        return 1;
    }

    TSampleLibrary library(root);
    const auto open = library.OpenForSearch(library.Book("KJV"));
    const TSearchFlags body{TSearchFlag::sfNormalText};

    const TCase cases[] = {
        {"frequent word", "lord", "lord", kSwordMultiword, "lord", true},
        {"rare word", "begotten", "begotten", kSwordMultiword, "begotten", true},
        {"two-word AND", "faith AND hope", "+faith +hope", kSwordMultiword, "faith hope", true},
        {"OR", "faith OR hope", "faith hope", -100, "", true},
        {"phrase", "\"in the beginning\"", "\"in the beginning\"", kSwordPhrase, "in the beginning",
         false},
        {"NEAR", "love NEAR neighbour", "\"love neighbour\"~3", kSwordMultiword, "love neighbour",
         false},
        {"wildcard", "lov*", "lov*", kSwordMultiword, "lov", false},
        {"Strong's", "G3439", "lemma:G3439", -100, "", true},
    };
    std::printf("%-14s %-22s | %8s %10s | %8s %10s %7s | %8s %10s %7s | %s\n", "case", "query",
                "ours", "us", "lucene", "us", "ratio", "linear", "us", "ratio", "counts");
    int status = 0;
    for (const TCase& c : cases) {
        // Ours with the verse keys of its hits, as the verse counts need them.
        TSampleSearch ours;
        const double ourTime = MedianMicros(21, [&] {
            const auto results = library.Query(*open, c.Ours, 3, body);
            TSampleLibrary::CountVerses(*open, *results, ours);
        });

        int luceneCount = 0;
        const double luceneTime = MedianMicros(7, [&] {
            sword::ListKey& found = kjv->search(c.Lucene, kSwordLucene, kIgnoreCase);
            luceneCount = found.getCount();
        });
        int linearCount = -1;
        double linearTime = 0;
        if (c.LinearType != -100) {
            linearTime = MedianMicros(3, [&] {
                sword::ListKey& found = kjv->search(c.Linear, c.LinearType, kIgnoreCase);
                linearCount = found.getCount();
            });
        }
        const char* counts = "-";
        if (c.WholeWords) {
            counts = ours.Verses == luceneCount ? "agree" : "DIFFER";
            if (ours.Verses != luceneCount) status = 1;
        }
        char linear[64] = "-";
        char linearRatio[32] = "-";
        if (linearCount >= 0) {
            std::snprintf(linear, sizeof linear, "%8d %10.0f", linearCount, linearTime);
            std::snprintf(linearRatio, sizeof linearRatio, "%7.0f", linearTime / ourTime);
        }
        std::printf("%-14s %-22s | %8d %10.1f | %8d %10.0f %7.1f | %19s %7s | %s\n", c.Name, c.Ours,
                    ours.Verses, ourTime, luceneCount, luceneTime, luceneTime / ourTime, linear,
                    linearRatio, counts);
    }
    // The verse keys alone: the hits of the frequent word turned into verses.
    const auto results = library.Query(*open, cases[0].Ours, 3, body);
    TSampleSearch keys;
    const double keyTime =
        MedianMicros(101, [&] { TSampleLibrary::CountVerses(*open, *results, keys); });
    std::printf("verse keys of \"%s\": %d hits, %.1f us, %.1f ns a hit\n", cases[0].Ours, keys.Hits,
                keyTime, keyTime * 1000 / std::max(keys.Hits, 1));
    return status;
}
