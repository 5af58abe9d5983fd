// libFuzzer target for the ini reader and writer: arbitrary bytes as a file. The text written
// back reads the same again, and a value written from arbitrary bytes reads back as written
// without adding a key or a section. Run: fuzz_IniFileFuzz -max_total_time=60
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/Settings/IniFiles.h"

namespace {

using namespace orinthe;

void Check(bool Condition) {
    if (!Condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    std::string_view input(reinterpret_cast<const char*>(Data), Size);
    // The last bytes, up to 16, become a value written into the file read from the rest.
    size_t valueSize = std::min<size_t>(Size, Size ? Data[0] % 17 : 0);
    std::string value(input.substr(Size - valueSize));
    TIniFile ini(input.substr(0, Size - valueSize));

    std::string text = ini.Text();
    TIniFile reread(text);
    Check(reread.Text() == text);
    auto sections = ini.SectionNames();
    Check(reread.SectionNames() == sections);
    for (const std::string& section : sections)
        Check(reread.SectionValues(section) == ini.SectionValues(section));

    ini.WriteValue("Fuzz", "Key", value);
    TIniFile written(ini.Text());
    Check(written.ReadValue("Fuzz", "Key") == value);
    size_t added = reread.SectionExists("Fuzz") ? 0 : 1;
    Check(written.SectionNames().size() == sections.size() + added);
    Check(written.SectionValues("Fuzz").size() ==
          reread.SectionValues("Fuzz").size() + (reread.ReadValue("Fuzz", "Key") ? 0 : 1));
    return 0;
}
