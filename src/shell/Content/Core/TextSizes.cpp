/*
 * Reads and writes one integer in the program's settings, clamping both ways, so a hand-edited 9
 * reads as 4.
 */
#include "shell/Content/Core/TextSizes.h"

#include <algorithm>

#include "foundation/Settings/PropertyStreamIntf.h"

namespace orinthe {

namespace {

constexpr const char* kGeneralSettings = "GeneralSettings";

}  // namespace

int32_t StoredTextSize() {
    auto general = OpenProgramSettings()->GetCategory(kGeneralSettings);
    return std::clamp(general->ReadInteger(kTextSizeKey, kDefaultTextSize), 0, 4);
}

void StoreTextSize(int32_t level) {
    // Held in a variable so that the write and the flush use the same stream.
    auto stream = OpenProgramSettings();
    stream->GetCategory(kGeneralSettings)->WriteInteger(kTextSizeKey, std::clamp(level, 0, 4));
    stream->Flush();
}

}  // namespace orinthe
