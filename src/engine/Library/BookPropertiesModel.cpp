/*
 * Reads, edits and writes a book properties document through handles that share one parsed tree,
 * and turns such a document into a library book. Every handle carries the document, both to keep
 * the tree alive and to name its source in errors. Typed getters convert the text at the time of
 * the call, so a bad value raises when it is read and not when the file is loaded. The collections
 * share one set of index-based operations and differ in the item type they wrap.
 */
#include "engine/Library/BookPropertiesModel.h"

#include <sstream>

#include "engine/Library/XmlValues.h"
#include "foundation/Books/MorvaTypes.h"
#include "foundation/GlobalUtils.h"
#include "platform/Files.h"

namespace orinthe {

namespace {

using bookprops_detail::TDocument;

[[noreturn]] void FailDocument(const std::string& source, const std::string& problem) {
    throw EBookPropertiesError("The book properties file " + source +
                               " cannot be read: " + problem + ".");
}

std::shared_ptr<TDocument> ParseDocument(std::string_view bytes, const std::string& source) {
    auto document = std::make_shared<TDocument>();
    document->Source = source;
    const std::string problem =
        xmlvalues::LoadXmlDocument(document->Xml, bytes, kBookPropertiesRoot);
    // An empty problem text means success, so a document is returned only after it has loaded with
    // the expected document element.
    if (!problem.empty()) FailDocument(source, problem);
    return document;
}

}  // namespace

// Nodes -----------------------------------------------------------------------------------------

namespace bookprops_detail {

// Names a child of the parent, which may be absent from the document; the collections below cope
// with a null Node().
TNode::TNode(std::shared_ptr<TDocument> document, pugi::xml_node parent, const char* name)
    : TXmlNode(parent, name), FDocument(std::move(document)) {}

// Wraps a node already found, as the collections do for their items.
TNode::TNode(std::shared_ptr<TDocument> document, pugi::xml_node node)
    : TXmlNode(node), FDocument(std::move(document)) {}

// An absent element and an empty one count alike as missing; other text that does not convert is
// quoted in the error.
int32_t TNode::ChildInteger(const char* name) const {
    const xmlvalues::TXmlRead<int32_t> read = IntegerChild(name);
    if (read.Missing) Fail(std::string("the element \"") + name + "\" is missing or empty");
    if (!read.Value)
        Fail(std::string("the element \"") + name + "\" holds \"" + read.Text +
             "\", which is no integer");
    return *read.Value;
}

bool TNode::ChildBool(const char* name) const {
    const xmlvalues::TXmlRead<bool> read = BooleanChild(name);
    if (read.Missing) Fail(std::string("the element \"") + name + "\" is missing or empty");
    if (!read.Value)
        Fail(std::string("the element \"") + name + "\" holds \"" + read.Text +
             "\", which is no Boolean value");
    return *read.Value;
}

void TNode::SetChildBool(const char* name, bool value) {
    SetChildText(name, value ? "true" : "false");
}

int32_t TNode::AttributeInteger(const char* name) const {
    const pugi::xml_node node = Node();
    // The element name serves the error texts only. A node that is not there has no name of its
    // own, so the name it was looked up by is used, and an empty text when there is none.
    const std::string element = node ? node.name() : FName ? FName : "";
    const xmlvalues::TXmlRead<int32_t> read = IntegerAttribute(name);
    if (read.Missing)
        Fail(std::string("the attribute \"") + name + "\" of \"" + element + "\" is missing");
    if (!read.Value)
        Fail(std::string("the attribute \"") + name + "\" of \"" + element + "\" holds \"" +
             read.Text + "\", which is no integer");
    return *read.Value;
}

void TNode::Fail(const std::string& problem) const {
    throw EBookPropertiesError("The book properties file " + FDocument->Source +
                               " is not valid: " + problem + ".");
}

}  // namespace bookprops_detail

// Collections -----------------------------------------------------------------------------------

TXMLCollection::TXMLCollection(std::shared_ptr<bookprops_detail::TDocument> document,
                               pugi::xml_node parent, const char* name, const char* itemTag)
    : TNode(std::move(document), parent, name), FItemTag(itemTag) {}

// When the list element is absent, Node() is null; pugixml then gives a null child, and the count
// is 0.
int32_t TXMLCollection::Count() const {
    int32_t n = 0;
    for (pugi::xml_node item = Node().child(FItemTag); item; item = item.next_sibling(FItemTag))
        ++n;
    return n;
}

// Removes the items but keeps the list element and its children with other tags. The first item is
// fetched again each round because removing it frees the node that would lead to the next.
void TXMLCollection::Clear() {
    pugi::xml_node node = Node();
    if (!node) return;
    while (pugi::xml_node item = node.child(FItemTag)) node.remove_child(item);
}

// Each call walks from the first item, so reading a list of 4 by index visits 1+2+3+4 = 10 items.
// A negative index skips the walk and fails like one past the end.
pugi::xml_node TXMLCollection::Item(int32_t index) const {
    int32_t i = 0;
    if (index >= 0)
        for (pugi::xml_node item = Node().child(FItemTag); item;
             item = item.next_sibling(FItemTag), ++i)
            if (i == index) return item;
    Fail("the list \"" + std::string(FName) + "\" has no item " + std::to_string(index));
}

void TXMLCollection::Delete(int32_t index) {
    // Looked up first so that a bad index raises before the document is touched.
    const pugi::xml_node item = Item(index);
    Node().remove_child(item);
}

pugi::xml_node TXMLCollection::AddItem() {
    // EnsureNode is used here instead of Node because pugixml ignores an append to a null node,
    // and the first item of an absent list would be lost.
    return EnsureNode().append_child(FItemTag);
}

pugi::xml_node TXMLCollection::InsertItem(int32_t index) {
    // Covers the empty and the absent list too: their count is 0, so inserting at 0 goes through
    // AddItem. Beyond this line Item has found a neighbour, so the list element surely exists.
    if (index == Count()) return AddItem();
    const pugi::xml_node before = Item(index);
    return Node().insert_child_before(FItemTag, before);
}

TXMLAuthorType TXMLAuthorsType::GetAuthor(int32_t index) const {
    return TXMLAuthorType(FDocument, Item(index));
}
TXMLAuthorType TXMLAuthorsType::Add() {
    return TXMLAuthorType(FDocument, AddItem());
}
TXMLAuthorType TXMLAuthorsType::Insert(int32_t index) {
    return TXMLAuthorType(FDocument, InsertItem(index));
}

std::string TXMLFontsType::GetFont(int32_t index) const {
    // An item without text yields an empty string, not an error.
    return Item(index).text().get();
}
void TXMLFontsType::Add(const std::string& text) {
    AddItem().text().set(text.c_str());
}
void TXMLFontsType::Insert(int32_t index, const std::string& text) {
    InsertItem(index).text().set(text.c_str());
}

TXMLAttributeType TXMLAttributesType::GetAttribute(int32_t index) const {
    return TXMLAttributeType(FDocument, Item(index));
}
TXMLAttributeType TXMLAttributesType::Add() {
    return TXMLAttributeType(FDocument, AddItem());
}
TXMLAttributeType TXMLAttributesType::Insert(int32_t index) {
    return TXMLAttributeType(FDocument, InsertItem(index));
}

// The document element -------------------------------------------------------------------------

TXMLBookpropertiesType::TXMLBookpropertiesType(std::shared_ptr<bookprops_detail::TDocument> doc)
    : TNode(doc, doc->Xml, kBookPropertiesRoot) {}

TXMLBookinfoType TXMLBookpropertiesType::Bookinfo() const {
    return TXMLBookinfoType(FDocument, Node(), "bookinfo");
}

TXMLAuthorsType TXMLBookpropertiesType::Authors() const {
    return TXMLAuthorsType(FDocument, Node());
}

TXMLIsbnType TXMLBookpropertiesType::Isbn() const {
    return TXMLIsbnType(FDocument, Node(), "isbn");
}

bool TXMLBookpropertiesType::AlwaysShowTOC() const {
    // ChildBool raises for a missing or empty element, so that case is answered here first. Text
    // that is present must still convert: "maybe" raises, while blanks alone read as false.
    if (TrimXmlSpace(ChildText("AlwaysShowTOC")).empty()) return false;
    return ChildBool("AlwaysShowTOC");
}

TXMLFontsType TXMLBookpropertiesType::Fonts() const {
    return TXMLFontsType(FDocument, Node());
}

TXMLAttributesType TXMLBookpropertiesType::Attributes() const {
    return TXMLAttributesType(FDocument, Node());
}

std::string TXMLBookpropertiesType::XML() const {
    return xmlvalues::SavedXmlText(FDocument->Xml);
}

void TXMLBookpropertiesType::SaveToFile(const std::string& fileName) const {
    // XML() builds the whole text before the write starts, so a failure while producing it leaves
    // the target file alone.
    platform::WriteFileAtomic(fileName, XML());
}

// Loading ---------------------------------------------------------------------------------------

TXMLBookpropertiesType LoadBookproperties(const std::string& fileName) {
    return LoadBookpropertiesFromBytes(platform::ReadWholeFile(fileName), fileName);
}

TXMLBookpropertiesType LoadBookpropertiesFromBytes(std::string_view bytes,
                                                   const std::string& source) {
    return TXMLBookpropertiesType(ParseDocument(bytes, source));
}

TXMLBookpropertiesType LoadBookpropertiesFromStream(std::istream& stream) {
    std::ostringstream bytes;
    // Reads from the stream's current position to its end; the caller must place it at the start
    // of the document.
    bytes << stream.rdbuf();
    return LoadBookpropertiesFromBytes(bytes.str(), "(stream)");
}

TXMLBookpropertiesType NewBookproperties() {
    auto document = std::make_shared<TDocument>();
    document->Source = "(new)";
    // The declaration must be appended before the document element, because nodes are saved in
    // tree order and XML allows a declaration only at the very start.
    pugi::xml_node declaration = document->Xml.append_child(pugi::node_declaration);
    declaration.append_attribute("version").set_value("1.0");
    declaration.append_attribute("encoding").set_value("UTF-8");
    document->Xml.append_child(kBookPropertiesRoot);
    return TXMLBookpropertiesType(document);
}

// Fills a new book from the document, while the file name and date are taken as given and not
// checked against the disk. A getter that raises abandons the whole conversion, so no half-filled
// book reaches the caller.
TLibraryBookPtr BookFromProperties(const TXMLBookpropertiesType& properties,
                                   const std::string& fileName, int32_t fileDate,
                                   const TFontNeedsInstall& fontNeedsInstall) {
    auto book = std::make_shared<TLibraryBook>();
    const TXMLBookinfoType info = properties.Bookinfo();
    book->PubNum = info.Pubnum();
    book->BookNum = info.Booknum();
    book->BookType = StrToBookType(info.Booktype());
    book->SubType = StrToBookSubType(info.Subtype());
    book->Category = properties.Category();
    book->Title = properties.Title();
    book->ShortName = properties.Shortname();
    const TXMLAuthorsType authors = properties.Authors();
    // Count walks the list, so it is read once before the loop. Authors are added in document
    // order.
    for (int32_t i = 0, n = authors.Count(); i < n; ++i) {
        const TXMLAuthorType author = authors.GetAuthor(i);
        book->AddAuthor(author.Last(), author.First());
    }
    book->Origin = TBookOrigin::boLibrary;
    book->HasStrongs = properties.HasStrongs();
    book->HasRedWords = properties.HasRedWords();
    book->AlwaysShowTOC = properties.AlwaysShowTOC();
    book->FileName = fileName;
    book->FileDate = fileDate;
    // Depends on BookType having been set above. For other types these three elements are not
    // read, so the flags keep their initial values.
    if (book->BookType == TBookType::btBible) {
        book->HasOT = properties.HasOT();
        book->HasNT = properties.HasNT();
        book->HasApoc = properties.HasApoc();
    }
    const TXMLAttributesType attributes = properties.Attributes();
    for (int32_t i = 0, n = attributes.Count(); i < n; ++i) {
        const TXMLAttributeType attribute = attributes.GetAttribute(i);
        book->SetAttribute(attribute.Ident(), attribute.Value());
    }
    const TXMLFontsType fonts = properties.Fonts();
    for (int32_t i = 0, n = fonts.Count(); i < n; ++i) {
        const std::string font = fonts.GetFont(i);
        // Without a callback every listed font is added; with one, only the fonts it returns true
        // for. The emptiness test comes first so that an empty callback is not called.
        if (!fontNeedsInstall || fontNeedsInstall(font)) book->AddFont(font);
    }
    return book;
}

}  // namespace orinthe
