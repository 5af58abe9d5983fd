#include "platform/LazyLibraries.h"

#include <dlfcn.h>

#include <filesystem>

#include "pdfmodule/PdfModule.h"

// Where an installation keeps the program's modules, relative to the program file's folder (set
// by the build to match its install rules).
#ifndef ORINTHE_INSTALLED_MODULES_FROM_PROGRAM
#define ORINTHE_INSTALLED_MODULES_FROM_PROGRAM "../lib/orinthe/modules/"
#endif

namespace orinthe::platform {

TLazyLibrary::TLazyLibrary(std::string what, std::vector<std::string> files)
    : FWhat(std::move(what)), FFiles(std::move(files)) {}

void* TLazyLibrary::Handle() {
    std::call_once(FOpened, [this] {
        std::string why;
        for (const std::string& file : FFiles) {
            // RTLD_LOCAL: the library's symbols reach only those who ask for them here.
            if (void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL)) {
                FHandle = handle;
                return;
            }
            const char* error = ::dlerror();
            if (why.empty() && error) why = error;
        }
        throw ELazyLibraryError(FWhat + " cannot be loaded" + (why.empty() ? "" : ": " + why) +
                                ".");
    });
    return FHandle;
}

void* TLazyLibrary::Symbol(const char* name) {
    void* handle = Handle();
    ::dlerror();
    void* symbol = ::dlsym(handle, name);
    if (!symbol)
        throw ELazyLibraryError(FWhat + " lacks the function " + std::string(name) +
                                "; it may be of another version than the program needs.");
    return symbol;
}

TLazyLibrary& CurlLibrary() {
    static TLazyLibrary library("The HTTP library (libcurl.so.4)", {"libcurl.so.4"});
    return library;
}

TLazyLibrary& ZipLibrary() {
    static TLazyLibrary library("The zip library (libzip.so.4)", {"libzip.so.4"});
    return library;
}

namespace {

std::vector<std::string> PdfModuleFiles() {
    std::vector<std::string> files;
    // The real program file, whatever environment a test puts in place.
    std::error_code ec;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const std::filesystem::path folder = program.parent_path();
        files.push_back((folder / kPdfModuleFile).string());
        files.push_back(
            (folder / ORINTHE_INSTALLED_MODULES_FROM_PROGRAM / kPdfModuleFile).lexically_normal());
    }
    files.push_back(kPdfModuleFile);
    return files;
}

}  // namespace

TLazyLibrary& PdfModule() {
    static TLazyLibrary library("The PDF module (" + std::string(kPdfModuleFile) + ")",
                                PdfModuleFiles());
    return library;
}

}  // namespace orinthe::platform
