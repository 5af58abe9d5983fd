#include "foundation/Containers/Events.h"

#include "foundation/Containers/GlobalTypes.h"

namespace orinthe::events_detail {

TEventCore::~TEventCore() {
    // The event may die inside one of its own handlers: the rest of that firing stops here.
    for (const auto& handler : FHandlers) handler->Removed = true;
}

void TEventCore::Add(std::shared_ptr<THandler> handler) {
    if (IndexOf(*handler) >= 0) return;
    FHandlers.push_back(std::move(handler));
}

void TEventCore::Remove(const THandler& key) {
    const int32_t index = IndexOf(key);
    if (index < 0) return;
    FHandlers[index]->Removed = true;
    FHandlers.erase(FHandlers.begin() + index);
}

int32_t TEventCore::IndexOf(const THandler& key) const {
    for (std::size_t i = 0; i < FHandlers.size(); ++i) {
        if (FHandlers[i]->Same(key)) return static_cast<int32_t>(i);
    }
    return -1;
}

void TEventCore::Fire(void* sender) const {
    // A copy: handlers may add or remove handlers, or destroy the event, while it fires.
    const std::vector<std::shared_ptr<THandler>> handlers = FHandlers;
    for (const auto& handler : handlers) {
        if (!handler->Removed) handler->Call(sender);
    }
}

void NoObject() {
    throw EInternalException("Events: a handler needs an object");
}

}  // namespace orinthe::events_detail
