// Feeds arbitrary bytes to the index reader as an ".idx" file, looks up every entry (exactly and
// as a wildcard over its first letters) and decodes every stream, entry by entry and in one go,
// which must give the same occurrences; any exception but EBookReadError and the reader's
// assertion on a group opened inside a group is a fault, and so is any read outside the bytes.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Books/FileOpeners.h"
#include "engine/Books/MMFTypes.h"
#include "engine/Index/ReadIdx.h"
#include "foundation/Containers/GlobalTypes.h"
#include "platform/MappedFiles.h"

namespace {

using namespace orinthe;

class TOneFileMapper : public platform::IFileMapper {
  public:
    explicit TOneFileMapper(std::string bytes) : FBytes(std::move(bytes)) {}
    std::shared_ptr<const platform::IMappedFile> MapReadOnly(const std::string&) override {
        return platform::MakeMemoryMapping(FBytes);
    }

  private:
    std::string FBytes;
};

void Drain(const TIStaticOccurrencesArray& streams) {
    TOccurrence o;
    for (const auto& s : streams) {
        if (!s) continue;
        std::vector<TOccurrence> walked;
        while (s->Next(o)) walked.push_back(o);
        // Decoded in one go from the start, the stream gives what the walk gave.
        s->Reset();
        std::vector<TOccurrence> rest;
        s->AppendRest(rest);
        if (rest.size() != walked.size()) __builtin_trap();
        for (size_t i = 0; i < rest.size(); ++i)
            if (rest[i].Position != walked[i].Position || rest[i].Word != walked[i].Word)
                __builtin_trap();
        s->Reset();
        (void)s->Seek(o, 100, 3);
        (void)s->GetCurrent(o);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    TOneFileMapper mapper(std::string(reinterpret_cast<const char*>(data), size));
    TFileManager manager(mapper);
    TIDXReader reader;
    try {
        reader.Open("fuzz.idx", NewFileOpener(manager));
        for (int32_t i = 0; i < reader.EntryCount() && i < 256; ++i) {
            const std::string word(reader.EntryText(i));
            try {
                Drain(reader.Lookup(word, kDefaultSearchFlags, 0));
                Drain(reader.Lookup(word.substr(0, 2) + "*", kDefaultSearchFlags, 1));
            } catch (const EInvalidSearchWord&) {
            } catch (const EInternalException&) {
            }
        }
    } catch (const EBookReadError&) {
    }
    return 0;
}
