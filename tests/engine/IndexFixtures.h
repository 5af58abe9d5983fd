// Word indexes for the index tests: headers, indexes built from lists of occurrences, and a file
// mapper that serves files from memory so that index readers open them through the ordinary
// file manager and opener.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Books/FileOpeners.h"
#include "engine/Books/MMFTypes.h"
#include "engine/Index/IDXTypes.h"
#include "engine/Index/ReadIdx.h"
#include "platform/MappedFiles.h"

namespace orinthe::test {

// A 22-byte book-file header.
std::array<uint8_t, 22> MakeIndexHeader(int32_t pub, int32_t book, uint8_t kind,
                                        std::array<uint16_t, 4> version = {4, 0, 0, 0},
                                        bool utf8 = true);

struct TIndexedWord {
    std::string Word;
    int32_t Position = 0;
    int32_t WordNumber = 0;
    bool Title = false;
};

// An index file of the words, added in the order given.
std::string BuildIndexBytes(const std::vector<TIndexedWord>& words,
                            std::array<uint16_t, 4> version = {4, 0, 0, 0}, int32_t pub = 7,
                            int32_t book = 9, uint8_t kind = 4);

// Serves the files put into it; any other name fails as a missing file does.
class TMemoryFileMapper : public platform::IFileMapper {
  public:
    void Put(const std::string& path, std::string bytes) { FFiles[path] = std::move(bytes); }
    std::shared_ptr<const platform::IMappedFile> MapReadOnly(const std::string& path) override;

  private:
    std::map<std::string, std::string> FFiles;
};

// A file manager over a memory mapper, and readers opened on files put into it.
class TIndexFiles {
  public:
    TIndexFiles() : FManager(FMapper) {}
    TFileManager& Manager() { return FManager; }
    // Puts the bytes under the name and opens a reader on them.
    std::unique_ptr<TIDXReader> Open(const std::string& bytes, const std::string& name = "b.idx",
                                     int32_t documentNumber = -1);

  private:
    TMemoryFileMapper FMapper;
    TFileManager FManager;
};

// Every occurrence a decoder yields, from its reset state.
std::vector<TOccurrence> DrainStream(IStaticOccurrences& stream);

}  // namespace orinthe::test
