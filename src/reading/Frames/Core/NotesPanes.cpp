#include "reading/Frames/Core/NotesPanes.h"

namespace orinthe {

void TNotesPaneState::RetireEnded() {
    if (FRetiring > 0) --FRetiring;
}

int32_t TNotesPaneState::OpenPosition(bool setUp, int32_t position) {
    if (!setUp) return -1;
    return position > 0 ? position : 1;
}

}  // namespace orinthe
