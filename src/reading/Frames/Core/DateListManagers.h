// The dates of a dated book as an incremental-search list: each date entry as the user's short
// month name and the day ("Mar 5", "März 5"), filtered by the typed beginning without regard to
// case.
//
// Thread-safety: GUI thread only, like the reader it reads.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Readers/ReaderIntf.h"
#include "shell/Controls/Core/ListManagerIntf.h"

namespace orinthe {

class TDateListManager : public IListManager {
  public:
    // The short name of a month (1-12).
    using TMonthNames = std::function<std::string(int32_t month)>;

    // The user's short month names (foundation/Text/UserDates) unless other names are given.
    explicit TDateListManager(std::shared_ptr<IBookReader> reader, TMonthNames names = {});

    // "" and "*" narrow nothing; any other text keeps the entries whose text begins with it.
    void SetFilter(const std::string& text) override;
    // The matches; without any, every entry under "*" and none otherwise.
    int32_t GetCount() override;
    std::string GetItem(int32_t index) override;
    void SetNameStyle(uint8_t) override {}

    // The text of date entry N of the book.
    std::string EntryText(int32_t n);

  private:
    // 0 for a book without dates.
    int32_t DateCount() const;

    std::shared_ptr<IBookReader> FReader;
    TMonthNames FNames;
    std::string FFilter;
    std::vector<int32_t> FMatches;
};

}  // namespace orinthe
