// The bundled sample library for the benchmarks that show its books: its folder (the environment's
// ORINTHE_SAMPLELIB_DIR, else the build's), and the library manager built over it.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/Library/LibraryBuilders.h"
#include "engine/Library/LibraryManagers.h"

#ifndef ORINTHE_SAMPLELIB_DIR
#define ORINTHE_SAMPLELIB_DIR ""
#endif

namespace orinthe::bench {

class TSampleFolders : public IPathSupplier {
  public:
    explicit TSampleFolders(std::string root) : FRoot(std::move(root)) {}
    std::string GetPath(int32_t index) override {
        static const char* const names[] = {"Library/", "Documents/", "Downloads/", "Documents/"};
        return index >= 0 && index < 4 ? FRoot + names[index] : std::string();
    }

  private:
    std::string FRoot;
};

// The library's folder, or empty when it holds no book of that folder name ("kjv").
inline std::string SampleLibraryRoot(const std::string& book) {
    const char* env = std::getenv("ORINTHE_SAMPLELIB_DIR");
    const std::string root = env && *env ? env : ORINTHE_SAMPLELIB_DIR;
    if (root.empty() || !std::filesystem::exists(root + "/Library/" + book)) return {};
    return root;
}

// The program's library manager over the sample library, built with its cache in the temporary
// folder under the name given.
inline TLibraryManager& CreateSampleLibrary(const std::string& root, const std::string& cacheName) {
    TLibraryManager& library = CreateLibraryManager(std::make_shared<TSampleFolders>(root + "/"));
    TLibraryBuilderOptions options;
    options.CacheFileName = (std::filesystem::temp_directory_path() / cacheName).string();
    library.Rebuild(CreateLibraryBuilder(options).get(), true);
    return library;
}

// The library's book whose file name holds the text ("kjv.mbp"); null when none does.
inline TLibraryBookPtr FindSampleBook(const TLibraryManager& library, const std::string& file) {
    for (const TLibraryBookPtr& book : library.Books())
        if (book->FileName.find(file) != std::string::npos) return book;
    return nullptr;
}

}  // namespace orinthe::bench
