// The toolbar definition document: every toolbar and command set of the program, read once
// into plain values. Element and attribute names are exact and lower-case; "item" carries its
// name as an attribute and every other value as a child element, while "toolbar", "size",
// "commandset" and "command" carry theirs as attributes. Names that the program asks for
// (toolbars, command sets, items, size kinds) compare without regard to letter case, and the
// first match in document order wins.
//
// The reader is linear in the document's size and never changes it. Safe from any thread: the
// values are plain and the functions keep no state.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Containers/GlobalTypes.h"

namespace orinthe {

// A document that cannot be used: not well-formed, without its document element, or with a
// required value missing or not a number; also a picture that cannot be loaded. The message
// names the file, the toolbar or the picture.
class EToolbarDefinitionError : public EInternalException {
  public:
    explicit EToolbarDefinitionError(const std::string& message) : EInternalException(message) {}
};

// The nine item kinds, in the order of their table (the layout takes the first row whose control
// class a control is, so the order matters).
enum class TItemKind {
    ikSpacer,
    ikBlank,
    ikImageButton,
    ikGrabHandle,
    ikScriptureCombo,
    ikVirtualCombo,
    ikComboBox,
    ikDatePicker,
    ikLabel,
};
inline constexpr int kItemKindCount = 9;

struct TItemKindRow {
    TItemKind Kind;
    const char* Name;
    int32_t LeftMargin;
    int32_t RightMargin;
};

const TItemKindRow& ItemKindRow(TItemKind kind);
// The kind of a kind name, compared without regard to letter case; none for an unknown name.
std::optional<TItemKind> FindItemKind(std::string_view name);
// Whether items of the kind take their width from a size entry.
bool KindTakesSize(TItemKind kind);

struct TXMLCommandType {
    std::string Name;
    std::string Image;  // picture name; empty: no picture
    std::string Hint;   // display text
};

struct TXMLCommandsetType {
    std::string Name;
    std::vector<TXMLCommandType> Commands;
};

struct TXMLSizeType {
    std::string Kind;
    // Read when the entry is used (the first of its kind in its toolbar); then both are there.
    int32_t Width = 0;
    int32_t Height = 0;
};

struct TXMLItemType {
    std::string Name;
    std::string Kind;
    std::string Image;
    std::string Caption;
    std::string Align;
    std::string Hint;
    bool TwoState = false;
    std::string DisabledImage;
    bool IsMenu = false;
    int32_t Width = 0;
    int32_t Height = 0;
};

struct TXMLToolbarType {
    std::string Name;
    std::string Wrappable;
    int32_t Height = 0;
    std::vector<TXMLSizeType> Sizes;
    std::vector<TXMLItemType> Contents;
    std::string Pattern;
    std::string Color;
};

struct TXMLResourcesType {
    std::vector<TXMLCommandsetType> CommandSets;
    std::vector<TXMLToolbarType> Toolbars;
};

// Reads a document from memory. Source names the document in messages. Raises
// EToolbarDefinitionError.
TXMLResourcesType ReadToolbarDefinitions(std::string_view text, const std::string& source);
// Reads the file. Raises EToolbarDefinitionError, also when the file cannot be read.
TXMLResourcesType LoadToolbarDefinitions(const std::string& fileName);

// First matches without regard to letter case; null when there is none.
const TXMLToolbarType* FindToolbarDef(const TXMLResourcesType& doc, std::string_view name);
const TXMLCommandsetType* FindCommandSetDef(const TXMLResourcesType& doc, std::string_view name);
const TXMLSizeType* FindSizeDef(const TXMLToolbarType& toolbar, std::string_view kind);

// The size an item gets from its definition; unset values keep the control's own size.
struct TItemSize {
    std::optional<int32_t> Width;
    std::optional<int32_t> Height;
};

// The size-resolution rule: the first size entry of the item's kind gives the width, and for
// image buttons also the height; an image button's own width and height override them when
// above 0. Spacers, grab handles and labels, and kinds without an entry, get nothing.
TItemSize ResolveItemSize(const TXMLToolbarType& toolbar, const TXMLItemType& item);

}  // namespace orinthe
