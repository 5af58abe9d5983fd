// libFuzzer target for the catalogue's version page ("catalogs/catalogversion2"): arbitrary bytes
// as the page's lines. The version is -1 or the number its line's text spells in digits, and the
// file name is empty or one plain name that stays in the Products folder.
// Run: fuzz_CatalogVersionFuzz -max_total_time=60
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "foundation/GlobalUtils.h"
#include "maintenance/Shop/Core/CatalogUpdates.h"

namespace {

using namespace orinthe;
using fuzz::Check;

// The trimmed value of the last line of that name.
std::string LastValue(const std::vector<std::string>& lines, const std::string& name) {
    std::string value;
    for (const std::string& line : lines) {
        const size_t equals = line.find('=');
        if (equals != std::string::npos && Trimmed(line.substr(0, equals)) == name)
            value = Trimmed(line.substr(equals + 1));
    }
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string> lines =
        TextToLines(std::string_view(reinterpret_cast<const char*>(data), size));
    const TCatalogVersionPage page = ReadCatalogVersionPage(lines);
    Check(page.Version >= -1);
    if (page.Version >= 0) {
        // Only digits, whose value is the version.
        const std::string text = LastValue(lines, "version");
        int64_t value = 0;
        Check(!text.empty());
        for (char c : text) {
            Check(c >= '0' && c <= '9');
            value = value * 10 + (c - '0');
            Check(value <= page.Version);
        }
        Check(value == page.Version);
    }
    if (!page.FileName.empty()) {
        Check(page.FileName == LastValue(lines, "filename"));
        Check(page.FileName != "." && page.FileName != "..");
        Check(page.FileName.find_first_of("/\\?#%:") == std::string::npos);
    }
    return 0;
}
