// What the fuzz targets share: the oracle's trap and a private folder for the readers that take
// a file name. The folder is made once per process and removed at its exit.
//
// Thread-safety: libFuzzer runs a target on one thread; so do these helpers.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

namespace orinthe::fuzz {

inline void Check(bool condition) {
    if (!condition) __builtin_trap();
}

// The process's own folder, ending with "/".
inline const std::string& FuzzFolder() {
    static const std::string folder = [] {
        // Memory-backed where there is such a folder: the writers sync every file.
        const std::filesystem::path base = std::filesystem::is_directory("/dev/shm")
                                               ? std::filesystem::path("/dev/shm")
                                               : std::filesystem::temp_directory_path();
        std::string pattern = (base / "orinthe-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        static const std::string made = pattern;
        std::atexit([] {
            std::error_code error;
            std::filesystem::remove_all(made, error);
        });
        return pattern + "/";
    }();
    return folder;
}

// Writes the bytes to a file of that name below FuzzFolder (sub-folders made) and returns its
// full name.
inline std::string WriteFuzzFile(const std::string& relative, std::string_view bytes) {
    const std::filesystem::path path = FuzzFolder() + relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), bytes.size());
    return path.string();
}

// The whole file, or empty when there is none.
inline std::string ReadFuzzFile(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace orinthe::fuzz
