// Writes that fail on purpose, for tests: a full disk (ENOSPC) or a folder the user may not
// write (EACCES) without a real one. The file writes of Files.h that go through a temporary file
// (WriteFileAtomic, WritePrivateFileAtomic, CopyFileAtomic) ask WriteFailureOf before they write.
//
// Thread-safety: any thread; one guard at a time.
#pragma once

#include <string>

namespace orinthe::platform {

// While the guard lives, every such write of a file whose name starts with Prefix fails with
// the errno value Code.
class TScopedWriteFailure {
  public:
    TScopedWriteFailure(std::string prefix, int code);
    ~TScopedWriteFailure();
    TScopedWriteFailure(const TScopedWriteFailure&) = delete;
    TScopedWriteFailure& operator=(const TScopedWriteFailure&) = delete;
};

// The errno value a guard gives writes of the file, or 0.
int WriteFailureOf(const std::string& path);

}  // namespace orinthe::platform
