#include "engine/Library/BookListModel.h"

#include <charconv>
#include <sstream>

#include "engine/Library/XmlValues.h"
#include "platform/Files.h"

namespace orinthe {

namespace {

using booklist_detail::TDocument;

using xmlvalues::ParseInt32;
using xmlvalues::TrimXmlSpace;

[[noreturn]] void FailDocument(const std::string& source, const std::string& problem) {
    throw EBookListError("The book list " + source + " cannot be read: " + problem + ".");
}

std::shared_ptr<TDocument> ParseDocument(std::string_view bytes, const std::string& source) {
    auto document = std::make_shared<TDocument>();
    document->Source = source;
    const std::string problem = xmlvalues::LoadXmlDocument(document->Xml, bytes, kBookListRoot);
    if (!problem.empty()) FailDocument(source, problem);
    return document;
}

}  // namespace

// TXMLBookType ----------------------------------------------------------------------------------

TXMLBookType::TXMLBookType(std::shared_ptr<TDocument> document, pugi::xml_node node)
    : FDocument(std::move(document)), FNode(node) {}

std::string TXMLBookType::Text(const char* name) const {
    return FNode.attribute(name).value();
}

void TXMLBookType::SetText(const char* name, const std::string& value) {
    pugi::xml_attribute attribute = FNode.attribute(name);
    if (!attribute) attribute = FNode.append_attribute(name);
    attribute.set_value(value.c_str());
}

void TXMLBookType::Fail(const std::string& problem) const {
    throw EBookListError("The book list " + FDocument->Source + " holds a book entry " + problem +
                         ".");
}

int32_t TXMLBookType::Integer(const char* name) const {
    const pugi::xml_attribute attribute = FNode.attribute(name);
    if (!attribute) Fail(std::string("without \"") + name + "\"");
    int32_t value = 0;
    if (!ParseInt32(attribute.value(), value))
        Fail(std::string("whose \"") + name + "\" is not a number (\"" + attribute.value() + "\")");
    return value;
}

int32_t TXMLBookType::Pubnum() const {
    return Integer("pubnum");
}

int32_t TXMLBookType::Booknum() const {
    return Integer("booknum");
}

bool TXMLBookType::Ispublic() const {
    const pugi::xml_attribute attribute = FNode.attribute("ispublic");
    if (!attribute) return false;
    const std::string text = LowerCaseAsciiText(TrimXmlSpace(attribute.value()));
    if (text == "true") return true;
    if (text == "false") return false;
    int32_t value = 0;
    if (!ParseInt32(text, value))
        Fail(std::string("whose \"ispublic\" is not a Boolean (\"") + attribute.value() + "\")");
    return value != 0;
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
    return TXMLBookType(FDocument, FRoot.append_child(kBookListItemTag));
}

TXMLBookType TXMLBooksType::Insert(int32_t index) {
    if (index == Count()) return Add();
    return TXMLBookType(FDocument, FRoot.insert_child_before(kBookListItemTag, Item(index)));
}

void TXMLBooksType::Delete(int32_t index) {
    FRoot.remove_child(Item(index));
}

void TXMLBooksType::Clear() {
    while (pugi::xml_node n = FRoot.child(kBookListItemTag)) FRoot.remove_child(n);
}

std::string TXMLBooksType::XML() const {
    std::ostringstream out;
    FDocument->Xml.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
    return out.str();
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
