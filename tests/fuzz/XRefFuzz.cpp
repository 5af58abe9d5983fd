// libFuzzer target for the readers of cross-reference data: arbitrary bytes as an ".xrf" file,
// asked for a few verses, and as the ".dat" file of a collection whose index points at an entry
// chosen by the first bytes. Each read gives items or EBookReadError, never a read outside the
// file; a collection entry never raises and never gives more items than its count field.
// Run: fuzz_XRefFuzz -max_total_time=60
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "engine/Books/ByteViews.h"
#include "engine/Books/MMFTypes.h"
#include "engine/Documents/XRef.h"
#include "engine/Links/TSK.h"
#include "foundation/Scripture/BibleUtils.h"
#include "platform/Files.h"
#include "platform/MappedFiles.h"

namespace {

using namespace orinthe;

void Check(bool Condition) {
    if (!Condition) __builtin_trap();
}

// Serves the fuzz input as the mapping of any file it is asked for.
class TMemoryOpener : public IFileOpener {
  public:
    explicit TMemoryOpener(std::string bytes) : FBytes(std::move(bytes)) {}
    std::unique_ptr<TMemoryMappedObject> Open(const std::string& fileName) override {
        ++Open_;
        return std::make_unique<TMemoryMappedObject>(platform::MakeMemoryMapping(FBytes), fileName);
    }
    void Close(const std::string&) override { --Open_; }
    int64_t GetFileSize(const std::string&) override { return static_cast<int64_t>(FBytes.size()); }
    int Open_ = 0;

  private:
    std::string FBytes;
};

// The files are written with sync, so they live in the memory-backed folder where there is one.
const std::string& Folder() {
    static const std::string folder = [] {
        // The reader looks for the file before it maps it.
        fuzz::WriteFuzzFile("f.xrf", "x");
        return fuzz::FuzzFolder();
    }();
    return folder;
}

void FuzzXRef(const std::string& bytes) {
    auto opener = std::make_shared<TMemoryOpener>(bytes);
    {
        TXRFReader reader;
        try {
            if (reader.Open(Folder() + "f.xrf", opener)) {
                for (TVerseRef verse :
                     {MakeVerseRef(43, 3, 16), MakeVerseRef(1, 1, 1), MakeVerseRef(84, 255, 255)}) {
                    IXRefListPtr list;
                    const int32_t n = reader.GetXRefs(list, verse);
                    Check((n == 0) == (list == nullptr));
                    for (int32_t i = 0; i < n; ++i) list->GetItem(i);
                }
            }
        } catch (const EBookReadError&) {
        }
    }
    Check(opener->Open_ == 0);
}

void FuzzCollection(const uint8_t* data, size_t size) {
    if (size < 2) return;
    const uint32_t entry = data[0] | (data[1] << 8);
    std::string idx = {43, 3, 16, 0};
    for (int i = 0; i < 4; ++i) idx.push_back(static_cast<char>(entry >> (8 * i)));
    platform::WriteFileAtomic(Folder() + "c.idx", idx);
    const std::string dat(reinterpret_cast<const char*>(data + 2), size - 2);
    platform::WriteFileAtomic(Folder() + "c.dat", dat);

    TXRefBook book;
    book.FileName = Folder() + "c.mxp";
    TXRefArray items;
    LookupTSKEntries(book, items, MakeVerseRef(43, 3, 16));
    const uint64_t at = 4 + 12 * uint64_t{entry} + 8;
    if (!items.empty()) {
        Check(at + 2 <= dat.size());
        Check(items.size() <= static_cast<uint8_t>(dat[at]) +
                                  (static_cast<size_t>(static_cast<uint8_t>(dat[at + 1])) << 8));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    FuzzXRef(std::string(reinterpret_cast<const char*>(Data), Size));
    FuzzCollection(Data, Size);
    return 0;
}
