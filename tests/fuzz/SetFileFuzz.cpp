// libFuzzer target for set files as they arrive: arbitrary bytes as a ".set" file's text, judged
// against a library that holds "500-1" as a book of its own and "12-7" in the set "mhc.set".
// Reading gives a set, none, or ELibrarySetError; a set is refused exactly when one of its
// volumes is 500-1, or 12-7 while the file is not "mhc.set", and the refusal names that book.
// Run: fuzz_SetFileFuzz -max_total_time=60
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "engine/Library/LibraryBuilderIntf.h"
#include "engine/Library/LibraryManagers.h"
#include "engine/Library/LibrarySets.h"
#include "maintenance/Install/Core/SetArrivals.h"

namespace {

using namespace orinthe;

class TNoPaths : public IPathSupplier {
  public:
    std::string GetPath(int32_t) override { return ""; }
};

class TFixedLibrary : public ILibraryBuilder {
  public:
    void Build(TLibraryBookList& books, TXRefBookList&, bool, const TLibraryPathSet&,
               TLibrarySetList& sets) override {
        books.Clear();
        sets.Clear();
        for (const auto& [pub, book] : {std::pair{500, 1}, std::pair{12, 7}}) {
            auto b = std::make_shared<TLibraryBook>();
            b->PubNum = pub;
            b->BookNum = book;
            b->Title = "Book " + std::to_string(pub);
            b->FileName = "/library/" + b->Title;
            books.Add(std::move(b));
        }
        auto set = std::make_shared<TLibrarySet>();
        set->FileName = "mhc.set";
        set->Books = {{12, 7}};
        sets.Add(std::move(set));
    }
    bool AddsPlannerBook() override { return false; }
};

const TSetArrivalCheck& Check() {
    static const TSetArrivalCheck check = [] {
        TLibraryManager library(std::make_shared<TNoPaths>());
        TFixedLibrary builder;
        library.Rebuild(&builder, false);
        return TSetArrivalCheck(library);
    }();
    return check;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    if (Size == 0) return 0;
    const std::string name = Data[0] & 1 ? "mhc.set" : "x.set";
    const std::string text(reinterpret_cast<const char*>(Data) + 1, Size - 1);
    TLibrarySetPtr set;
    try {
        set = LoadLibrarySetFromText(text, name);
    } catch (const ELibrarySetError&) {
        fuzz::Check(!Check().RefusalOfText(text, name).empty());
        return 0;
    }
    const std::string why = Check().RefusalOfText(text, name);
    if (!set) {
        fuzz::Check(why.empty());
        return 0;
    }
    fuzz::Check(set->FileName == name);
    bool takes = false;
    for (const TBookID& volume : set->Books)
        takes = takes || volume == TBookID{500, 1} || (volume == TBookID{12, 7} && name != "mhc.set");
    fuzz::Check(takes == !why.empty());
    if (takes) fuzz::Check(why.find("(500-1)") != std::string::npos ||
                           why.find("(12-7)") != std::string::npos);
    return 0;
}
