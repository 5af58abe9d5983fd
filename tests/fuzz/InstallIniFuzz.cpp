// libFuzzer target for "install.ini": arbitrary bytes as its text. The "LibraryPath" read from it
// is empty or a relative path that the safe extraction would write to as it stands (no "..", no
// absolute or drive path, "/" between folders), and it reads back the same from its own line
// (where it neither starts nor ends with a blank).
// Run: fuzz_InstallIniFuzz -max_total_time=60
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "foundation/GlobalUtils.h"
#include "maintenance/Install/Core/BookInstallUtils.h"
#include "platform/ZipArchives.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    using namespace orinthe;
    const std::string_view text(reinterpret_cast<const char*>(Data), Size);
    const std::string path = ReadLibraryPath(text);
    if (path.empty()) return 0;
    const platform::TZipNameCheck check = platform::CheckZipMemberName(path);
    fuzz::Check(!check.Refused && check.Path == path);
    fuzz::Check(path.find('\\') == std::string::npos && path.front() != '/' &&
                path.back() != '/');
    // The value is trimmed before its folders are read: "C \\" names the folder "C ".
    const bool blankEnds = IsBlankChar(path.front()) || IsBlankChar(path.back());
    if (!blankEnds)
        fuzz::Check(ReadLibraryPath(std::string(kLibraryPathKey) + "=" + path + "\r\n") == path);
    return 0;
}
