/*
 * Turns verse keys and reference groups into the bytes of two little-endian files and stores them
 * beside a property file. The index has one 8-byte record for each key; the data file is a table
 * of 12-byte entries followed by their texts. WriteTSKCollection derives both names from the
 * property file's, so all three share a base name.
 */
#include "bookwriter/TSKWriter.h"

#include <filesystem>

#include "platform/Files.h"

namespace orinthe {

namespace {

void PutU8(std::string& out, uint8_t v) {
    out.push_back(static_cast<char>(v));
}
void PutU16(std::string& out, uint16_t v) {
    PutU8(out, static_cast<uint8_t>(v));
    PutU8(out, static_cast<uint8_t>(v >> 8));
}
void PutU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) PutU8(out, static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

std::string TSKIndexBytes(const TTSKKeys& keys) {
    std::string out;
    for (const auto& [key, entry] : keys) {
        PutU8(out, key[0]);
        PutU8(out, key[1]);
        PutU8(out, key[2]);
        PutU8(out, 0);
        PutU32(out, entry);
    }
    return out;
}

std::string TSKDataBytes(const std::vector<TTSKEntry>& entries) {
    std::string table;
    std::string texts;
    for (const auto& entry : entries) {
        std::string data;
        int32_t items = 0;
        for (const auto& group : entry.Groups) {
            // The heading's length is one byte and the size of an entry's data is 16 bits, so they
            // may have at most 255 and 65535 bytes.
            PutU8(data, static_cast<uint8_t>(group.Heading.size()));
            data += group.Heading;
            PutU16(data, static_cast<uint16_t>(group.Refs.size()));
            for (const auto& ref : group.Refs)
                for (uint8_t b : ref) PutU8(data, b);
            items += 1 + static_cast<int32_t>(group.Refs.size());
        }
        // The offset counts from the start of the texts, not of the file: the first entry has 0,
        // the second the size of the first one's data.
        PutU32(table, static_cast<uint32_t>(texts.size()));
        PutU16(table, static_cast<uint16_t>(data.size()));
        PutU16(table, 0);
        PutU16(table, static_cast<uint16_t>(entry.Count >= 0 ? entry.Count : items));
        PutU16(table, 0);
        texts += data;
    }
    std::string out;
    PutU32(out, static_cast<uint32_t>(table.size()));
    return out + table + texts;
}

std::string WriteTSKCollection(const std::string& mxpFileName,
                               const TXRefPropertiesDesc& properties, const TTSKKeys& keys,
                               const std::vector<TTSKEntry>& entries) {
    WriteXRefProperties(properties, mxpFileName);
    const std::filesystem::path base = std::filesystem::path(mxpFileName).replace_extension();
    platform::WriteFileAtomic(base.string() + ".idx", TSKIndexBytes(keys));
    platform::WriteFileAtomic(base.string() + ".dat", TSKDataBytes(entries));
    return mxpFileName;
}

}  // namespace orinthe
