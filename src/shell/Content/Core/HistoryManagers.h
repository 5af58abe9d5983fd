// Navigation history: the back-and-forward list of places each content frame has shown. The
// lists live outside the frames, in one program-wide THistoryManager keyed by the frame (an
// opaque pointer the manager never follows); a frame adds its list when it is made and drops it
// when it goes. A place is a book and a section; a list holds at most kMaxHistoryItems of them.
//
// StepHistory is the content frame's back/forward step: it takes the next or previous entry and
// shows it with recording suppressed, so the step itself is not recorded again.
//
// Thread-safety: GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "foundation/Books/MorvaTypes.h"

namespace orinthe {

inline constexpr int32_t kMaxHistoryItems = 100;

struct THistoryItem {
    TBookID BookID;
    int32_t Section = 0;
    bool operator==(const THistoryItem&) const = default;
};

class THistoryList {
  public:
    explicit THistoryList(const void* Frame) : FFrame(Frame) {}

    const void* Frame() const { return FFrame; }
    const std::vector<THistoryItem>& Items() const { return FItems; }
    // The index of the current entry; -1 when the list is empty.
    int32_t Current() const { return FCurrent; }
    int32_t SuppressCount() const { return FSuppressCount; }

    // Records a place: nothing while suppressed or when it is the current place; otherwise the
    // place follows the current entry, the entries after it are dropped, and the oldest go while
    // there are more than kMaxHistoryItems.
    void Add(TBookID BookID, int32_t Section);
    // True when there is no earlier entry.
    bool AtStart() const { return FCurrent < 1; }
    // True when there is no later entry.
    bool AtEnd() const { return FCurrent >= static_cast<int32_t>(FItems.size()) - 1; }
    // Steps and returns the entry stepped to; nothing (and no change) at either end.
    std::optional<THistoryItem> Back();
    std::optional<THistoryItem> Forward();
    void BeginSuppress() { ++FSuppressCount; }
    // Never below 0.
    void EndSuppress() {
        if (FSuppressCount > 0) --FSuppressCount;
    }

  private:
    const void* FFrame;
    std::vector<THistoryItem> FItems;
    int32_t FCurrent = -1;
    int32_t FSuppressCount = 0;
};

// Holds a list's recording back for its lifetime.
class THistorySuppressor {
  public:
    explicit THistorySuppressor(THistoryList& List) : FList(List) { FList.BeginSuppress(); }
    ~THistorySuppressor() { FList.EndSuppress(); }
    THistorySuppressor(const THistorySuppressor&) = delete;
    THistorySuppressor& operator=(const THistorySuppressor&) = delete;

  private:
    THistoryList& FList;
};

class THistoryManager {
  public:
    // Creates the frame's list unless it has one.
    void AddFrame(const void* Frame);
    // The frame's list, or null.
    THistoryList* FindList(const void* Frame) const;
    // Drops the frame's list; a frame without one is ignored.
    void RemoveFrame(const void* Frame);
    size_t Count() const { return FLists.size(); }

  private:
    std::vector<std::unique_ptr<THistoryList>> FLists;
};

// What the main window's back and forward commands show for a frame: both off for an inactive
// frame or one without a list.
struct TNavigationState {
    bool CanGoBack = false;
    bool CanGoForward = false;
    bool operator==(const TNavigationState&) const = default;
};
TNavigationState NavigationState(const THistoryList* List, bool Active);

// Takes the next (Forward) or previous entry of the list and shows it through GoToLocation with
// recording suppressed; the suppression ends also when GoToLocation raises. False when there was
// no entry to step to.
using TGoToLocation = std::function<void(TBookID BookID, int32_t Section)>;
bool StepHistory(THistoryList& List, bool Forward, const TGoToLocation& GoToLocation);

// The program's manager, which the shell's start-up owns (TRegistered); null while none is
// registered.
THistoryManager* HistoryManager();

}  // namespace orinthe
