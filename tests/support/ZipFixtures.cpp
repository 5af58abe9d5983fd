/*
 * Builds zip archives through libzip and then damages files byte by byte. WriteZipFixture adds
 * each entry, and the archive reaches the disk only when it is closed. The two damaging functions
 * know nothing of zip: they load a whole file, change it in memory and write it back. To hit an
 * entry's content with FlipByteOf, write that entry with Stored set, as compressed bytes would not
 * contain the needle.
 */
#include "support/ZipFixtures.h"

#include <sys/stat.h>
#include <zip.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace orinthe::test {

void WriteZipFixture(const std::string& fileName, const std::vector<TZipFixtureEntry>& entries) {
    int error = 0;
    zip_t* archive = zip_open(fileName.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) throw std::runtime_error("zip_open failed for " + fileName);
    // Takes the error text before zip_discard frees the archive it comes from. It leaves by
    // throwing, so the code after a call runs only on success.
    auto fail = [&](const std::string& what) {
        std::string why = zip_strerror(archive);
        zip_discard(archive);
        throw std::runtime_error(what + ": " + why);
    };
    for (const auto& e : entries) {
        zip_int64_t index;
        if (e.Kind == TZipFixtureEntry::Folder) {
            index = zip_dir_add(archive, e.Name.c_str(), 0);
        } else {
            // The last 0 leaves the buffer with the caller. libzip reads it as late as zip_close,
            // so entries must stay alive and unchanged until then.
            zip_source_t* source = zip_source_buffer(archive, e.Data.data(), e.Data.size(), 0);
            if (!source) fail("zip_source_buffer");
            index = zip_file_add(archive, e.Name.c_str(), source, 0);
            // The archive owns the source once it is added; after a failed add it is still ours to
            // free.
            if (index < 0) zip_source_free(source);
        }
        if (index < 0) fail("adding " + e.Name);
        auto i = static_cast<zip_uint64_t>(index);
        if (e.Stored && e.Kind == TZipFixtureEntry::File) zip_set_file_compression(archive, i, ZIP_CM_STORE, 0);
        // The upper 16 bits of the attributes hold the Unix mode: S_IFLNK | 0777 is 0xA1FF, stored
        // as 0xA1FF0000.
        if (e.Kind == TZipFixtureEntry::Link)
            zip_file_set_external_attributes(archive, i, 0, ZIP_OPSYS_UNIX,
                                             static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16);
    }
    // A failed zip_close leaves the archive open, so fail may still read its error and discard it.
    if (zip_close(archive) != 0) fail("zip_close");
}

void FlipByteOf(const std::string& fileName, const std::string& needle) {
    std::string bytes;
    {
        std::ifstream in(fileName, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    size_t at = bytes.find(needle);
    if (at == std::string::npos) throw std::runtime_error("no such bytes in " + fileName);
    // Flipping one bit gives a different byte and keeps the file's length: 'a' (0x61) becomes 'A'
    // (0x41).
    bytes[at] = static_cast<char>(bytes[at] ^ 0x20);
    std::ofstream(fileName, std::ios::binary | std::ios::trunc) << bytes;
}

void CutFile(const std::string& fileName, size_t size) {
    std::string bytes;
    {
        std::ifstream in(fileName, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The minimum keeps resize from padding a short file with zeros: size 100 on 40 bytes leaves
    // 40.
    bytes.resize(std::min(size, bytes.size()));
    std::ofstream(fileName, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace orinthe::test
