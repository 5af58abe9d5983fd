/*
 * Reads the toolbar definition XML into plain structs and answers lookups on them.
 * LoadToolbarDefinitions fetches the file and passes its text to ReadToolbarDefinitions, which
 * hands each toolbar element to ReadToolbar and reads command sets itself. Absent texts become
 * empty strings, while a bad number or Boolean raises an error that names its place and ends the
 * whole reading. The kind table ties the parts together: it decides which size entries must be
 * complete, how ResolveItemSize treats an item, and which margins the layout uses.
 */
#include "shell/Toolbars/Core/ToolbarDefinitions.h"

#include <pugixml.hpp>

#include "engine/Library/XmlValues.h"
#include "foundation/GlobalUtils.h"

namespace orinthe {

namespace {

// ItemKindRow uses the enum value as the index, so the rows must stand in the order of TItemKind.
// The two numbers are the left and right margins that ArrangeToolbarItems adds around an item.
constexpr TItemKindRow kKindRows[kItemKindCount] = {
    {TItemKind::ikSpacer, "spacer", 2, 2},
    {TItemKind::ikBlank, "blank", 0, 2},
    {TItemKind::ikImageButton, "ImageButton", 0, 0},
    {TItemKind::ikGrabHandle, "GrabHandle", 0, 2},
    {TItemKind::ikScriptureCombo, "ScriptureCombo", 0, 2},
    {TItemKind::ikVirtualCombo, "VirtualCombo", 0, 2},
    {TItemKind::ikComboBox, "ComboBox", 0, 2},
    {TItemKind::ikDatePicker, "DatePicker", 0, 2},
    {TItemKind::ikLabel, "Label", 0, 2},
};

std::string Quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

std::string ToolbarName(const TXMLToolbarType& toolbar) {
    return "toolbar " + Quoted(toolbar.Name);
}

// A required integer attribute of the element that What describes.
int32_t RequiredInt(const pugi::xml_node& node, const char* name, const std::string& what,
                    const std::string& source) {
    const pugi::xml_attribute attribute = node.attribute(name);
    int32_t value = 0;
    // A missing attribute is a null handle that tests false. It is checked first so that it gets
    // its own message instead of being reported as text that is not a number.
    if (!attribute)
        throw EToolbarDefinitionError(source + ": " + what + " has no " + Quoted(name) + ".");
    if (!xmlvalues::ParseInt32(attribute.value(), value))
        throw EToolbarDefinitionError(source + ": the " + Quoted(name) + " of " + what + " is " +
                                      Quoted(attribute.value()) + ", not a number.");
    return value;
}

// pugixml answers a missing child with a null node whose text is "", so an absent element and an
// empty one look the same to the callers.
std::string ChildText(const pugi::xml_node& node, const char* name) {
    return node.child(name).text().get();
}

// Integers and Booleans of an item: absent or empty give 0 and false.
int32_t ItemInt(const pugi::xml_node& node, const char* name, const std::string& what,
                const std::string& source) {
    const std::string text = ChildText(node, name);
    if (TrimXmlSpace(text).empty()) return 0;
    int32_t value = 0;
    if (!xmlvalues::ParseInt32(text, value))
        throw EToolbarDefinitionError(source + ": the " + Quoted(name) + " of " + what + " is " +
                                      Quoted(text) + ", not a number.");
    return value;
}

bool ItemBool(const pugi::xml_node& node, const char* name, const std::string& what,
              const std::string& source) {
    // The string needs a name of its own because text below is a view into it.
    const std::string value = ChildText(node, name);
    const std::string_view text = TrimXmlSpace(value);
    // Only the two words count, in any letter case. A value such as "1" or "yes" raises the error.
    if (text.empty() || SameTextNoCase(text, "false")) return false;
    if (SameTextNoCase(text, "true")) return true;
    throw EToolbarDefinitionError(source + ": the " + Quoted(name) + " of " + what + " is " +
                                  Quoted(text) + ", neither \"true\" nor \"false\".");
}

TXMLToolbarType ReadToolbar(const pugi::xml_node& node, const std::string& source) {
    TXMLToolbarType toolbar;
    toolbar.Name = node.attribute("name").value();
    toolbar.Wrappable = node.attribute("wrappable").value();
    toolbar.Pattern = node.attribute("pattern").value();
    toolbar.Color = node.attribute("color").value();
    // The name has to be read before this call, which puts it into the message. A toolbar without
    // a valid height makes the whole document unusable.
    toolbar.Height = RequiredInt(node, "height", ToolbarName(toolbar), source);
    // Runs parallel to toolbar.Sizes: the same index means the same entry. The nodes are kept
    // because the numbers are read only after the items show which entries are used.
    std::vector<pugi::xml_node> sizeNodes;
    // Without a "sizes" element the child is a null node and the loop runs zero times, so a
    // toolbar may leave it out. The same holds for "contents" below.
    for (pugi::xml_node size : node.child("sizes").children("size")) {
        TXMLSizeType entry;
        entry.Kind = size.attribute("kind").value();
        toolbar.Sizes.push_back(entry);
        sizeNodes.push_back(size);
    }
    for (pugi::xml_node item : node.child("contents").children("item")) {
        TXMLItemType def;
        def.Name = item.attribute("name").value();
        // Names the item and its toolbar for the messages of the readers below, so it has to
        // follow the reading of the name.
        const std::string what = "item " + Quoted(def.Name) + " of " + ToolbarName(toolbar);
        def.Kind = ChildText(item, "kind");
        def.Image = ChildText(item, "image");
        def.Caption = ChildText(item, "caption");
        def.Align = ChildText(item, "align");
        def.Hint = ChildText(item, "hint");
        def.TwoState = ItemBool(item, "twostate", what, source);
        def.DisabledImage = ChildText(item, "disabledimage");
        def.IsMenu = ItemBool(item, "ismenu", what, source);
        def.Width = ItemInt(item, "width", what, source);
        def.Height = ItemInt(item, "height", what, source);
        toolbar.Contents.push_back(std::move(def));
    }
    // Only the entries that items use must hold their numbers.
    std::vector<bool> checked(toolbar.Sizes.size(), false);
    for (const auto& item : toolbar.Contents) {
        const auto kind = FindItemKind(item.Kind);
        // An unknown kind is no error here: the item stays in the contents and no size is looked
        // up for it.
        if (!kind || !KindTakesSize(*kind)) continue;
        for (size_t i = 0; i < toolbar.Sizes.size(); ++i) {
            // The match must follow the same rule as FindSizeDef, first entry with letter case
            // ignored, so that the entry checked here is the one ResolveItemSize will use.
            if (!SameTextNoCase(toolbar.Sizes[i].Kind, item.Kind)) continue;
            // Several items of one kind share an entry, whose numbers are read once. Both are
            // required, although the height is used for image buttons alone.
            if (!checked[i]) {
                const std::string what = "the size entry " + Quoted(toolbar.Sizes[i].Kind) +
                                         " of " + ToolbarName(toolbar);
                toolbar.Sizes[i].Width = RequiredInt(sizeNodes[i], "width", what, source);
                toolbar.Sizes[i].Height = RequiredInt(sizeNodes[i], "height", what, source);
                checked[i] = true;
            }
            // Stops at the first match, so a later entry of the same kind keeps 0 for both numbers
            // and may lack them in the document.
            break;
        }
    }
    return toolbar;
}

}  // namespace

// The index is not checked, so a caller that starts from a raw number tests its range first, as
// ArrangeToolbarItems does.
const TItemKindRow& ItemKindRow(TItemKind kind) {
    return kKindRows[static_cast<int>(kind)];
}

std::optional<TItemKind> FindItemKind(std::string_view name) {
    for (const auto& row : kKindRows)
        if (SameTextNoCase(row.Name, name)) return row.Kind;
    return std::nullopt;
}

// ReadToolbar relies on this too: for a kind that gives true, a size entry in use must have a
// width and a height.
bool KindTakesSize(TItemKind kind) {
    return kind != TItemKind::ikSpacer && kind != TItemKind::ikGrabHandle &&
           kind != TItemKind::ikLabel;
}

TXMLResourcesType ReadToolbarDefinitions(std::string_view text, const std::string& source) {
    pugi::xml_document xml;
    // An empty string means success; anything else is the reason, which goes into the message.
    const std::string problem = xmlvalues::LoadXmlDocument(xml, text, "resources");
    if (!problem.empty())
        throw EToolbarDefinitionError("The toolbar definitions " + source +
                                      " cannot be read: " + problem + ".");
    // Everything below is copied into strings and numbers, so the result does not depend on the
    // XML tree, which is freed on return.
    TXMLResourcesType doc;
    const pugi::xml_node root = xml.document_element();
    for (pugi::xml_node node : root.children()) {
        // Comments and other nodes that are not elements are passed over here; elements with other
        // names are ignored by the tests below.
        if (node.type() != pugi::node_element) continue;
        const std::string_view name = node.name();
        if (name == "toolbar") {
            doc.Toolbars.push_back(ReadToolbar(node, source));
        } else if (name == "commandset") {
            TXMLCommandsetType set;
            set.Name = node.attribute("name").value();
            // The braces fill TXMLCommandType by position, so their order must follow its fields:
            // name, image, hint. An absent attribute gives an empty string.
            for (pugi::xml_node command : node.children("command"))
                set.Commands.push_back({command.attribute("name").value(),
                                        command.attribute("image").value(),
                                        command.attribute("hint").value()});
            doc.CommandSets.push_back(std::move(set));
        }
    }
    return doc;
}

TXMLResourcesType LoadToolbarDefinitions(const std::string& fileName) {
    std::string text;
    try {
        text = LoadFileString(fileName);
    } catch (const std::exception& e) {
        // A failed read is raised again as the type used for bad content, so callers have one
        // exception to catch for both.
        throw EToolbarDefinitionError("The toolbar definitions " + fileName +
                                      " cannot be read: " + e.what());
    }
    // Stays outside the try block; inside it, a parse error would be caught and wrapped in a
    // second message.
    return ReadToolbarDefinitions(text, fileName);
}

// The result points into doc, so it is valid only while doc lives and its toolbars are not
// changed. The two finders below return such pointers as well.
const TXMLToolbarType* FindToolbarDef(const TXMLResourcesType& doc, std::string_view name) {
    for (const auto& toolbar : doc.Toolbars)
        if (SameTextNoCase(toolbar.Name, name)) return &toolbar;
    return nullptr;
}

const TXMLCommandsetType* FindCommandSetDef(const TXMLResourcesType& doc, std::string_view name) {
    for (const auto& set : doc.CommandSets)
        if (SameTextNoCase(set.Name, name)) return &set;
    return nullptr;
}

const TXMLSizeType* FindSizeDef(const TXMLToolbarType& toolbar, std::string_view kind) {
    for (const auto& size : toolbar.Sizes)
        if (SameTextNoCase(size.Kind, kind)) return &size;
    return nullptr;
}

// Starts with both values unset and fills in what applies. With an entry of 24 by 22, an image
// button of width 40 and height 0 resolves to 40 by 22; a combo box takes only the width 24,
// whatever its own numbers say.
TItemSize ResolveItemSize(const TXMLToolbarType& toolbar, const TXMLItemType& item) {
    TItemSize size;
    const auto kind = FindItemKind(item.Kind);
    if (!kind || !KindTakesSize(*kind)) return size;
    if (const TXMLSizeType* entry = FindSizeDef(toolbar, item.Kind)) {
        size.Width = entry->Width;
        if (*kind == TItemKind::ikImageButton) size.Height = entry->Height;
    }
    if (*kind == TItemKind::ikImageButton) {
        // ItemInt gives 0 for an absent value, so 0 means "not set" and cannot be asked for as a
        // size. This step also runs without a size entry, in which case the item's own numbers are
        // the only source.
        if (item.Height > 0) size.Height = item.Height;
        if (item.Width > 0) size.Width = item.Width;
    }
    return size;
}

}  // namespace orinthe
