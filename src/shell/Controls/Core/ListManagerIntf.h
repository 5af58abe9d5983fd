// The lists behind the navigator combos and the scripture picker. A window hands a list manager
// to its toolbar's combos; the manager filters its own data by the typed prefix and gives out
// the items by index, so the controls never copy a list. A manager may also map an index of
// its filtered list to the item's number in its whole list (IListIndexMap, found by
// dynamic_cast). Texts are UTF-8.
//
// Thread-safety: GUI thread only; the managers are owned by their windows.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace orinthe {

class IListManager {
  public:
    virtual ~IListManager() = default;
    // The items that begin with Filter, letter case ignored; "*" means all. What an empty
    // filter yields is up to the manager.
    virtual void SetFilter(const std::string& Filter) = 0;
    virtual int32_t GetCount() = 0;
    // 0-based, under the current filter.
    virtual std::string GetItem(int32_t Index) = 0;
    // A display option; the scripture picker sets 0.
    virtual void SetNameStyle(uint8_t Style) = 0;
};

class IListIndexMap {
  public:
    virtual ~IListIndexMap() = default;
    // The number in the whole list of the item at Index of the filtered list.
    virtual int32_t MapIndex(int32_t Index) = 0;
};

// Index mapped through the manager's IListIndexMap when it has one, else Index itself.
int32_t MapListIndex(IListManager& Manager, int32_t Index);

}  // namespace orinthe
