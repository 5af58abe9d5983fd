// The shell's discussion group views over group windows made without the community layer, for
// the tests of those windows: the slots are filled for the object's life.
#pragma once

#include "community/Discussion/GroupWindows.h"
#include "shell/Content/ContentMakers.h"

namespace orinthe::test {

class TGroupViewSlots {
  public:
    explicit TGroupViewSlots(TGroupWindows* windows) {
        ContentMakers().DiscussionGroup.Provide(
            [windows](const std::string& path) { return MakeGroupView(windows, path); });
        ContentMakers().SavedDiscussionGroup.Provide(
            [windows](int32_t groupID) { return MakeSavedGroupView(windows, groupID); });
    }
    ~TGroupViewSlots() {
        ContentMakers().DiscussionGroup.Provide(nullptr);
        ContentMakers().SavedDiscussionGroup.Provide(nullptr);
    }
    TGroupViewSlots(const TGroupViewSlots&) = delete;
    TGroupViewSlots& operator=(const TGroupViewSlots&) = delete;
};

}  // namespace orinthe::test
