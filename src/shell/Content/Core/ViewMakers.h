// How the shell opens views it does not make itself: it calls the layer that makes them (reading
// views, study tools, maintenance, community), given at start-up. Without that layer the call
// logs "<name> (not available)" and yields the empty result, so the program runs at every stage
// of its making.
//
// Thread-safety: called on the GUI thread.
#pragma once

#include <string>
#include <utility>

namespace orinthe {

// Writes the line of a call to a layer that is not there to the application log.
void LogViewMakerMissing(const std::string& name);

// Make(*layer), or without the layer the line of Name and the empty result.
template <class Layer, class Make>
auto CallViewMaker(Layer* layer, const std::string& name, Make&& make) -> decltype(make(*layer)) {
    using R = decltype(make(*layer));
    if (!layer) {
        LogViewMakerMissing(name);
        return R();
    }
    return std::forward<Make>(make)(*layer);
}

}  // namespace orinthe
