// A list manager over a vector of texts for the combo and picker tests: prefix filter with
// ASCII letter case ignored ("*" and "" give all), a count of the items asked for, and an
// optional index map (the item's place in the whole list).
#pragma once

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "shell/Controls/Core/ListManagerIntf.h"

namespace orinthe::test {

class TFakeListManager : public IListManager {
  public:
    explicit TFakeListManager(std::vector<std::string> items) : Items(std::move(items)) {
        SetFilter("*");
    }
    void SetFilter(const std::string& filter) override {
        Filters.push_back(filter);
        Shown.clear();
        for (int32_t i = 0; i < static_cast<int32_t>(Items.size()); ++i)
            if (filter == "*" || filter.empty() ||
                StartsWith(Items[static_cast<size_t>(i)], filter))
                Shown.push_back(i);
    }
    int32_t GetCount() override { return static_cast<int32_t>(Shown.size()); }
    std::string GetItem(int32_t index) override {
        ++ItemCalls;
        return Items[static_cast<size_t>(Shown.at(static_cast<size_t>(index)))];
    }
    void SetNameStyle(uint8_t style) override { NameStyle = style; }

    std::string Filter() const { return Filters.empty() ? std::string() : Filters.back(); }

    std::vector<std::string> Items;
    std::vector<int32_t> Shown;
    std::vector<std::string> Filters;
    int ItemCalls = 0;
    int NameStyle = -1;

  private:
    static bool StartsWith(const std::string& item, const std::string& prefix) {
        if (prefix.size() > item.size()) return false;
        return std::equal(prefix.begin(), prefix.end(), item.begin(), [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) ==
                   std::tolower(static_cast<unsigned char>(b));
        });
    }
};

class TFakeMappedListManager : public TFakeListManager, public IListIndexMap {
  public:
    using TFakeListManager::TFakeListManager;
    int32_t MapIndex(int32_t index) override { return Shown.at(static_cast<size_t>(index)); }
};

}  // namespace orinthe::test
