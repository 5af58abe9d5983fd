// Brands: named sets of start pages, news and catalogue settings, each in a folder of its own
// below the program folder. TBrandList holds the brands of "brands.ini" in file order and picks
// the active one. Used on the GUI thread.
//
// "brands.ini": one section per brand, named by its decimal identifier (at least 1), with the
// keys "Name", "Path", "DefaultGroups" and "DefaultCatalog" (integers, 0 false, other numbers
// true; missing or not a number reads as true).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace orinthe {

class TIniFile;

struct TBrand {
    int32_t ID = 0;              // above 0, the section name
    std::string Name;            // display name
    std::string Path;            // folder of the brand's files, relative to the program folder
    bool DefaultGroups = true;   // show the default discussion groups
    bool DefaultCatalog = true;  // show the default catalogue
    int32_t StartPageAge = 0;    // file date of the brand's start page; 0 when none
    bool NewsArrived = false;    // news were fetched in this run of the program
};

class TBrandList {
  public:
    // Reads the brands of the ini text and picks the active brand: the last brand; then the one
    // the command-line value switch "brand" names; then SavedBrand, when it is above 0, names a
    // brand and SavedCount is 0 or the number of brands. An empty list has no active brand.
    // A bad section raises EInternalException: "Invalid brand ID loaded from brands.ini",
    // "Invalid brand name" or "Invalid brand path".
    TBrandList(const TIniFile& file, int32_t savedBrand, int32_t savedCount);

    int32_t Count() const { return static_cast<int32_t>(FBrands.size()); }
    // Raises EInternalException for an index outside the list.
    TBrand& GetBrand(int32_t index);
    const TBrand& GetBrand(int32_t index) const;
    int32_t IndexOf(const TBrand* brand) const;
    // The brand with that identifier, or null.
    TBrand* FindBrand(int32_t id);
    // The index of the first brand whose start-page age equals Age, or -1.
    int32_t IndexOfFileAge(int32_t age) const;

    // The active brand; null only for an empty list.
    TBrand* ActiveBrand() const { return FActive; }
    // Makes a brand of this list active; raises EInternalException for any other.
    void SetActiveBrand(TBrand* brand);

  private:
    std::vector<std::unique_ptr<TBrand>> FBrands;
    TBrand* FActive = nullptr;
};

}  // namespace orinthe
