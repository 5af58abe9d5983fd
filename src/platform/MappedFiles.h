// Read-only memory mappings of whole files. A mapping is immutable once made: its bytes may be
// read from any thread for as long as someone holds the shared pointer, whatever happens to the
// object that handed it out. The file mapper is the one way the engine maps files; tests install
// their own to inject failures or serve bytes from memory.
//
// A mapped file that another process truncates raises SIGBUS in its readers; every writer of
// book files therefore writes a new file and renames it over the old one. A mapping can tell
// whether its path still holds the bytes it mapped (State), so that callers reopen a replaced
// file and stop reading one changed in place before they read past its new end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/Files.h"

namespace orinthe::platform {

// The system's text for an errno value, or "Unspecified error" for 0.
std::string SystemErrorText(int errorCode);

// What became of a mapped file's path since it was mapped.
enum class TMappingState : uint8_t {
    msCurrent,        // the same file, unchanged
    msReplaced,       // another file (or none) is at the path; the mapped bytes are intact
    msChangedInPlace  // the mapped file itself was rewritten: its bytes may be gone
};

// The bytes of one mapped file. Data() is null when Size() is 0.
class IMappedFile {
  public:
    virtual ~IMappedFile() = default;
    virtual const uint8_t* Data() const = 0;
    virtual size_t Size() const = 0;
    // One stat of the path; mappings of memory are always current.
    virtual TMappingState State() const { return TMappingState::msCurrent; }
};

// Maps files read-only.
class IFileMapper {
  public:
    virtual ~IFileMapper() = default;
    // Maps the whole file. Raises EFileError (errno as its code) when the file cannot be opened,
    // read or mapped. The file itself is not kept open: the mapping lives on its own.
    virtual std::shared_ptr<const IMappedFile> MapReadOnly(const std::string& path) = 0;
};

// The mapper over POSIX open/mmap. Thread-safe.
IFileMapper& SystemFileMapper();

// A mapping that serves a copy of the given bytes (for fakes and fuzzing).
std::shared_ptr<const IMappedFile> MakeMemoryMapping(std::string bytes);

}  // namespace orinthe::platform
