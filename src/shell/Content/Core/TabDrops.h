// Where a dragged tab may land. A tab drag moves the live frame out of its container: dropped on
// another frame window it becomes that window's current tab; dropped on the bare work area it
// gets a window of its own. The drop targets ask this rule while a drag passes over them and
// again on the drop, so that what the cursor promised is what the drop does.
//
// Thread-safety: a pure function; any thread.
#pragma once

namespace orinthe {

enum class TTabDropAction { tdRefuse, tdMoveHere, tdNewWindow };

struct TTabDropQuery {
    // A tab drag of this program runs and its frame is still in its source container.
    bool Live = false;
    // Over a frame window; false over the bare work area.
    bool OverWindow = false;
    // That window's container is the source (the frame is there already).
    bool SameContainer = false;
    // That window has started to close.
    bool TargetClosing = false;
    // Frames of the source container, the dragged one included.
    int SourceFrames = 0;
};

// A drop on the source's own window changes nothing; a window's only frame gets no new window
// (the source would close and an equal window open).
TTabDropAction DecideTabDrop(const TTabDropQuery& query);

}  // namespace orinthe
