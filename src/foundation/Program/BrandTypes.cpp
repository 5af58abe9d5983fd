/*
 * Builds the brand list from an ini file, checking each section, and settles which brand is
 * active. The list owns its brands through unique pointers, so the addresses it hands out stay
 * valid while the list lives, and FActive is one of them. Lookups go by index, identifier,
 * start-page age or address, in file order.
 */
#include "foundation/Program/BrandTypes.h"

#include "foundation/Containers/GlobalTypes.h"
#include "foundation/GlobalUtils.h"
#include "foundation/Settings/CommandLines.h"
#include "foundation/Settings/IniFiles.h"

namespace orinthe {
namespace {

bool ReadFlag(const TIniFile& file, const std::string& section, const char* key) {
    auto value = ParseDecimalInteger(file.ReadValue(section, key).value_or(std::string()));
    return value ? *value != 0 : true;
}

}  // namespace

TBrandList::TBrandList(const TIniFile& file, int32_t savedBrand, int32_t savedCount) {
    for (const std::string& section : file.SectionNames()) {
        auto id = ParseDecimalInteger(section);
        // The exception leaves the constructor, so one bad section means no list at all.
        if (!id || *id < 1) throw EInternalException("Invalid brand ID loaded from brands.ini");
        auto brand = std::make_unique<TBrand>();
        brand->ID = *id;
        brand->Name = file.ReadValue(section, "Name").value_or(std::string());
        if (brand->Name.empty()) throw EInternalException("Invalid brand name");
        brand->Path = file.ReadValue(section, "Path").value_or(std::string());
        if (brand->Path.empty()) throw EInternalException("Invalid brand path");
        brand->DefaultGroups = ReadFlag(file, section, "DefaultGroups");
        brand->DefaultCatalog = ReadFlag(file, section, "DefaultCatalog");
        FBrands.push_back(std::move(brand));
    }
    if (FBrands.empty()) return;

    // Later choices override earlier ones, so a valid saved brand beats the one from the command
    // line.
    FActive = FBrands.back().get();
    if (auto id = ParseDecimalInteger(GetSwitchValue("brand", "")))
        if (TBrand* named = FindBrand(*id)) FActive = named;
    // The count detects a changed list: brand 120 saved when there were 2 brands is ignored once
    // there are 3.
    if (savedBrand > 0 && (savedCount == 0 || savedCount == Count()))
        if (TBrand* saved = FindBrand(savedBrand)) FActive = saved;
}

TBrand& TBrandList::GetBrand(int32_t index) {
    // The const overload does the range check; casting const away is allowed because this object
    // is not const.
    return const_cast<TBrand&>(static_cast<const TBrandList&>(*this).GetBrand(index));
}

const TBrand& TBrandList::GetBrand(int32_t index) const {
    if (index < 0 || index >= Count())
        throw EInternalException("TBrandList: brand index " + std::to_string(index) +
                                 " out of range");
    return *FBrands[static_cast<size_t>(index)];
}

int32_t TBrandList::IndexOf(const TBrand* brand) const {
    // Compares addresses, so null or a brand of another list gives -1.
    for (size_t i = 0; i < FBrands.size(); ++i)
        if (FBrands[i].get() == brand) return static_cast<int32_t>(i);
    return -1;
}

TBrand* TBrandList::FindBrand(int32_t id) {
    // With duplicate identifiers the first one in file order is found.
    for (auto& brand : FBrands)
        if (brand->ID == id) return brand.get();
    return nullptr;
}

int32_t TBrandList::IndexOfFileAge(int32_t age) const {
    for (size_t i = 0; i < FBrands.size(); ++i)
        if (FBrands[i]->StartPageAge == age) return static_cast<int32_t>(i);
    return -1;
}

void TBrandList::SetActiveBrand(TBrand* brand) {
    if (IndexOf(brand) < 0) throw EInternalException("TBrandList: the brand is not in the list");
    FActive = brand;
}

}  // namespace orinthe
