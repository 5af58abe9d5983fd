// The click rule of caption trees (the library pane, a book's table of contents, topic
// outlines): which part of a row a point lies in, and what a press and release there do. A click
// counts only when press and release hit the same node with the left button, on its caption or
// its icon (or a wider area of the row); a folder then toggles, and the node is reported, folders
// included.
//
// Pure functions; safe from any thread.
#pragma once

#include <cstdint>

namespace orinthe {

// The parts of a tree row, left to right.
enum class TTreeHitPart : uint8_t {
    hpNowhere,  // no row at the point
    hpIndent,   // the indentation left of the row's expand button
    hpButton,   // the expand button of a node with children
    hpCheck,    // a check box before the label
    hpIcon,
    hpCaption,
    hpRight,  // the empty space right of the caption
};

// A row's horizontal layout in view co-ordinates.
struct TTreeRowGeometry {
    int32_t ItemLeft = 0;      // where the row's item starts, after the indentation
    int32_t LabelLeft = 0;     // where the icon (or the caption) starts; past a check box
    int32_t Indentation = 0;   // the width of one level; the button sits in the last one
    bool HasButton = false;    // the node shows an expand button
    int32_t IconWidth = 0;     // 0 without an icon
    int32_t CaptionWidth = 0;  // the caption's text width and its margin
};

TTreeHitPart TreeRowHitPart(const TTreeRowGeometry& row, int32_t x);

struct TTreeClickEffect {
    bool Toggle = false;  // expand or collapse the node
    bool Report = false;  // tell the owner about the node
};

// Where on a row a click counts.
enum class TTreeClickArea : uint8_t {
    caLabel,  // the caption and the icon
    caItem,   // everything right of the expand button: also a check box and the space right
    caRow,    // anywhere on the row: the indentation and the expand button too
};

// The effect of a release: SameNode when the release hits the node of the press.
TTreeClickEffect CaptionTreeClick(bool SameNode, bool LeftButton, TTreeHitPart Part,
                                  bool HasChildren, TTreeClickArea Area = TTreeClickArea::caLabel);

}  // namespace orinthe
