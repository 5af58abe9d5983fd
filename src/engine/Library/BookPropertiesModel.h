// The book properties document: the small XML file (".mbp") beside every installed book that
// names it and says what its text holds. A data binding over pugixml: one node class per element
// type with typed getters and setters, read from a file or from bytes taken out of a package.
//
//   <bookproperties>
//     <bookinfo pubnum="1" booknum="2" booktype="btBible" subtype=""/>
//     <title/> <shortname/> <authors><author last="" first=""/>...</authors>
//     <preparer/> <copyright/> <permissions/> <summary/>
//     <isbn><software/><printed/></isbn> <version/> <language/> <category/>
//     <HasRedWords/> <HasStrongs/> <HasOT/> <HasNT/> <HasApoc/> <AlwaysShowTOC/>
//     <fonts><font/>...</fonts> <attributes><attribute ident="" value=""/>...</attributes>
//   </bookproperties>
//
// Names are case-sensitive. An absent text element reads as empty. Booleans are "true" or
// "false" in any case, or a number (0 is false); an integer or Boolean element that is absent,
// empty or not convertible raises EBookPropertiesError from its getter. Texts come out as UTF-8:
// a file declared in an 8-bit encoding (Windows-1252, ISO-8859-1), or one that is no valid UTF-8,
// is read as Windows-1252; UTF-16 files with a byte-order mark are read too. No external entity
// or DTD is ever loaded.
//
// Thread-safety: a document and the nodes taken from it belong to one thread at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include <pugixml.hpp>

#include "engine/Library/LibraryBooks.h"
#include "engine/Library/XmlValues.h"

namespace orinthe {

inline constexpr const char* kBookPropertiesExt = ".mbp";
inline constexpr const char* kBookPropertiesRoot = "bookproperties";

// A book properties file that cannot be read, or a value in it that is not what it must be.
class EBookPropertiesError : public std::runtime_error {
  public:
    explicit EBookPropertiesError(const std::string& message) : std::runtime_error(message) {}
};

namespace bookprops_detail {

using TDocument = xmlvalues::TXmlDocument;

// An element of the document: a fixed node, or the child of a parent by name, made when it is
// first written.
class TNode : public xmlvalues::TXmlNode {
  public:
    // The child element name of parent.
    TNode(std::shared_ptr<TDocument> document, pugi::xml_node parent, const char* name);
    // The element node itself.
    TNode(std::shared_ptr<TDocument> document, pugi::xml_node node);

  protected:
    int32_t ChildInteger(const char* name) const;
    bool ChildBool(const char* name) const;
    void SetChildBool(const char* name, bool value);
    int32_t AttributeInteger(const char* name) const;

    [[noreturn]] void Fail(const std::string& problem) const;

    std::shared_ptr<TDocument> FDocument;
};

}  // namespace bookprops_detail

class TXMLBookinfoType : public bookprops_detail::TNode {
  public:
    using TNode::TNode;
    int32_t Pubnum() const { return AttributeInteger("pubnum"); }
    int32_t Booknum() const { return AttributeInteger("booknum"); }
    std::string Booktype() const { return AttributeText("booktype"); }
    std::string Subtype() const { return AttributeText("subtype"); }
    void SetPubnum(int32_t value) { SetAttributeText("pubnum", std::to_string(value)); }
    void SetBooknum(int32_t value) { SetAttributeText("booknum", std::to_string(value)); }
    void SetBooktype(const std::string& value) { SetAttributeText("booktype", value); }
    void SetSubtype(const std::string& value) { SetAttributeText("subtype", value); }
};

class TXMLAuthorType : public bookprops_detail::TNode {
  public:
    using TNode::TNode;
    std::string Last() const { return AttributeText("last"); }
    std::string First() const { return AttributeText("first"); }
    void SetLast(const std::string& value) { SetAttributeText("last", value); }
    void SetFirst(const std::string& value) { SetAttributeText("first", value); }
};

class TXMLAttributeType : public bookprops_detail::TNode {
  public:
    using TNode::TNode;
    std::string Ident() const { return AttributeText("ident"); }
    std::string Value() const { return AttributeText("value"); }
    void SetIdent(const std::string& value) { SetAttributeText("ident", value); }
    void SetValue(const std::string& value) { SetAttributeText("value", value); }
};

class TXMLIsbnType : public bookprops_detail::TNode {
  public:
    using TNode::TNode;
    std::string Software() const { return ChildText("software"); }
    std::string Printed() const { return ChildText("printed"); }
    void SetSoftware(const std::string& value) { SetChildText("software", value); }
    void SetPrinted(const std::string& value) { SetChildText("printed", value); }
};

// A list of item elements of one tag. Indexes outside the list raise EBookPropertiesError.
class TXMLCollection : public bookprops_detail::TNode {
  public:
    int32_t Count() const;
    void Clear();
    void Delete(int32_t index);

  protected:
    TXMLCollection(std::shared_ptr<bookprops_detail::TDocument> document, pugi::xml_node parent,
                   const char* name, const char* itemTag);
    pugi::xml_node Item(int32_t index) const;
    pugi::xml_node AddItem();
    pugi::xml_node InsertItem(int32_t index);

    const char* FItemTag;
};

class TXMLAuthorsType : public TXMLCollection {
  public:
    TXMLAuthorsType(std::shared_ptr<bookprops_detail::TDocument> document, pugi::xml_node parent)
        : TXMLCollection(std::move(document), parent, "authors", "author") {}
    TXMLAuthorType GetAuthor(int32_t index) const;
    TXMLAuthorType Add();
    TXMLAuthorType Insert(int32_t index);
};

class TXMLFontsType : public TXMLCollection {
  public:
    TXMLFontsType(std::shared_ptr<bookprops_detail::TDocument> document, pugi::xml_node parent)
        : TXMLCollection(std::move(document), parent, "fonts", "font") {}
    // The item's text, a font name.
    std::string GetFont(int32_t index) const;
    void Add(const std::string& text);
    void Insert(int32_t index, const std::string& text);
};

class TXMLAttributesType : public TXMLCollection {
  public:
    TXMLAttributesType(std::shared_ptr<bookprops_detail::TDocument> document, pugi::xml_node parent)
        : TXMLCollection(std::move(document), parent, "attributes", "attribute") {}
    TXMLAttributeType GetAttribute(int32_t index) const;
    TXMLAttributeType Add();
    TXMLAttributeType Insert(int32_t index);
};

// The document element "bookproperties". Copies share the document.
class TXMLBookpropertiesType : public bookprops_detail::TNode {
  public:
    explicit TXMLBookpropertiesType(std::shared_ptr<bookprops_detail::TDocument> document);

    TXMLBookinfoType Bookinfo() const;
    std::string Title() const { return ChildText("title"); }
    std::string Shortname() const { return ChildText("shortname"); }
    TXMLAuthorsType Authors() const;
    std::string Preparer() const { return ChildText("preparer"); }
    std::string Copyright() const { return ChildText("copyright"); }
    std::string Permissions() const { return ChildText("permissions"); }
    std::string Summary() const { return ChildText("summary"); }
    TXMLIsbnType Isbn() const;
    int32_t Version() const { return ChildInteger("version"); }
    std::string Language() const { return ChildText("language"); }
    std::string Category() const { return ChildText("category"); }
    bool HasRedWords() const { return ChildBool("HasRedWords"); }
    bool HasStrongs() const { return ChildBool("HasStrongs"); }
    bool HasOT() const { return ChildBool("HasOT"); }
    bool HasNT() const { return ChildBool("HasNT"); }
    bool HasApoc() const { return ChildBool("HasApoc"); }
    // False when the element is absent or empty.
    bool AlwaysShowTOC() const;
    TXMLFontsType Fonts() const;
    TXMLAttributesType Attributes() const;

    void SetTitle(const std::string& value) { SetChildText("title", value); }
    void SetShortname(const std::string& value) { SetChildText("shortname", value); }
    void SetPreparer(const std::string& value) { SetChildText("preparer", value); }
    void SetCopyright(const std::string& value) { SetChildText("copyright", value); }
    void SetPermissions(const std::string& value) { SetChildText("permissions", value); }
    void SetSummary(const std::string& value) { SetChildText("summary", value); }
    void SetVersion(int32_t value) { SetChildText("version", std::to_string(value)); }
    void SetLanguage(const std::string& value) { SetChildText("language", value); }
    void SetCategory(const std::string& value) { SetChildText("category", value); }
    void SetHasRedWords(bool value) { SetChildBool("HasRedWords", value); }
    void SetHasStrongs(bool value) { SetChildBool("HasStrongs", value); }
    void SetHasOT(bool value) { SetChildBool("HasOT", value); }
    void SetHasNT(bool value) { SetChildBool("HasNT", value); }
    void SetHasApoc(bool value) { SetChildBool("HasApoc", value); }
    void SetAlwaysShowTOC(bool value) { SetChildBool("AlwaysShowTOC", value); }

    // The document as UTF-8 XML text, with its declaration.
    std::string XML() const;
    // Writes the document (through a temporary file). Raises platform::EFileError.
    void SaveToFile(const std::string& fileName) const;
};

// Loads a file; raises platform::EFileError when it cannot be read and EBookPropertiesError
// when it is no well-formed XML or its document element is not "bookproperties".
TXMLBookpropertiesType LoadBookproperties(const std::string& fileName);
// The same from the bytes of a file (a package member); source names it in messages.
TXMLBookpropertiesType LoadBookpropertiesFromBytes(std::string_view bytes,
                                                   const std::string& source);
TXMLBookpropertiesType LoadBookpropertiesFromStream(std::istream& stream);
// An empty document: the declaration and an empty "bookproperties" element.
TXMLBookpropertiesType NewBookproperties();

// Admits a font that the book lists; true when the font still has to be installed.
using TFontNeedsInstall = std::function<bool(const std::string& fontName)>;

// The library book the document describes: identifier, kinds, titles, category, authors in
// document order, the Boolean flags (HasOT, HasNT and HasApoc for Bibles only), attributes, and
// the fonts that fontNeedsInstall admits (all of them when it is empty); origin boLibrary, with
// the given file name and date. Raises EBookPropertiesError for a missing or bad value, and
// std::runtime_error for a book type or sub-type outside its enumeration.
TLibraryBookPtr BookFromProperties(const TXMLBookpropertiesType& properties,
                                   const std::string& fileName, int32_t fileDate,
                                   const TFontNeedsInstall& fontNeedsInstall = {});

}  // namespace orinthe
