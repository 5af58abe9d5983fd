/*
 * Computes MD5 digests as hexadecimal text, from bytes in memory or from a file read block by
 * block. Both functions feed a local digest object and then ask it for the text once; an OpenSSL
 * failure at any step becomes an exception.
 */
#include "platform/Digests.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/Files.h"

namespace orinthe::platform {

namespace {

struct TContextDeleter {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

class TMD5 {
  public:
    TMD5() : FContext(EVP_MD_CTX_new()) {
        // OpenSSL can refuse MD5, for instance under a policy that bars it, so the start is
        // checked and no half-made object is left to use.
        if (!FContext || EVP_DigestInit_ex(FContext.get(), EVP_md5(), nullptr) != 1)
            throw std::runtime_error("The MD5 digest is not available.");
    }
    void Add(const void* data, size_t size) {
        if (EVP_DigestUpdate(FContext.get(), data, size) != 1)
            throw std::runtime_error("The MD5 digest failed.");
    }
    // Ends the digest, so call it once and after the last Add.
    std::string Hex() {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        if (EVP_DigestFinal_ex(FContext.get(), digest, &length) != 1)
            throw std::runtime_error("The MD5 digest failed.");
        static const char digits[] = "0123456789abcdef";
        std::string text;
        for (unsigned int i = 0; i < length; ++i) {
            // High half first: the byte 0x3F becomes "3" and then "f".
            text += digits[digest[i] >> 4];
            text += digits[digest[i] & 15];
        }
        return text;
    }

  private:
    std::unique_ptr<EVP_MD_CTX, TContextDeleter> FContext;
};

}  // namespace

std::string MD5Hex(std::string_view data) {
    TMD5 md5;
    md5.Add(data.data(), data.size());
    return md5.Hex();
}

std::string FileMD5Hex(const std::string& fileName) {
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw EFileError("Cannot open " + fileName + ": " + std::strerror(errno), fileName, errno);
    TMD5 md5;
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        // A signal interrupted the read before any data came; it is simply tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // Saved first, because close may overwrite errno.
            const int code = errno;
            ::close(fd);
            throw EFileError("Cannot read " + fileName + ": " + std::strerror(code), fileName, code);
        }
        // Zero means the end of the file; an empty file gives the digest of no bytes.
        if (n == 0) break;
        md5.Add(buffer.data(), static_cast<size_t>(n));
    }
    ::close(fd);
    return md5.Hex();
}

}  // namespace orinthe::platform
