/*
 * Builds word index files in memory and opens readers on them. The words pass through a collection
 * into bytes, and the bytes go into a map from which the mapper answers when a reader opens the
 * name.
 */
#include "engine/IndexFixtures.h"

#include <cerrno>

namespace orinthe::test {

std::array<uint8_t, 22> MakeIndexHeader(int32_t pub, int32_t book, uint8_t kind,
                                        std::array<uint16_t, 4> version, bool utf8) {
    std::array<uint8_t, 22> h{};
    auto put32 = [&h](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) h[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    put32(0, static_cast<uint32_t>(pub));
    put32(4, static_cast<uint32_t>(book));
    h[8] = kind;
    // Two version numbers share one 32-bit value, the first in the high half: 4 and 0 give
    // 0x00040000, stored low byte first as 00 00 04 00.
    put32(9, (uint32_t{version[0]} << 16) | version[1]);
    put32(13, (uint32_t{version[2]} << 16) | version[3]);
    h[17] = 5;  // level
    h[21] = utf8 ? 1 : 0;
    return h;
}

std::string BuildIndexBytes(const std::vector<TIndexedWord>& words, std::array<uint16_t, 4> version,
                            int32_t pub, int32_t book, uint8_t kind) {
    const auto header = MakeIndexHeader(pub, book, kind, version);
    // The word order depends on the version in the header, so the collection and the file must be
    // built from the same header.
    const bool searchForm = CompareBookFileVersion(header, 3, 5, 0, 0) >= 0;
    TTextIndexCollection collection(
        header, searchForm ? TIndexWordOrder::iwoSearchForm : TIndexWordOrder::iwoBytes);
    for (const TIndexedWord& w : words) {
        // AddWord takes neither position nor title flag, so both are set on the collection before
        // it.
        collection.SetPosition(w.Position);
        collection.SetTitleText(w.Title);
        collection.AddWord(w.Word, w.WordNumber);
    }
    return BuildIndexFile(collection, header);
}

std::shared_ptr<const platform::IMappedFile> TMemoryFileMapper::MapReadOnly(
    const std::string& path) {
    const auto found = FFiles.find(path);
    if (found == FFiles.end())
        throw platform::EFileError("No such file or directory", path, ENOENT);
    return platform::MakeMemoryMapping(found->second);
}

std::unique_ptr<TIDXReader> TIndexFiles::Open(const std::string& bytes, const std::string& name,
                                              int32_t documentNumber) {
    // The bytes must be in the mapper before the reader opens the name; a second call with the
    // same name replaces them.
    FMapper.Put(name, bytes);
    auto reader = std::make_unique<TIDXReader>(documentNumber);
    reader->Open(name, NewFileOpener(FManager));
    return reader;
}

std::vector<TOccurrence> DrainStream(IStaticOccurrences& stream) {
    std::vector<TOccurrence> out;
    // Without the reset, a stream already partly read would give only its remaining occurrences.
    stream.Reset();
    TOccurrence occurrence;
    while (stream.Next(occurrence)) out.push_back(occurrence);
    return out;
}

}  // namespace orinthe::test
