#include "platform/LazyLibraries.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orinthe::platform {
namespace {

// A missing library or symbol is an error that names it, every time it is asked for; a later
// file stands in for a missing earlier one.
TEST(LazyLibraries, AMissingLibraryOrSymbolRaisesAnErrorNamingIt) {
    struct TCase {
        std::vector<std::string> Files;
        const char* Symbol;
        const char* Error;  // nullptr: found
    } const cases[] = {
        {{"liborinthe-missing.so.9"}, "zlibVersion", "liborinthe-missing.so.9"},
        {{}, "zlibVersion", "The library cannot be loaded."},
        {{"libz.so.1"}, "orinthe_no_such_function", "lacks the function orinthe_no_such_function"},
        {{"liborinthe-missing.so.9", "libz.so.1"}, "zlibVersion", nullptr},
    };
    for (const TCase& c : cases) {
        TLazyLibrary library("The library", c.Files);
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (!c.Error) {
                EXPECT_NE(library.Symbol(c.Symbol), nullptr);
                continue;
            }
            try {
                library.Symbol(c.Symbol);
                ADD_FAILURE() << c.Error << " was found";
            } catch (const ELazyLibraryError& e) {
                EXPECT_NE(std::string(e.what()).find(c.Error), std::string::npos) << e.what();
                EXPECT_EQ(std::string(e.what()).rfind("The library ", 0), 0u) << e.what();
            }
        }
    }
}

// What the platform layer opens on first use is where it looks: libcurl and libzip by soname,
// the PDF module of the build folder.
TEST(LazyLibraries, TheProgramsLibrariesAndModuleAreFound) {
    EXPECT_NE(CurlLibrary().Symbol("curl_easy_perform"), nullptr);
    EXPECT_NE(ZipLibrary().Symbol("zip_open"), nullptr);
    EXPECT_NE(PdfModule().Symbol("orinthe_pdf_stamp_headers"), nullptr);
    EXPECT_NE(PdfModule().Symbol("orinthe_pdf_count_pages"), nullptr);
}

}  // namespace
}  // namespace orinthe::platform
