// libFuzzer target for the reading plan file "readingplan.xml": arbitrary bytes as the file of
// a desktop, read with the numeric dates of a month/day/year locale. A file that is no plan may
// only raise EPlanFileError; a plan read, its dates rewritten in ISO form, written and read
// again holds the same values and writes the same text.
// Run: fuzz_ReadingPlanFuzz -max_total_time=60
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "study/ReadingPlanner/Core/PlanDates.h"
#include "study/ReadingPlanner/Core/ReadingPlanXML.h"

namespace {

using namespace orinthe;
using fuzz::Check;

constexpr std::string_view kLocaleDates = "%m/%d/%y";

bool SamePlan(const TXMLPlanType& a, const TXMLPlanType& b) {
    if (a.PlanType() != b.PlanType() || a.StartDate() != b.StartDate() ||
        a.EndDate() != b.EndDate())
        return false;
    const auto daysA = a.ReadingDays().Items();
    const auto daysB = b.ReadingDays().Items();
    if (daysA.size() != daysB.size()) return false;
    for (size_t i = 0; i < daysA.size(); ++i)
        if (daysA[i].DayValue() != daysB[i].DayValue()) return false;
    const auto readingsA = a.Readings().Items();
    const auto readingsB = b.Readings().Items();
    if (readingsA.size() != readingsB.size()) return false;
    for (size_t i = 0; i < readingsA.size(); ++i) {
        const auto& ra = readingsA[i];
        const auto& rb = readingsB[i];
        if (ra.Date() != rb.Date() || ra.Completed() != rb.Completed()) return false;
        const auto locsA = ra.Items();
        const auto locsB = rb.Items();
        if (locsA.size() != locsB.size()) return false;
        for (size_t j = 0; j < locsA.size(); ++j)
            if (locsA[j].Book() != locsB[j].Book() || locsA[j].Chapter() != locsB[j].Chapter() ||
                std::string_view(locsA[j].Node().attribute("StartVerse").value()) !=
                    locsB[j].Node().attribute("StartVerse").value())
                return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    TXMLPlanType plan = NewPlanDocument();
    try {
        plan = LoadPlanFromBytes(input, "fuzz.xml", kLocaleDates);
    } catch (const EPlanFileError&) {
        return 0;
    }
    // Older files hold locale dates; the program writes ISO dates back.
    if (!plan.Node().attribute("StartDate").empty()) plan.SetStartDate(plan.StartDate());
    if (!plan.Node().attribute("EndDate").empty()) plan.SetEndDate(plan.EndDate());
    for (TXMLReadingType reading : plan.Readings().Items())
        if (!reading.Node().attribute("Date").empty()) reading.SetDate(reading.Date());
    const std::string text = plan.XML();
    const TXMLPlanType again = LoadPlanFromBytes(text, "again.xml", kLocaleDates);
    Check(SamePlan(plan, again));
    Check(again.XML() == text);
    return 0;
}
