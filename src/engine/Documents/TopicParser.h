// Reads a topical book's outline, an HTML text of nested "ul" lists whose "li" items hold an
// anchor or plain text, into a tree of TTopicNode:
//   - "ul" makes the node made last the parent of the following items, "/ul" goes back up;
//   - an item of plain text is a node with that caption;
//   - an anchor in an item is a node whose Target is the anchor's first attribute value; when the
//     anchor holds the caption text (not an image followed by the caption) the node also gets
//     that value as its Link, and an item "See <a ...>Love</a>" is captioned "See Love";
//   - other tags inside an item hide their text; "head" and everything in it is skipped.
// Tag names and closing tags compare without regard to case. A damaged outline (a "<" without
// ">", an item or a head that is never closed) ends the parse: what was read stays in the tree.
//
// A pure function over the caller's tree; safe from any thread for distinct trees.
#pragma once

#include <string_view>

#include "engine/Documents/TopicNodes.h"

namespace orinthe {

// Sets Root's caption to "ROOT" and adds the outline under it. Root's existing children stay;
// a caller that reloads clears them first.
void ParseTopicOutline(std::string_view text, TTopicNode& root);

}  // namespace orinthe
