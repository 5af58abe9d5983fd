/*
 * Keeps the offer history as an XML document in memory and works on its nodes directly. Loading
 * checks every offer number, date and action, so the later lookups can rely on readable entries.
 * Lookups walk the nodes, additions append to them and set FChanged, and saving writes the
 * document back only when that flag is set. One local moment, fixed at construction, serves for
 * dating new showings and for measuring the age of old ones.
 */
#include "maintenance/Shop/Core/OfferHistoryModel.h"

#include <cctype>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string_view>
#include <utility>

#include "foundation/Containers/GlobalTypes.h"
#include "foundation/GlobalUtils.h"
#include "maintenance/Shop/Core/ProductCatalogModel.h"
#include "platform/Clock.h"
#include "platform/Files.h"

namespace orinthe {

using namespace std::chrono;

namespace {

constexpr const char* RootName = "offerhistory";

// The year handed to TryReadUSDate to settle the century of two-digit years. Load and ShownWithin
// both take it from FNow, so they read a date alike.
int32_t ReferenceYear(TLocalTime now) {
    return static_cast<int32_t>(year_month_day(floor<days>(now)).year());
}

// The names must match exactly, case included; on false the action is left unset.
bool ReadAction(std::string_view text, TOfferAction& action) {
    for (TOfferAction a :
         {TOfferAction::oaNothing, TOfferAction::oaClicked, TOfferAction::oaRemoved})
        if (text == OfferActionName(a)) return (action = a), true;
    return false;
}

// White space may come before the number, nothing after it.
bool ReadId(const pugi::xml_node& offer, int32_t& id) {
    std::string_view text = offer.attribute("id").value();
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    const std::optional<int32_t> number = ParseDecimalInteger(text);
    if (number) id = *number;
    return number.has_value();
}

}  // namespace

const char* OfferActionName(TOfferAction action) {
    switch (action) {
        case TOfferAction::oaClicked:
            return "oaClicked";
        case TOfferAction::oaRemoved:
            return "oaRemoved";
        default:
            return "oaNothing";
    }
}

TOfferHistory::TOfferHistory(std::string fileName)
    : TOfferHistory(std::move(fileName), UTCToLocalTime(platform::Clock().Now())) {}

TOfferHistory::TOfferHistory(std::string fileName, TLocalTime now)
    : FFileName(std::move(fileName)), FNow(now) {
    Load();
}

TOfferHistory::~TOfferHistory() {
    try {
        Save();
    } catch (const std::exception&) {
    }
}

// An exception from here leaves the object unmade, so the destructor, and with it Save, does not
// run.
void TOfferHistory::Load() {
    if (!platform::FileExists(FFileName)) {
        auto declaration = FDocument.append_child(pugi::node_declaration);
        declaration.append_attribute("version") = "1.0";
        // The root must exist even in an empty history, because GetOfferEntry appends to it.
        // FChanged stays false, so a history nobody adds to creates no file.
        FDocument.append_child(RootName);
        return;
    }
    const std::string text = platform::ReadWholeFile(FFileName);
    auto damaged = [&](const std::string& why) {
        return EInternalException("The offer history " + FFileName + " is damaged: " + why);
    };
    // pugixml drops the XML declaration by default; the extra flag keeps it in the document for
    // saving. The buffer is copied, so text may go afterwards.
    const pugi::xml_parse_result result = FDocument.load_buffer(
        text.data(), text.size(), pugi::parse_default | pugi::parse_declaration);
    if (!result)
        throw damaged(std::string(result.description()) + " at offset " +
                      std::to_string(result.offset));
    const pugi::xml_node root = FDocument.document_element();
    if (std::string_view(root.name()) != RootName) throw damaged("the root is not offerhistory");
    const int32_t referenceYear = ReferenceYear(FNow);
    for (const pugi::xml_node offer : root.children("offer")) {
        int32_t id = 0;
        if (!ReadId(offer, id)) throw damaged("an offer without a number");
        for (const pugi::xml_node display : offer.children("display")) {
            sys_days date;
            TOfferAction action;
            if (!TryReadUSDate(display.attribute("date").value(), referenceYear, date))
                throw damaged(std::string("unreadable date \"") +
                              display.attribute("date").value() + "\"");
            if (!ReadAction(display.attribute("action").value(), action))
                throw damaged(std::string("unknown action \"") +
                              display.attribute("action").value() + "\"");
        }
    }
}

// With repeated ids the first offer wins. Without a match the null node comes back, whose children
// are an empty range, so WasRemoved and ShownWithin need no test for it.
pugi::xml_node TOfferHistory::FindOfferEntry(int32_t id) const {
    for (const pugi::xml_node offer : FDocument.document_element().children("offer")) {
        int32_t found = 0;
        if (ReadId(offer, found) && found == id) return offer;
    }
    return {};
}

// The flag is set only when an offer is appended; a caller that edits the returned node itself
// does not mark the history as changed.
pugi::xml_node TOfferHistory::GetOfferEntry(int32_t id) {
    pugi::xml_node offer = FindOfferEntry(id);
    if (offer) return offer;
    offer = FDocument.document_element().append_child("offer");
    offer.append_attribute("id") = std::to_string(id).c_str();
    FChanged = true;
    return offer;
}

// Each call adds its own display, also for a second showing on the same day.
void TOfferHistory::RecordShowing(int32_t id, TOfferAction action) {
    pugi::xml_node display = GetOfferEntry(id).append_child("display");
    // FNow is already local time. Its day count is taken over without a zone conversion, so the
    // date is the user's calendar day.
    const sys_days today(floor<days>(FNow).time_since_epoch());
    display.append_attribute("date") = USDateText(today, false).c_str();
    display.append_attribute("action") = OfferActionName(action);
    FChanged = true;
}

bool TOfferHistory::WasRemoved(int32_t id) const {
    for (const pugi::xml_node display : FindOfferEntry(id).children("display"))
        if (std::string_view(display.attribute("action").value()) == "oaRemoved") return true;
    return false;
}

bool TOfferHistory::ShownWithin(int32_t id, int32_t days) const {
    const int32_t referenceYear = ReferenceYear(FNow);
    for (const pugi::xml_node display : FindOfferEntry(id).children("display")) {
        sys_days date;
        if (!TryReadUSDate(display.attribute("date").value(), referenceYear, date)) continue;
        const TLocalTime midnight(date.time_since_epoch());
        // The distance is taken without sign, so a date in the future, as after the clock was set
        // back, also holds the offer back.
        const auto span = FNow > midnight ? FNow - midnight : midnight - FNow;
        // With now at 15:00 on 3/10, a showing of 3/7 lies 3 days and 15 hours back, which floors
        // to 3: within 4 days, but not within 3.
        if (floor<std::chrono::days>(span).count() < days) return true;
    }
    return false;
}

void TOfferHistory::Save() {
    if (!FChanged) return;
    std::ostringstream out;
    FDocument.save(out, "  ");
    std::error_code ignored;
    // An error is ignored here, for instance for a file name without a folder; the write below
    // then decides.
    std::filesystem::create_directories(std::filesystem::path(FFileName).parent_path(), ignored);
    platform::WriteFileAtomic(FFileName, out.str());
    // Cleared only after the write has succeeded, so a failed save is tried again by the next Save
    // or by the destructor.
    FChanged = false;
}

}  // namespace orinthe
