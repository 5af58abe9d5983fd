#include "platform/LazyLibraries.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "platform/HttpTransfers.h"
#include "platform/PdfPages.h"
#include "platform/ZipArchives.h"
#include "support/TempDir.h"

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

struct TNoBody : IHttpReceiver {
    void OnBody(const char*, size_t) override {}
};
// The error's text, or "" for none or another kind of error.
template <class E>
std::string TextOf(const std::function<void()>& use) {
    try {
        use();
    } catch (const E& e) {
        return e.what();
    } catch (...) {
    }
    return "";
}

// Without its library a caller raises its own error, naming the library, and leaves nothing
// behind. Each case runs in a new process: a library is opened once per process.
TEST(LazyLibrariesDeathTest, WithoutItsLibraryEachCallerRaisesItsOwnError) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct TCase {
        TLazyLibrary& (*Library)();
        std::function<std::string()> Use;
        const char* Error;
    } const cases[] = {
        {CurlLibrary,
         [] {
             std::string text = TextOf<EHttpError>([] {
                 THttpRequest request;
                 request.URL = "http://user:secret@127.0.0.1:1/";
                 TNoBody receiver;
                 THttpTransfer().Perform(request, receiver);
             });
             // The address is on a line of its own; one line to match.
             const size_t line = text.find("\r\n");
             return line == std::string::npos ? text : text.replace(line, 2, " at ");
         },
         "libcurl.so.4. cannot be loaded: .* at http://127.0.0.1:1/"},
        {ZipLibrary,
         [] {
             test::TTempDir dir;
             const std::string archive = dir.Write("a.zip", "PK");
             return TextOf<EZipError>([&] { TZipReader reader(archive); });
         },
         "/a.zip\" cannot be read. The zip library .libzip.so.4. cannot be loaded"},
        {ZipLibrary,
         [] {
             test::TTempDir dir;
             std::string text =
                 TextOf<EZipError>([&] { TZipWriter writer(dir.Folder() + "new.zip"); });
             if (!std::filesystem::is_empty(dir.Path())) text += " (a file was left behind)";
             return text;
         },
         "/new.zip\" cannot be written. The zip library .libzip.so.4. cannot be loaded: [^(]*$"},
        {PdfModule, [] { return TextOf<EPdfError>([] { CountPdfPages("%PDF-1.4"); }); },
         "PDF: The PDF module .*orinthe-pdf.so.* cannot be loaded"},
    };
    for (const TCase& c : cases) {
        EXPECT_EXIT(
            {
                c.Library().ReplaceFiles({"liborinthe-missing.so.9"});
                const std::string text = c.Use();
                std::cerr << text << std::endl;
                std::_Exit(text.empty() ? 1 : 0);
            },
            testing::ExitedWithCode(0), c.Error);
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
