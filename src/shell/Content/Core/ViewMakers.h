// Slots through which the shell opens views it does not make itself: the layers below the shell
// (reading views, study tools, maintenance, community) fill a slot when they are built, and the
// main window calls the slot. A slot nobody filled logs "<name> (not available)" and yields the
// empty result, so the program runs at every stage of its making.
//
// Thread-safety: slots are filled at start-up and called on the GUI thread.
#pragma once

#include <functional>
#include <string>
#include <utility>

namespace orinthe {

// Writes the line of a call to an empty slot to the application log.
void LogViewMakerMissing(const std::string& name);

template <class Signature>
class TViewMaker;

template <class R, class... Args>
class TViewMaker<R(Args...)> {
  public:
    using TMake = std::function<R(Args...)>;

    explicit TViewMaker(std::string name) : FName(std::move(name)) {}

    const std::string& Name() const { return FName; }
    bool Available() const { return static_cast<bool>(FMake); }
    // An empty function empties the slot.
    void Provide(TMake make) { FMake = std::move(make); }

    R operator()(Args... args) const {
        if (!FMake) {
            LogViewMakerMissing(FName);
            return R();
        }
        return FMake(std::forward<Args>(args)...);
    }

  private:
    std::string FName;
    TMake FMake;
};

}  // namespace orinthe
