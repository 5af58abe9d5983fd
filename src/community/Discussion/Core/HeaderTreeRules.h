// The rules of the header tree of a group window, apart from the widgets: the order of
// conversations and replies, which rows are bold, the cell texts, the Subject column's width,
// where expanding a conversation scrolls to, and the keys that keep the expanded conversations
// across a reload. AuthorColors reads "dgcolors.ini" (section "Users": a screen name to a colour
// "#RRGGBB", a colour name such as "Maroon", or "0, 128, 0").
//
// Thread-safety: pure functions; a TAuthorColors is used by one thread.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "community/Discussion/Core/HeaderNodes.h"

namespace orinthe {

inline constexpr const char* AuthorColorsFileName = "dgcolors.ini";
inline constexpr int32_t SubjectColumn = 0;
inline constexpr int32_t FromColumn = 1;
inline constexpr int32_t DateColumn = 2;
inline constexpr int32_t HeaderColumnCount = 3;
inline constexpr int32_t MinimumSubjectWidth = 140;
inline constexpr int32_t SelectionDelayMs = 200;

// Whether a stands before b in the list. Replies stand in the order they were written (message
// number ascending) whichever the direction; conversations by their latest message (two-second
// steps), the most recent first when descending. Equal ones keep their order (false).
bool HeaderBefore(const THeaderNode& a, const THeaderNode& b, bool descending);

// A row is bold while its header is unread, or while it is collapsed with an unread reply below.
bool HeaderIsBold(const THeaderNode& header, bool expanded);

// Subject (0), author (1); the date column is formatted by the view.
std::string HeaderCellText(const THeaderNode& header, int32_t column);
// A time format of the locale (Qt's pattern letters) without its time zone: the "t" fields
// outside quotes and the blanks between them and the rest go. The header dates are the stored
// wall clock, which has no zone.
std::string TimeFormatWithoutZone(std::string_view format);

// The Subject column's new width, or current when the rest would leave it 140 or less.
int32_t SubjectColumnWidth(int32_t clientWidth, int32_t fromWidth, int32_t dateWidth,
                           int32_t scrollBarWidth, int32_t current);

// Where expanding a conversation scrolls to: the rows of its expanded subtree in order (the
// conversation first), each with its height and read flag, against the client height.
struct TExpandRow {
    int32_t Height = 0;
    bool Unread = false;
};
enum class TExpandScroll { esLastRow, esConversationTop, esFirstUnread };
struct TExpandTarget {
    TExpandScroll Kind = TExpandScroll::esLastRow;
    // The row to bring into view (the last row, the conversation (0) or the first unread one).
    size_t Row = 0;
};
TExpandTarget ExpandScrollTarget(const std::vector<TExpandRow>& rows, int32_t clientHeight);

// The tree-state key of a header: its conversation number, then the message numbers from the
// conversation's first message down to the header, joined by "\" ("12\1\5"). Post numbers do
// not serve: headers of old caches all carry post number 0.
std::string HeaderTreeKey(const THeaderNode& header);

// A colour as 0xRRGGBB.
using TAuthorColor = uint32_t;

// One value of "dgcolors.ini": "#RRGGBB" (another length after "#" gives black), a colour name
// without "cl" (unknown names give none), three decimal components (a missing one 0, one above
// 255 gives none). Values of one character or less give none.
std::optional<TAuthorColor> ParseAuthorColor(std::string_view value);

class TAuthorColors {
  public:
    // Replaces the list by the entries of the ini text; a name already present keeps its first
    // colour.
    void LoadFromText(std::string_view iniText);
    // Reads "dgcolors.ini" of the Data folder; a missing or unreadable file gives no colours.
    void Load();
    std::optional<TAuthorColor> Find(std::string_view screenName) const;
    size_t Count() const { return FColors.size(); }

  private:
    // Folded screen name to colour.
    std::map<std::string, TAuthorColor> FColors;
};

}  // namespace orinthe
