// The fixed country list of the billing form (217 entries) and, for its first 13 countries, the
// lists of states, provinces, counties or districts. Every entry is "code|name" (an entry
// without "|" serves as both); the form shows names, the order, the tax and shipping rules and
// the saved details use codes. Every subdivision list begins with an empty entry (nothing
// chosen). The entries stay exactly as the order server knows them, repeated codes included.
//
// Thread-safety: constant data; safe from any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orinthe {

inline constexpr const char* NoSubdivisionName = "(none)";

int32_t CountryCount();
// Replaces the strings by the country names in list order.
void GetCountryNames(std::vector<std::string>& strings);
// The code and name of a country; empty outside the list.
std::string CountryCode(int32_t country);
std::string CountryName(int32_t country);
// The first country with that code (without regard to case), or -1.
int32_t IndexOfCountryCode(std::string_view code);

// "State", "Province", ... for the countries with a list; "(none)" for every other index.
std::string SubdivisionName(int32_t country);
// Replaces the strings by the names of the country's list (empty first entry included); empties
// them for a country without one.
void GetSubdivisionNames(int32_t country, std::vector<std::string>& strings);
// The code of an entry; empty for a country without a list or an entry outside it.
std::string SubdivisionCode(int32_t country, int32_t entry);
std::string SubdivisionEntryName(int32_t country, int32_t entry);
// The first entry of the country's list with that code (without regard to case), or -1; the
// empty code finds nothing.
int32_t IndexOfSubdivisionCode(int32_t country, std::string_view code);

}  // namespace orinthe
