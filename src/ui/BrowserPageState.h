// What a browser page reports about itself: the records the bridge script pushes (scroll
// position and unit anchors, selection, form fields, editing command states, link hover, clicks,
// context-menu requests) and their decoding from the bridge's JSON. A view keeps the last of each
// so that callers read them at once instead of asking the page. Value types; GUI thread only.
#pragma once

#include <qnamespace.h>
#include <QJsonObject>
#include <QPoint>
#include <QRect>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ui/BrowserForms.h"

namespace orinthe {

// Why a scroll record was sent.
enum class TScrollReason {
    srLoad,     // the page has just loaded
    srUser,     // the page scrolled by itself or by the user
    srProgram,  // one of the view's own scroll calls; Sequence tells which
    srResize,   // the view changed size
};

// The scroll position and the unit anchors ("fssm" elements) at the top and in the middle of the
// view, in CSS pixels. Anchor ids are empty when the page has none.
struct TScrollState {
    TScrollReason Reason = TScrollReason::srLoad;
    uint64_t Sequence = 0;  // the number of the view's own scroll call, 0 for every other reason
    std::string TopAnchor;
    int32_t TopAnchorIndex = -1;
    std::string MiddleAnchor;
    int32_t MiddleAnchorIndex = -1;
    int32_t AnchorCount = 0;
    int32_t ScrollX = 0;
    int32_t ScrollY = 0;
    int32_t ClientWidth = 0;
    int32_t ClientHeight = 0;
    int32_t ScrollHeight = 0;
    bool Found = true;  // for scroll calls: the element named was found

    bool ByUser() const { return Reason == TScrollReason::srUser; }
};

// One end of a selection placed against the unit anchors: the nearest anchor at or before the
// point (empty id and index -1 when the point lies before every anchor), the number of non-blank
// characters from the anchor to the point, and that text itself (for counting rules of callers).
struct TSelectionPoint {
    std::string AnchorId;
    int32_t AnchorIndex = -1;
    int32_t Offset = 0;
    std::string TextFromAnchor;
};

struct TSelectionState {
    bool Collapsed = true;
    std::string Text;
    std::string Html;
    std::string ParentClass;  // class of the innermost element holding the whole selection
    TSelectionPoint Start;
    TSelectionPoint End;
};

struct TCommandState {
    bool Enabled = false;
    bool State = false;  // pressed (bold on, list active, ...)
    std::string Value;   // formatBlock and other value commands
};

using TCommandStates = std::map<std::string, TCommandState>;

// The link under the mouse. ScreenRect is the client rectangle of the link that holds the mouse
// (the first one when none does), on the screen.
struct TLinkHover {
    bool Over = false;
    std::string Href;  // the attribute as written
    std::string Url;   // resolved against the page
    std::string Name;
    std::string Title;
    std::string Text;
    QRect ClientRect;  // CSS pixels of the page
    QPoint ClientPos;
    QRect ScreenRect;
    QPoint ScreenPos;
};

// The element at a point of the page.
struct TPointTarget {
    std::string Tag;  // upper case
    std::string Id;
    std::string ClassName;
    std::string ParentClass;
    std::string Alt;
    std::string ImageSrc;  // when the element is an IMG
    std::string LinkHref;  // the nearest A ancestor's href attribute
    bool Editable = false;
    TSelectionPoint Point;  // the point against the unit anchors
};

// A click in the page that did not hit a link.
struct TPageClick {
    int32_t Button = 0;  // 0 left, 1 middle
    Qt::KeyboardModifiers Modifiers;
    QPoint ClientPos;
    QPoint ScreenPos;
    TPointTarget Target;
};

// A word of the page and the class and "value" attribute of its element.
struct TPageWord {
    std::string Text;
    std::string ParentClass;
    std::string ParentValue;
};

// A right click: the page gathered what lies under the point and kept its own menu closed.
struct TContextMenuRequest {
    Qt::KeyboardModifiers Modifiers;
    QPoint ClientPos;
    QPoint ScreenPos;
    std::string SelectionText;
    std::string SelectionHtml;
    std::string Word;  // the word at the point
    std::string WordParentClass;
    std::string WordParentValue;  // the "value" attribute of the word's element
    std::string SelectionParentClass;
    std::string SelectionParentValue;
    // The words right before and right after the start of the selection (its first character
    // that is not blank) or, without a selection, of the word at the point.
    TPageWord WordBefore;
    TPageWord WordAfter;
    TPointTarget Target;
};

// A misspelt word the user right-clicked and what the spelling check suggests for it.
struct TSpellingSuggestion {
    std::string Word;
    std::vector<std::string> Suggestions;
};

enum class TLinkKind {
    lkLink,    // a link to another page or resource
    lkAnchor,  // a "#name" link inside the page
    lkForm,    // a form submission
};

// A link the user followed, for the view to answer.
struct TLinkRequest {
    TLinkKind Kind = TLinkKind::lkLink;
    std::string Href;    // the attribute as written
    std::string Url;     // resolved against the page
    std::string Anchor;  // for lkAnchor: the name after "#", decoded
    std::string Target;  // the link's target attribute
    std::string ElementId;  // the link element's id
    // What the view's bridge modules report about the link, by name.
    std::map<std::string, std::string> Context;
    int32_t Button = 0;
    Qt::KeyboardModifiers Modifiers;
    bool FromPage = true;  // reported by the page; false when the engine asked about a navigation
    // The link lies in a marker the view put into the page (InsertMarkers), not in the page's own
    // text.
    bool Marker = false;
    // How a form of a program page is sent (the view sends those itself): "GET", with the fields
    // in the query of Url, or "POST" with this body.
    std::string Method = "GET";
    std::string ContentType;
    std::string Body;
};

enum class TLinkAction {
    laRefuse,   // nothing happens
    laFollow,   // the view loads the link (or scrolls to the anchor) itself
    laHandled,  // the caller took it (opened elsewhere)
};

// Where InsertMarkers puts a marker relative to its unit anchor.
enum class TMarkerPlace {
    mpAfterAnchor,  // right after the anchor element
    mpAfterClass,   // right after the next element of ClassName that follows the anchor
    mpIntoContent,  // at the start of the first element after the anchor with text of its own
                    // (or a second BR in a row); none when another anchor or bare text comes first
};

// An element the view builds in the page from its parts: the text and the attribute values go in
// as they stand, never parsed as markup, so book and user text put there cannot run. Tags that run
// or load code (SCRIPT, IFRAME, OBJECT, ...), event handler attributes and script addresses in
// link attributes are refused.
struct TPageElement {
    std::string Tag;
    std::vector<std::pair<std::string, std::string>> Attributes;  // name, value
    std::string Text;
};

// A marker element (a picture, a link) to put into the page at a unit anchor: raw markup (Html,
// for content pages only) or, when Html is empty, the element built from Element.
struct TPageMarker {
    std::string AnchorId;
    std::string Html;
    TMarkerPlace Place = TMarkerPlace::mpAfterAnchor;
    std::string ClassName;
    TPageElement Element = {};
};

// Decoding of the bridge's records. Missing members read as empty or zero.
TScrollState ScrollStateFromJson(const QJsonObject& o);
TSelectionPoint SelectionPointFromJson(const QJsonObject& o);
TSelectionState SelectionStateFromJson(const QJsonObject& o);
std::vector<TFormState> FormStatesFromJson(const QJsonObject& o);
TCommandStates CommandStatesFromJson(const QJsonObject& o);
TPointTarget PointTargetFromJson(const QJsonObject& o);
TPageWord PageWordFromJson(const QJsonObject& o);
Qt::KeyboardModifiers ModifiersFromJson(const QJsonObject& o);
QJsonObject FormFieldUpdateToJson(const TFormFieldUpdate& update);
// A form of a program page as the bridge reports it (action, method, enctype, target, entries),
// made into the request that sends it as a browser would.
TLinkRequest FormRequestFromJson(const QJsonObject& o);
QJsonObject PageElementToJson(const TPageElement& element);
QJsonObject PageMarkerToJson(const TPageMarker& marker);

}  // namespace orinthe
