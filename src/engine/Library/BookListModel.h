// The book list document "booklist.xml": every book the user has, installed or not, as a
// data binding over pugixml.
//
//   <books>
//     <book pubnum="12" booknum="7" title="..." shortname="..." category="..." ispublic="false"/>
//   </books>
//
// Names are case-sensitive and every value is an attribute. Integers are decimal; Booleans
// "true" or "false" in any case, or a number (0 is false). An absent text reads as empty; an
// integer that is absent or does not convert, and a Boolean that does not convert, raise
// EBookListError from its getter (an absent "ispublic" reads as false: nothing relies on it).
// Texts come out as UTF-8: a file declared in an 8-bit encoding, or one that is no valid UTF-8,
// is read as Windows-1252. No external entity or DTD is ever loaded.
//
// Thread-safety: a document and the nodes taken from it belong to one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include <pugixml.hpp>

#include "engine/Library/XmlValues.h"

namespace orinthe {

inline constexpr const char* kBookListRoot = "books";
inline constexpr const char* kBookListItemTag = "book";

// A book list that cannot be read, or a value in it that is not what it must be.
class EBookListError : public std::runtime_error {
  public:
    explicit EBookListError(const std::string& message) : std::runtime_error(message) {}
};

namespace booklist_detail {
using TDocument = xmlvalues::TXmlDocument;
}  // namespace booklist_detail

class TXMLBookType : public xmlvalues::TXmlNode {
  public:
    TXMLBookType(std::shared_ptr<booklist_detail::TDocument> document, pugi::xml_node node);

    int32_t Pubnum() const;
    int32_t Booknum() const;
    std::string Title() const { return AttributeText("title"); }
    std::string Shortname() const { return AttributeText("shortname"); }
    std::string Category() const { return AttributeText("category"); }
    bool Ispublic() const;

    void SetPubnum(int32_t value) { SetAttributeText("pubnum", std::to_string(value)); }
    void SetBooknum(int32_t value) { SetAttributeText("booknum", std::to_string(value)); }
    void SetTitle(const std::string& value) { SetAttributeText("title", value); }
    void SetShortname(const std::string& value) { SetAttributeText("shortname", value); }
    void SetCategory(const std::string& value) { SetAttributeText("category", value); }
    void SetIspublic(bool value) { SetAttributeText("ispublic", value ? "true" : "false"); }

  private:
    int32_t Integer(const char* name) const;
    [[noreturn]] void Fail(const std::string& problem) const;

    std::shared_ptr<booklist_detail::TDocument> FDocument;
};

// The document element "books", the collection of its "book" elements. Copies share the
// document. An index outside the list raises EBookListError.
class TXMLBooksType {
  public:
    explicit TXMLBooksType(std::shared_ptr<booklist_detail::TDocument> document);

    int32_t Count() const;
    TXMLBookType GetBook(int32_t index) const;
    TXMLBookType Add();
    TXMLBookType Insert(int32_t index);
    void Delete(int32_t index);
    void Clear();

    // The document as UTF-8 XML text, with its declaration.
    std::string XML() const;

  private:
    pugi::xml_node Item(int32_t index) const;

    std::shared_ptr<booklist_detail::TDocument> FDocument;
    pugi::xml_node FRoot;
};

// Loads a file; raises platform::EFileError when it cannot be read and EBookListError when it
// is no well-formed XML or its document element is not "books".
TXMLBooksType LoadBookListDocument(const std::string& fileName);
// The same from the bytes of a file; source names it in messages.
TXMLBooksType LoadBookListFromBytes(std::string_view bytes, const std::string& source);
// An empty document: the declaration and an empty "books" element.
TXMLBooksType NewBookListDocument();

}  // namespace orinthe
