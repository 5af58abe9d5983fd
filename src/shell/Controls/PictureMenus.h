// Pop-up menus whose items show a picture at its own size beside a one-line caption, drawn by the
// program rather than the style: each item is the picture's height plus 8 pixels high and its
// caption's width plus the picture's width plus a margin wide, filled with the highlight colour
// while selected and the window colour otherwise. Used by the tours of a book.
//
// Thread-safety: GUI thread only.
#pragma once

class QMenu;

namespace orinthe {

// Where the picture and the caption of an item go, from the item's top-left corner.
struct TPictureMenuLayout {
    int PictureLeft = 2;
    int PictureTop = 4;
    int CaptionGap = 6;   // from the picture's right edge
    int ExtraWidth = 12;  // beyond caption and picture
};

// Gives the menu the drawing above (the menu owns the style it gets).
void MakePictureMenu(QMenu& menu, const TPictureMenuLayout& layout = {});

}  // namespace orinthe
