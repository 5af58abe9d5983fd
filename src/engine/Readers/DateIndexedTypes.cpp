/*
 * Builds the text shown for a date from its month, day and caption; the caption is appended
 * unconverted, so it keeps the book's encoding.
 */
#include "engine/Readers/DateIndexedTypes.h"

#include <array>

namespace orinthe {

std::string MonthAbbreviation(int32_t month) {
    static constexpr std::array<const char*, 12> kMonths = {
        "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // The range check must precede the lookup: month 0 gives "0", while month 1 reads index 0,
    // "Jan".
    if (month < 1 || month > 12) return std::to_string(month);
    return kMonths[static_cast<size_t>(month - 1)];
}

std::string DateText(int32_t month, int32_t day, std::string_view caption) {
    std::string text = MonthAbbreviation(month) + " " + std::to_string(day);
    if (!caption.empty()) {
        text += ' ';
        text += caption;
    }
    return text;
}

std::string DateText(const TDateEntryRef& entry, std::string_view caption) {
    return DateText(entry.Month, entry.Day, caption);
}

}  // namespace orinthe
