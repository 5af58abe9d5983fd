// The offer history "offerhistory.xml" of the Products folder: what the user did with each special
// offer each day it was shown, so that an offer is held back for a while after a showing and for
// good after "No Thanks". Dates are written month/day/two-digit year ("3/7/08") whatever the
// user's settings and read with the catalogue's century window.
//
// The constructor loads the file (a missing file gives an empty history); a file that is no such
// history raises EInternalException and the object is not made, so a damaged file is never
// written over. Save writes through a temporary file and a rename, only when something changed.
//
// Thread-safety: none; one history per call on one thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include <pugixml.hpp>

#include "foundation/GlobalUtils.h"

namespace orinthe {

inline constexpr const char* OfferHistoryFileName = "offerhistory.xml";

enum class TOfferAction { oaNothing, oaClicked, oaRemoved };

// "oaNothing", "oaClicked", "oaRemoved".
const char* OfferActionName(TOfferAction action);

class TOfferHistory {
  public:
    // Loads fileName when it exists. now is the present local moment (the program's clock when
    // left out); showings are dated by its day.
    explicit TOfferHistory(std::string fileName);
    TOfferHistory(std::string fileName, TLocalTime now);
    TOfferHistory(const TOfferHistory&) = delete;
    TOfferHistory& operator=(const TOfferHistory&) = delete;
    // Saves when changed; a failing save is lost here, so callers that care call Save first.
    ~TOfferHistory();

    // The `offer` with that id; empty when none.
    pugi::xml_node FindOfferEntry(int32_t id) const;
    // The `offer` with that id, appended when none.
    pugi::xml_node GetOfferEntry(int32_t id);
    // Appends a `display` of today with the action.
    void RecordShowing(int32_t id, TOfferAction action);
    // Some showing of the offer was answered "No Thanks".
    bool WasRemoved(int32_t id) const;
    // Some showing (its day at midnight) lies fewer than days whole days from now, either way.
    bool ShownWithin(int32_t id, int32_t days) const;

    bool Changed() const { return FChanged; }
    // Writes the file when changed; raises platform::EFileError on failure.
    void Save();

  private:
    void Load();

    std::string FFileName;
    TLocalTime FNow;
    pugi::xml_document FDocument;
    bool FChanged = false;
};

}  // namespace orinthe
