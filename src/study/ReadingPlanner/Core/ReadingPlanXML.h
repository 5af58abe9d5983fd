// The reading plan document "readingplan.xml" of a desktop, as a data binding over pugixml:
//
//   <Plan PlanType="Entire Bible" StartDate="2008-01-01" EndDate="2008-12-31">
//     <ReadingDays> <ReadingDay DayValue="1"/> ... </ReadingDays>
//     <Readings>
//       <Reading Date="2008-01-01" Completed="False">
//         <BibleLoc Book="1" Chapter="1"/> <BibleLoc Book="1" Chapter="2" StartVerse="0"/>
//       </Reading>
//     </Readings>
//   </Plan>
//
// "ReadingDays" comes first and "Readings" second; attributes keep the order shown, also when a
// setter adds one that is missing. DayValue is 0 (Sunday) to 6 (Saturday), Book 1 to 84,
// Chapter 0 to 255; Booleans are written "True" and "False" (read in any case, or as a number);
// dates are written in ISO 8601 and read in ISO 8601 or, for older files, as the numeric date of
// the user's locale. The getter of a missing "ReadingDays" or "Readings" creates it.
//
// LoadPlanDocument checks every value of the file, so a bound document read from a file never
// fails later; a value that does not convert raises EPlanFileError naming the file, the element
// and the value. Items of a collection are found by walking the parent's children: Items() gives
// them all in one walk.
//
// Thread-safety: a document and the nodes taken from it belong to one thread at a time.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "engine/Library/XmlValues.h"
#include "study/ReadingPlanner/Core/PlanDates.h"

namespace orinthe {

inline constexpr const char* kReadingPlanFileName = "readingplan.xml";

// A plan file that cannot be read, or a value in it that is not what it must be.
class EPlanFileError : public std::runtime_error {
  public:
    explicit EPlanFileError(const std::string& message) : std::runtime_error(message) {}
};

namespace readingplan_detail {

struct TDocument : xmlvalues::TXmlDocument {
    std::string DateFormat;  // the locale's numeric date form, for older files
};
using TDocumentPtr = std::shared_ptr<TDocument>;

// One element of a plan document; copies share the document.
class TNodeRef : public xmlvalues::TXmlNode {
  public:
    TNodeRef(TDocumentPtr document, pugi::xml_node node)
        : TXmlNode(node), FDocument(std::move(document)) {}
    friend bool operator==(const TNodeRef& a, const TNodeRef& b) { return a.FNode == b.FNode; }

  protected:
    int32_t Integer(const char* name, int32_t low, int32_t high) const;
    bool Boolean(const char* name) const;
    TPlanDate Date(const char* name) const;
    // Sets an attribute; a new one goes to its place among the attributes named by order.
    void SetText(const char* name, const std::string& value,
                 std::initializer_list<const char*> order);
    // The child element, made in its place when missing: before "next" when that exists.
    pugi::xml_node Child(const char* name, const char* next) const;
    [[noreturn]] void Fail(const std::string& problem) const;

    TDocumentPtr FDocument;
};

// The child elements of one tag below an element.
template <class TItem>
class TCollection : public TNodeRef {
  public:
    using TNodeRef::TNodeRef;

    int32_t Count() const {
        int32_t n = 0;
        for ([[maybe_unused]] pugi::xml_node node : FNode.children(TItem::kTag)) ++n;
        return n;
    }
    std::vector<TItem> Items() const {
        std::vector<TItem> items;
        for (pugi::xml_node node : FNode.children(TItem::kTag)) items.emplace_back(FDocument, node);
        return items;
    }
    // Item Index (0-based); outside 0..Count-1 raises EInternalException.
    TItem Get(int32_t Index) const { return TItem(FDocument, ItemNode(Index)); }
    // A new last item.
    TItem Add() { return Made(FNode.insert_child_after(TItem::kTag, LastItem())); }
    // A new item before item Index; Index Count adds at the end.
    TItem Insert(int32_t Index) {
        if (Index == Count()) return Add();
        return InsertBefore(Get(Index));
    }
    TItem InsertBefore(const TItem& item) {
        return Made(FNode.insert_child_before(TItem::kTag, item.Node()));
    }
    void Delete(int32_t Index) { FNode.remove_child(ItemNode(Index)); }
    void Remove(const TItem& item) { FNode.remove_child(item.Node()); }
    void Clear() {
        while (pugi::xml_node node = FNode.child(TItem::kTag)) FNode.remove_child(node);
    }

  private:
    pugi::xml_node ItemNode(int32_t Index) const;
    pugi::xml_node LastItem() const {
        pugi::xml_node last = FNode.last_child();
        while (last && std::string_view(last.name()) != TItem::kTag) last = last.previous_sibling();
        return last;
    }
    TItem Made(pugi::xml_node node) {
        // Without an item yet, insert_child_after(null) fails: append instead.
        if (!node) node = FNode.append_child(TItem::kTag);
        return TItem(FDocument, node);
    }
};

[[noreturn]] void FailIndex(const char* tag, int32_t Index);

template <class TItem>
pugi::xml_node TCollection<TItem>::ItemNode(int32_t Index) const {
    int32_t i = 0;
    if (Index >= 0)
        for (pugi::xml_node node : FNode.children(TItem::kTag))
            if (i++ == Index) return node;
    FailIndex(TItem::kTag, Index);
}

}  // namespace readingplan_detail

class TXMLBibleLocType : public readingplan_detail::TNodeRef {
  public:
    static constexpr const char* kTag = "BibleLoc";
    using TNodeRef::TNodeRef;

    int32_t Book() const { return Integer("Book", 1, 84); }
    int32_t Chapter() const { return Integer("Chapter", 0, 255); }
    // 0 when absent; the program writes it and never reads it.
    int32_t StartVerse() const;
    void SetBook(int32_t value) { Set("Book", value); }
    void SetChapter(int32_t value) { Set("Chapter", value); }
    void SetStartVerse(int32_t value) { Set("StartVerse", value); }

  private:
    void Set(const char* name, int32_t value) {
        SetText(name, std::to_string(value), {"Book", "Chapter", "StartVerse"});
    }
};

// A "Reading": its date, its completion flag and its chapters.
class TXMLReadingType : public readingplan_detail::TCollection<TXMLBibleLocType> {
  public:
    static constexpr const char* kTag = "Reading";
    using TCollection::TCollection;

    TPlanDate Date() const { return TNodeRef::Date("Date"); }
    bool Completed() const { return Boolean("Completed"); }
    TXMLBibleLocType BibleLoc(int32_t Index) const { return Get(Index); }
    void SetDate(TPlanDate value) { Set("Date", FormatPlanDate(value)); }
    void SetCompleted(bool value) { Set("Completed", value ? "True" : "False"); }

  private:
    void Set(const char* name, const std::string& value) {
        SetText(name, value, {"Date", "Completed"});
    }
};

class TXMLReadingsType : public readingplan_detail::TCollection<TXMLReadingType> {
  public:
    using TCollection::TCollection;
    TXMLReadingType Reading(int32_t Index) const { return Get(Index); }
};

class TXMLReadingDayType : public readingplan_detail::TNodeRef {
  public:
    static constexpr const char* kTag = "ReadingDay";
    using TNodeRef::TNodeRef;

    int32_t DayValue() const { return Integer("DayValue", 0, 6); }
    void SetDayValue(int32_t value) { SetText("DayValue", std::to_string(value), {"DayValue"}); }
};

class TXMLReadingDaysType : public readingplan_detail::TCollection<TXMLReadingDayType> {
  public:
    using TCollection::TCollection;
    TXMLReadingDayType ReadingDay(int32_t Index) const { return Get(Index); }
};

// The document element "Plan".
class TXMLPlanType : public readingplan_detail::TNodeRef {
  public:
    using TNodeRef::TNodeRef;

    TPlanDate StartDate() const { return Date("StartDate"); }
    TPlanDate EndDate() const { return Date("EndDate"); }
    std::string PlanType() const { return AttributeText("PlanType"); }
    TXMLReadingDaysType ReadingDays() const;
    TXMLReadingsType Readings() const;
    void SetStartDate(TPlanDate value) { Set("StartDate", FormatPlanDate(value)); }
    void SetEndDate(TPlanDate value) { Set("EndDate", FormatPlanDate(value)); }
    void SetPlanType(const std::string& value) { Set("PlanType", value); }

    // The document as UTF-8 XML text with its declaration, indented by two blanks.
    std::string XML() const;
    // Writes XML() to a temporary file beside FileName and renames it over the file. Raises
    // platform::EFileError; the old file is then untouched.
    void SaveToFile(const std::string& FileName) const;

  private:
    void Set(const char* name, const std::string& value) {
        SetText(name, value, {"PlanType", "StartDate", "EndDate"});
    }
};

// Loads and checks a plan file. Raises platform::EFileError when it cannot be read and
// EPlanFileError when it is no well-formed XML, its document element is not "Plan" or a value
// does not convert. localeDateFormat is the numeric date form older files were written in.
TXMLPlanType LoadPlanDocument(const std::string& FileName);
TXMLPlanType LoadPlanDocument(const std::string& FileName, std::string_view localeDateFormat);
// The same from the bytes of a file; source names it in messages.
TXMLPlanType LoadPlanFromBytes(std::string_view bytes, const std::string& source,
                               std::string_view localeDateFormat);
// An empty document: the declaration (version "1.0") and a "Plan" element.
TXMLPlanType NewPlanDocument();

}  // namespace orinthe
