/*
 * Parses a book list into a shared document and edits it in place through light handles. The
 * loaders end in ParseDocument, which throws unless the text loads with the expected document
 * element. A collection finds its entries by walking the element's children at each call, and each
 * entry handle holds a share of the document, so it stays usable after the collection is gone.
 * Nothing is cached, so an index is good only until the next insertion or deletion.
 */
#include "engine/Library/BookListModel.h"

#include "engine/Library/XmlValues.h"
#include "platform/Files.h"

namespace orinthe {

namespace {

using booklist_detail::TDocument;

[[noreturn]] void FailDocument(const std::string& source, const std::string& problem) {
    throw EBookListError("The book list " + source + " cannot be read: " + problem + ".");
}

std::shared_ptr<TDocument> ParseDocument(std::string_view bytes, const std::string& source) {
    auto document = std::make_shared<TDocument>();
    document->Source = source;
    const std::string problem = xmlvalues::LoadXmlDocument(document->Xml, bytes, kBookListRoot);
    // LoadXmlDocument reports failure through its text, and an empty text means the document
    // loaded.
    if (!problem.empty()) FailDocument(source, problem);
    return document;
}

}  // namespace

// TXMLBookType ----------------------------------------------------------------------------------

TXMLBookType::TXMLBookType(std::shared_ptr<TDocument> document, pugi::xml_node node)
    : TXmlNode(node), FDocument(std::move(document)) {}

// The problem continues the sentence "holds a book entry", so callers pass a phrase such as
// "without ..." or "whose ...".
void TXMLBookType::Fail(const std::string& problem) const {
    throw EBookListError("The book list " + FDocument->Source + " holds a book entry " + problem +
                         ".");
}

// Missing and unconvertible values are told apart so that the message can quote the offending
// text.
int32_t TXMLBookType::Integer(const char* name) const {
    const xmlvalues::TXmlRead<int32_t> read = IntegerAttribute(name);
    if (read.Missing) Fail(std::string("without \"") + name + "\"");
    if (!read.Value)
        Fail(std::string("whose \"") + name + "\" is not a number (\"" + read.Text + "\")");
    return *read.Value;
}

int32_t TXMLBookType::Pubnum() const {
    return Integer("pubnum");
}

int32_t TXMLBookType::Booknum() const {
    return Integer("booknum");
}

bool TXMLBookType::Ispublic() const {
    const xmlvalues::TXmlRead<bool> read = BooleanAttribute("ispublic");
    if (read.Missing) return false;
    if (!read.Value) Fail("whose \"ispublic\" is not a Boolean (\"" + read.Text + "\")");
    return *read.Value;
}

// TXMLBooksType ---------------------------------------------------------------------------------

TXMLBooksType::TXMLBooksType(std::shared_ptr<TDocument> document)
    : FDocument(std::move(document)), FRoot(FDocument->Xml.document_element()) {}

int32_t TXMLBooksType::Count() const {
    int32_t count = 0;
    for (pugi::xml_node n = FRoot.child(kBookListItemTag); n; n = n.next_sibling(kBookListItemTag))
        ++count;
    return count;
}

// Walks the siblings from the first, so the cost grows with the index. A negative index matches no
// entry and, like one equal to Count, ends in the exception.
pugi::xml_node TXMLBooksType::Item(int32_t index) const {
    int32_t i = 0;
    for (pugi::xml_node n = FRoot.child(kBookListItemTag); n; n = n.next_sibling(kBookListItemTag))
        if (i++ == index) return n;
    throw EBookListError("The book list " + FDocument->Source + " has no book entry " +
                         std::to_string(index) + ".");
}

TXMLBookType TXMLBooksType::GetBook(int32_t index) const {
    return TXMLBookType(FDocument, Item(index));
}

TXMLBookType TXMLBooksType::Add() {
    // The new element has no attributes yet, so Pubnum and Booknum raise until they are set.
    return TXMLBookType(FDocument, FRoot.append_child(kBookListItemTag));
}

TXMLBookType TXMLBooksType::Insert(int32_t index) {
    // Item would raise for an index equal to Count, so inserting at the end, or at 0 in an empty
    // list, becomes an append.
    if (index == Count()) return Add();
    return TXMLBookType(FDocument, FRoot.insert_child_before(kBookListItemTag, Item(index)));
}

void TXMLBooksType::Delete(int32_t index) {
    // Item raises before anything is removed when the index is bad. Handles to the removed entry
    // must not be used afterwards, because pugixml frees the node.
    FRoot.remove_child(Item(index));
}

// Fetches the first entry anew each round, since a removed node can no longer lead to its sibling.
// Children with other tags stay.
void TXMLBooksType::Clear() {
    while (pugi::xml_node n = FRoot.child(kBookListItemTag)) FRoot.remove_child(n);
}

std::string TXMLBooksType::XML() const {
    return xmlvalues::SavedXmlText(FDocument->Xml);
}

// Loading ---------------------------------------------------------------------------------------

TXMLBooksType LoadBookListFromBytes(std::string_view bytes, const std::string& source) {
    return TXMLBooksType(ParseDocument(bytes, source));
}

TXMLBooksType LoadBookListDocument(const std::string& fileName) {
    return LoadBookListFromBytes(platform::ReadWholeFile(fileName), fileName);
}

TXMLBooksType NewBookListDocument() {
    return LoadBookListFromBytes("<?xml version=\"1.0\" encoding=\"UTF-8\"?><books/>",
                                 "(new book list)");
}

}  // namespace orinthe
