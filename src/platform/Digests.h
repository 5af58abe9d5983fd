// Message digests over OpenSSL's EVP interface; the only module that includes OpenSSL. MD5 is
// used to compare downloaded files with the digests of their list, never as a signature.
// Pure functions; safe from any thread.
#pragma once

#include <string>
#include <string_view>

namespace orinthe::platform {

// The MD5 digest of the bytes as 32 lower-case hexadecimal digits.
std::string MD5Hex(std::string_view data);
// The MD5 digest of the file's content, read in blocks. Raises EFileError when it cannot be read.
std::string FileMD5Hex(const std::string& fileName);

}  // namespace orinthe::platform
