// The shell's discussion group views over group windows made without the community layer, for
// the tests of those windows: a community stand-in makes them for the object's life.
#pragma once

#include "community/Discussion/GroupWindows.h"
#include "support/LayerFakes.h"

namespace orinthe::test {

class TGroupViewSlots : TNoCommunity {
  public:
    TGroupViewSlots(TMainForm& form, TGroupWindows* windows)
        : FWindows(windows), FViews(form, nullptr, nullptr, nullptr, this) {}
    TContentFrame* MakeDiscussionGroupView(const std::string& path) override {
        return MakeGroupView(FWindows, path);
    }
    TContentFrame* MakeSavedDiscussionGroupView(int32_t groupID) override {
        return MakeSavedGroupView(FWindows, groupID);
    }

  private:
    TGroupWindows* FWindows;
    TLayerViews FViews;
};

}  // namespace orinthe::test
