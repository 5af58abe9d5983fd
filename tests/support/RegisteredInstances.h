// An instance a test holds for the accessor of its module (HistoryManager(), ToolbarManager(),
// ...): made and registered as the holder is made, freed as it goes. Declared before the members
// that find it, it is there when they are made and outlives them.
//
// Thread-safety: as TRegistered.
#pragma once

#include <utility>

#include "foundation/Containers/Registrations.h"

namespace orinthe::test {

template <class T>
class TRegisteredInstance : public TRegistered<T> {
  public:
    template <class... A>
    explicit TRegisteredInstance(A&&... args) {
        this->Emplace(std::forward<A>(args)...);
    }
};

}  // namespace orinthe::test
