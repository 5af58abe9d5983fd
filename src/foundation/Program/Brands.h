// The program's brand list: one global TBrandList, created in the first start-up stage from
// "brands.ini" of the data folder and freed at shutdown. When no "brands.ini" exists a default
// one is written to the user's data folder first: brand 120 "Pellory" when the first line of
// "cobrand.txt" names that partner (in any case), otherwise brand 100 "Fennick Software".
// GUI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/Program/BrandTypes.h"

namespace orinthe {

class TIniFile;

inline constexpr const char* BrandsFileName = "brands.ini";
inline constexpr const char* CobrandFileName = "cobrand.txt";

// The default brand file for the first line of "cobrand.txt" (empty when there is none).
TIniFile DefaultBrandFile(const std::string& cobrandLine);

// Writes the default brand file when "brands.ini" is missing, then creates the global list
// with the brand and brand count saved in the options store. A default file that cannot be
// written is logged and used from memory. A "brands.ini" that exists but cannot be read, or a bad
// section, raises EInternalException; the file is left as it is.
void InitBrands(int32_t savedBrand, int32_t savedCount);
void FreeBrands();
// The global list; null before InitBrands.
TBrandList* BrandList();

// Program folder + the brand's path + "/"; a null brand raises EInternalException "Brand = nil".
std::string BrandFolder(const TBrand* brand);

}  // namespace orinthe
