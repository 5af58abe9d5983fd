/*
 * Each frame's places are one vector and a cursor into it: Add cuts and appends at the cursor,
 * while Back and Forward only move it. StepHistory moves the cursor under suppression, because
 * recording the shown place could cut off the forward entries. The manager finds a list by a
 * linear scan on the frame pointer.
 */
#include "shell/Content/Core/HistoryManagers.h"

#include <algorithm>

#include "foundation/Containers/Registrations.h"

namespace orinthe {

void THistoryList::Add(TBookID BookID, int32_t Section) {
    if (FSuppressCount > 0) return;
    const THistoryItem item{BookID, Section};
    if (FCurrent >= 0 && FItems[static_cast<size_t>(FCurrent)] == item) return;
    // With A, B, C and the cursor at 0, this keeps A, so adding D gives A, D. On an empty list the
    // cursor is -1 and the size stays 0.
    FItems.resize(static_cast<size_t>(FCurrent + 1));
    FItems.push_back(item);
    if (FItems.size() > static_cast<size_t>(kMaxHistoryItems))
        FItems.erase(FItems.begin(), FItems.end() - kMaxHistoryItems);
    FCurrent = static_cast<int32_t>(FItems.size()) - 1;
}

std::optional<THistoryItem> THistoryList::Back() {
    if (AtStart()) return std::nullopt;
    --FCurrent;
    return FItems[static_cast<size_t>(FCurrent)];
}

std::optional<THistoryItem> THistoryList::Forward() {
    if (AtEnd()) return std::nullopt;
    ++FCurrent;
    return FItems[static_cast<size_t>(FCurrent)];
}

void THistoryManager::AddFrame(const void* Frame) {
    if (!FindList(Frame)) FLists.push_back(std::make_unique<THistoryList>(Frame));
}

THistoryList* THistoryManager::FindList(const void* Frame) const {
    for (const auto& list : FLists)
        if (list->Frame() == Frame) return list.get();
    return nullptr;
}

void THistoryManager::RemoveFrame(const void* Frame) {
    auto it = std::find_if(FLists.begin(), FLists.end(),
                           [Frame](const auto& list) { return list->Frame() == Frame; });
    if (it != FLists.end()) FLists.erase(it);
}

TNavigationState NavigationState(const THistoryList* List, bool Active) {
    if (!List || !Active) return {};
    return {!List->AtStart(), !List->AtEnd()};
}

bool StepHistory(THistoryList& List, bool Forward, const TGoToLocation& GoToLocation) {
    // The cursor has moved before the callback runs and stays moved if that raises. The list must
    // outlive the call, as the suppressor touches it again at the end.
    std::optional<THistoryItem> item = Forward ? List.Forward() : List.Back();
    if (!item) return false;
    THistorySuppressor suppress(List);
    if (GoToLocation) GoToLocation(item->BookID, item->Section);
    return true;
}

THistoryManager* HistoryManager() {
    return TRegistered<THistoryManager>::Current();
}

}  // namespace orinthe
