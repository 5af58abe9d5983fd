// bench_search [--verses] [--body] <library folder> <book short name> <query>
// Runs one query of the program's query language over one book of a library and prints the
// number of hits, the number of distinct verses hit (units for books without verses) and the
// search time, one per line; with --verses, then every verse hit ("43:3:16"). With --body only
// the text is searched, not headings, titles and subscriptions (as SWORD's CLucene indexes it).
// The library opens from its cache in the user data folder ("bench_search-<hash>.cache", one per
// library folder), made on the first run.
#include <cstdio>
#include <exception>
#include <string>

#include "samplesearch/SampleSearch.h"

int main(int argc, char** argv) {
    bool listVerses = false;
    orinthe::TSearchFlags flags = orinthe::kDefaultSearchFlags;
    int first = 1;
    for (; first < argc; ++first) {
        const std::string option = argv[first];
        if (option == "--verses") {
            listVerses = true;
        } else if (option == "--body") {
            flags = orinthe::TSearchFlags{orinthe::TSearchFlag::sfNormalText};
        } else {
            break;
        }
    }
    char** args = argv + (first - 1);
    const int count = argc - (first - 1);
    if (count < 4) {
        std::fprintf(stderr,
                     "usage: bench_search [--verses] [--body] <library folder> <book "
                     "short name> <query>\n");
        return 2;
    }
    std::string query = args[3];
    for (int i = 4; i < count; ++i) query += std::string(" ") + args[i];
    try {
        // As the program starts: from the library cache in the user data folder while it is
        // valid, writing nothing then.
        orinthe::TSampleLibrary library(args[1], orinthe::TSampleCache::scUserData);
        const auto book = library.Book(args[2]);
        const orinthe::TSampleSearch result = library.Search(*book, query, 3, flags);
        std::printf("hits: %d\nverses: %d\ntime: %.3f ms\n", result.Hits, result.Verses,
                    result.Seconds * 1000.0);
        if (listVerses)
            for (const orinthe::TVerseRef ref : result.Refs)
                std::printf("%d:%d:%d\n", orinthe::VerseRefBook(ref), orinthe::VerseRefChapter(ref),
                            orinthe::VerseRefVerse(ref));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_search: %s\n", e.what());
        return 1;
    }
    return 0;
}
