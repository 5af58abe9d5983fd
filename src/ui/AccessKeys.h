// Access keys for every button, labelled field and menu item, as desktop users expect: a caption
// that has no "&" of its own gets one before a letter that no other control shown with it in its
// window (or item of its menu) uses yet, the first letter of a word first; the caption's words
// stay as they are, and a key a caption carries of its own is never moved. Only what is shown
// together counts: a wizard's other pages and a tab widget's other pages do not. A window is
// given its keys when it shows and again when Alt is pressed in it (a caption changed by its
// window since then, or a page brought into sight, gets them again); a menu each time it shows.
// A caption taken from data must double its own "&" before it is set.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QChar>
#include <QSet>
#include <QString>

class QMenu;
class QWidget;

namespace orinthe {

// The access key of a caption (the character after the first single "&", lower case); null when
// it has none. Only the part before a tab counts (a menu item shows its shortcut after it).
QChar AccessKeyOf(const QString& caption);

// The caption with an access key that `used` does not hold, which is then added to `used`. A
// caption with a key of its own only adds that key; one without a free letter or digit stays.
QString WithAccessKey(const QString& caption, QSet<QChar>& used);

// Gives every shown captioned button and label with a buddy of the window (its own, not those of
// windows it owns) a key, unique with those of its other shown controls, group boxes, tabs and
// menu bar. A key given here before is given again (it may move where a control that came into
// sight has it as its own).
void AssignAccessKeys(QWidget& window);
// Gives every visible item of the menu a key unique within the menu.
void AssignAccessKeys(QMenu& menu);

// From now on (until switched off) every window and menu shown gets its keys.
void InstallAccessKeys(bool on);

}  // namespace orinthe
