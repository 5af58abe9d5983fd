// Libraries the program needs only for some of its work, opened with dlopen the first time a
// caller asks for them, so that a start that never downloads, unpacks or prints pays nothing for
// them: libcurl (HttpTransfers), libzip (ZipArchives) and the program's own PDF module over
// libqpdf (PdfPages). Only those three modules use this one.
//
// A library that cannot be opened, or that lacks a symbol, raises ELazyLibraryError naming it;
// the callers turn it into their own error (a failed transfer, an archive or PDF error). The
// program starts without any of them.
//
// Thread-safety: every function here may be called from any thread. A library is opened once
// (a failed open is tried again on the next use) and stays loaded until the process ends.
#pragma once

#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace orinthe::platform {

// A library or one of its symbols that could not be found.
class ELazyLibraryError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A shared library opened on first use.
class TLazyLibrary {
  public:
    // What the library is (for error texts) and the files to try in order, as dlopen takes
    // them: a soname, or a path.
    TLazyLibrary(std::string what, std::vector<std::string> files);
    TLazyLibrary(const TLazyLibrary&) = delete;
    TLazyLibrary& operator=(const TLazyLibrary&) = delete;

    // The address of a symbol, opening the library first; raises ELazyLibraryError.
    void* Symbol(const char* name);
    // A function of the library with the type of its declaration:
    // Function<decltype(zip_open)>("zip_open").
    template <class F>
    F* Function(const char* name) {
        return reinterpret_cast<F*>(Symbol(name));
    }

    // Tries these files instead; only before the first use (a test's stand-in for a library
    // that cannot be opened).
    void ReplaceFiles(std::vector<std::string> files) { FFiles = std::move(files); }

  private:
    void* Handle();

    const std::string FWhat;
    std::vector<std::string> FFiles;
    std::once_flag FOpened;
    void* FHandle = nullptr;
};

// Declares Type, a struct of functions of a library: one member per function, of its name and
// type, all resolved when the struct is made from a TLazyLibrary (raising ELazyLibraryError).
// FUNCTIONS is a list macro:
//   #define ORINTHE_ZIP_FUNCTIONS(X) X(zip_open) X(zip_close)
//   ORINTHE_LAZY_FUNCTIONS(TZipApi, ORINTHE_ZIP_FUNCTIONS);
#define ORINTHE_LAZY_MEMBER(name) decltype(&::name) name;
#define ORINTHE_LAZY_RESOLVE(name) name = library.Function<decltype(::name)>(#name);
#define ORINTHE_LAZY_FUNCTIONS(Type, FUNCTIONS)                     \
    struct Type {                                                   \
        FUNCTIONS(ORINTHE_LAZY_MEMBER)                              \
        explicit Type(::orinthe::platform::TLazyLibrary& library) { \
            FUNCTIONS(ORINTHE_LAZY_RESOLVE)                         \
        }                                                           \
    }

// libcurl and libzip, by soname.
TLazyLibrary& CurlLibrary();
TLazyLibrary& ZipLibrary();
// The program's PDF module "orinthe-pdf.so": beside the program file, else in the installed
// modules' folder, else wherever dlopen finds it (a test program's run path).
TLazyLibrary& PdfModule();

}  // namespace orinthe::platform
