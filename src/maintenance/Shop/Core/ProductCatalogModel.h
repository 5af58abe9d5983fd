// The add-on book catalogue "products.xml": a thin typed layer over its pugixml document (one
// view class per element, named after the element), the value rules of the file (integers,
// Booleans, US prices and month/day/year dates) and the four small notations inside its values:
// brand include specs, engine include specs, product definitions and requirement lists.
//
// The views hold a node of a document they do not own: copies refer to the same node, as the
// interface references of a data binding do, and they must not outlive their TProductCatalogXml.
// A missing or unreadable integer or Boolean raises EInternalException naming the element and the
// value; string values read as empty when missing. The file is never written; the catalogue model
// adds child elements in memory only. pugixml loads no DTD and no external entity.
//
// Thread-safety: none; a document and its views belong to one thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "engine/Library/XmlValues.h"
#include "foundation/Books/MorvaTypes.h"
#include "foundation/Containers/GlobalTypes.h"
#include "foundation/GlobalUtils.h"

namespace orinthe {

// Value rules ----------------------------------------------------------------------------------

// Today in the local time zone, from the program's clock.
std::chrono::sys_days TodayDate();
// "m/d/y" with "/" between the parts, whatever the user's settings. A year below 100 lies in the
// 100 years from 50 years before the reference year on (with 2026: 1976 to 2075). False for text
// that is no such date or no real day.
bool TryReadUSDate(std::string_view text, int32_t referenceYear, std::chrono::sys_days& date);
// TryReadUSDate against the current year; raises EInternalException "Invalid date: %s".
std::chrono::sys_days ReadUSDate(std::string_view text);
// "m/d/yy" ("3/7/08"), or with the whole year when fourDigitYear is set.
std::string USDateText(std::chrono::sys_days date, bool fourDigitYear);

// "true" or "false" in any case, or a number that is false only when 0; false for other text.
bool TryReadCatalogBoolean(std::string_view text, bool& value);

// Views ----------------------------------------------------------------------------------------

// An element of the catalog; texts come from TXmlNode, checked values raise the catalog's own
// EInternalException.
class TXMLNodeView : public xmlvalues::TXmlNode {
  public:
    TXMLNodeView() = default;
    explicit TXMLNodeView(pugi::xml_node node) : TXmlNode(node) {}

    explicit operator bool() const { return !FNode.empty(); }
    friend bool operator==(const TXMLNodeView& a, const TXMLNodeView& b) {
        return a.FNode == b.FNode;
    }

    // Values by name, as the binding reads them.
    int32_t IntAttribute(const char* name) const;
    void SetIntAttribute(const char* name, int32_t value) const;
    bool BoolAttribute(const char* name) const;
    bool BoolChild(const char* name) const;
};

// A repeated child element of one name.
template <class T>
class TXMLList {
  public:
    TXMLList(pugi::xml_node parent, const char* name) : FParent(parent), FName(name) {
        for (pugi::xml_node n = parent.child(name); n; n = n.next_sibling(name))
            FItems.push_back(T(n));
    }
    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    // Raises std::out_of_range for an index outside the list.
    T Get(int32_t index) const { return FItems.at(static_cast<size_t>(index)); }
    typename std::vector<T>::const_iterator begin() const { return FItems.begin(); }
    typename std::vector<T>::const_iterator end() const { return FItems.end(); }
    T Add() {
        FItems.push_back(T(FParent.append_child(FName)));
        return FItems.back();
    }

  private:
    pugi::xml_node FParent;
    const char* FName;
    std::vector<T> FItems;
};

class IXMLCategoryType : public TXMLNodeView {
  public:
    using TXMLNodeView::TXMLNodeView;
    int32_t Id() const { return IntAttribute("id"); }
    std::string Name() const { return AttributeText("name"); }
};

class IXMLProductType : public TXMLNodeView {
  public:
    using TXMLNodeView::TXMLNodeView;
    int32_t Id() const { return IntAttribute("id"); }
    void SetId(int32_t id) const { SetIntAttribute("id", id); }
    bool Active() const { return BoolAttribute("active"); }
    std::string Name() const { return AttributeText("name"); }
    std::string Category() const { return AttributeText("category"); }
    std::string Author() const { return ChildText("author"); }
    std::string Publisher() const { return ChildText("publisher"); }
    std::string Price() const { return ChildText("price"); }
    std::string Comment() const { return ChildText("comment"); }
    std::string Orversion() const { return ChildText("orversion"); }
    bool Physical() const { return BoolChild("physical"); }
    bool Islibrary() const { return BoolChild("islibrary"); }
    std::string Definition() const { return ChildText("definition"); }
    std::string Brands() const { return ChildText("brands"); }
    std::string Engines() const { return ChildText("engines"); }
    // The prefix of the product's order line; optional.
    std::string SP() const { return ChildText("SP"); }
};

class IXMLOfferType : public TXMLNodeView {
  public:
    using TXMLNodeView::TXMLNodeView;
    int32_t Id() const { return IntAttribute("id"); }
    void SetId(int32_t id) const { SetIntAttribute("id", id); }
    int32_t Replaces() const { return IntAttribute("replaces"); }
    std::string Effective() const { return AttributeText("effective"); }
    std::string Expires() const { return AttributeText("expires"); }
    std::string Requires() const { return AttributeText("requires"); }
    std::string Adcode() const { return AttributeText("adcode"); }
    bool Neverexpires() const { return BoolChild("neverexpires"); }
    bool Showasnormal() const { return BoolChild("showasnormal"); }
};

class IXMLBookType : public TXMLNodeView {
  public:
    using TXMLNodeView::TXMLNodeView;
    int32_t Pubnum() const { return IntAttribute("pubnum"); }
    int32_t Booknum() const { return IntAttribute("booknum"); }
    std::string State() const { return AttributeText("state"); }
};
using IXMLBookTypeList = TXMLList<IXMLBookType>;

class IXMLRequirementType : public TXMLNodeView {
  public:
    using TXMLNodeView::TXMLNodeView;
    std::string Name() const { return AttributeText("name"); }
    std::string Kind() const { return AttributeText("kind"); }
    IXMLBookTypeList Book() const { return IXMLBookTypeList(FNode, "book"); }
};

class IXMLInclprodType : public TXMLNodeView {
  public:
    using TXMLNodeView::TXMLNodeView;
    int32_t Id() const { return IntAttribute("id"); }
};

class IXMLBrandType : public TXMLNodeView {
  public:
    using TXMLNodeView::TXMLNodeView;
    int32_t Id() const { return IntAttribute("id"); }
    TXMLList<IXMLInclprodType> Inclprod() const { return {FNode, "inclprod"}; }
};

class IXMLProductCatalogType : public TXMLNodeView {
  public:
    using TXMLNodeView::TXMLNodeView;
    int32_t Version() const { return IntAttribute("version"); }
    bool HasVersion() const { return !FNode.attribute("version").empty(); }
    void SetVersion(int32_t version) const { SetIntAttribute("version", version); }
    TXMLList<IXMLCategoryType> Categories() const {
        return {FNode.child("categories"), "category"};
    }
    TXMLList<IXMLProductType> Products() const { return {FNode.child("products"), "product"}; }
    TXMLList<IXMLOfferType> Offers() const { return {FNode.child("offers"), "offer"}; }
    TXMLList<IXMLRequirementType> Requirements() const {
        return {FNode.child("requirements"), "requirement"};
    }
    TXMLList<IXMLBrandType> Exclusivebrands() const {
        return {FNode.child("exclusivebrands"), "brand"};
    }
};

// The loaded file; owns the document every view of it points into.
class TProductCatalogXml {
  public:
    IXMLProductCatalogType Root() const {
        return IXMLProductCatalogType(FDocument.document_element());
    }
    pugi::xml_document& Document() { return FDocument; }

  private:
    pugi::xml_document FDocument;
};

// Loads the file (root element "ProductCatalog"). Raises EInternalException naming the file when
// it cannot be read or is no such XML file.
std::unique_ptr<TProductCatalogXml> LoadProductCatalogXml(const std::string& fileName);
// The same for text in memory.
std::unique_ptr<TProductCatalogXml> LoadProductCatalogText(std::string_view text);

// Notations ------------------------------------------------------------------------------------

// The next token of an include list from pos: blanks, commas and colons separate tokens. An
// exhausted text gives an empty token.
std::string NextSpecToken(std::string_view text, size_t& pos);

enum class TIncludeMode : uint8_t { imAll, imOnly, imExcept, imInvalid };

// The `brands` child: "all", "only 630, 12" or "except 630".
class TBrandIncludeList {
  public:
    // Resets the mode and the list first. An unknown keyword or a token that is no integer makes
    // the list invalid (reading stops there); an empty text is invalid.
    void Parse(std::string_view text);
    int32_t Count() const { return static_cast<int32_t>(FIDs.size()); }
    int32_t Items(int32_t index) const { return FIDs.at(static_cast<size_t>(index)); }
    TIncludeMode Mode() const { return FMode; }
    bool Matches(const TNumberList& brandIDs) const;

  private:
    TIncludeMode FMode = TIncludeMode::imInvalid;
    std::vector<int32_t> FIDs;
};

// The `engines` child: "all", "only OR:KA", "except OR"; names from the engine table.
class TEngineIncludeList {
  public:
    // An unknown keyword (an empty text too) raises EInternalException
    // "Invalid product engine spec: %s"; unknown engine names are skipped.
    void Parse(std::string_view text);
    bool Includes(int32_t engineIndex) const;
    TIncludeMode Mode() const { return FMode; }

    // The index of an engine name without regard to case; raises EInternalException
    // "Unknown engine name: %s" for a name outside the table.
    static int32_t EngineIndex(std::string_view name);

  private:
    TIncludeMode FMode = TIncludeMode::imAll;
    uint8_t FEngines = 0;
};

// This program's engine index.
inline constexpr int32_t ThisEngineIndex = 0;

// The books of a `definition`: a radix-64 width W in two characters, then pairs of W-character
// publisher and book numbers; a leftover shorter than a pair is ignored, a W below 1 gives none.
// A number too large for 32 bits raises EInternalException.
void ParseProductDefinition(std::string_view definition, TBookIDArray& books);

enum class TRequirementMode : uint8_t { rmAllOf, rmAnyOf };

// The `requires` attribute: names joined by "|" (any of them) or "+" (all of them).
class TRequirementList {
  public:
    // Sorted without regard to case, without duplicates; an empty text gives no names.
    void SetText(std::string_view text);
    int32_t Count() const { return static_cast<int32_t>(FNames.size()); }
    const std::string& Names(int32_t index) const { return FNames.at(static_cast<size_t>(index)); }
    TRequirementMode Mode() const { return FMode; }

  private:
    std::vector<std::string> FNames;
    TRequirementMode FMode = TRequirementMode::rmAllOf;
};

}  // namespace orinthe
