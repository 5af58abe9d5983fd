// The text size of the page views: one level for every frame, 0 ("Smallest") to 4 ("Largest"),
// kept as "TextSize" in section "GeneralSettings" of the program's ini file, so that frames
// opened later and the next start show the level last chosen.
//
// Thread-safety: GUI thread only (the property streams are).
#pragma once

#include <cstdint>

namespace orinthe {

inline constexpr int32_t kDefaultTextSize = 2;
inline constexpr const char* kTextSizeKey = "TextSize";

// The stored level, clamped to 0..4; the default when none is stored.
int32_t StoredTextSize();
// Stores the level (clamped). Raises EIniFileError when the file cannot be written.
void StoreTextSize(int32_t level);

}  // namespace orinthe
