/*
 * Reads, checks, creates and saves the XML document behind a reading plan. Plan, day and reading
 * objects are light handles, each made of a node and a shared pointer to the one document, so a
 * change through one is seen by the others. Loading parses the bytes, drops stray text, then reads
 * the values through the typed accessors, which throw EPlanFileError on a bad one. A new plan
 * starts as a bare root whose child elements are added when first asked for.
 */
#include "study/ReadingPlanner/Core/ReadingPlanXML.h"

#include <vector>

#include "engine/Library/XmlValues.h"
#include "foundation/Containers/GlobalTypes.h"
#include "foundation/GlobalUtils.h"
#include "platform/Files.h"

namespace orinthe {

namespace readingplan_detail {

// A wrong index is a mistake of the calling code and not of the file, hence a different exception
// type from Fail.
void FailIndex(const char* tag, int32_t Index) {
    throw EInternalException(std::string("ReadingPlanXML: no \"") + tag + "\" at index " +
                             std::to_string(Index));
}

// Completes a sentence such as: a "Reading" has no "Date". It must not return, since the accessors
// use the value right after calling it. The file name is left out when the document has no source.
void TNodeRef::Fail(const std::string& problem) const {
    const std::string file = FDocument->Source.empty() ? "" : " " + FDocument->Source;
    throw EPlanFileError("The reading plan" + file + " cannot be read: a \"" + FNode.name() +
                         "\" " + problem + ".");
}

// Tells a missing attribute from an unusable one, so the message can quote the text found. Both
// limits are allowed values.
int32_t TNodeRef::Integer(const char* name, int32_t low, int32_t high) const {
    const xmlvalues::TXmlRead<int32_t> read = IntegerAttribute(name);
    if (read.Missing) Fail(std::string("has no \"") + name + "\"");
    if (!read.Value || *read.Value < low || *read.Value > high)
        Fail(std::string("has the \"") + name + "\" \"" + read.Text +
             "\", which is not a whole number from " + std::to_string(low) + " to " +
             std::to_string(high));
    return *read.Value;
}

bool TNodeRef::Boolean(const char* name) const {
    const xmlvalues::TXmlRead<bool> read = BooleanAttribute(name);
    if (read.Missing) Fail(std::string("has no \"") + name + "\"");
    if (!read.Value)
        Fail(std::string("has the \"") + name + "\" \"" + read.Text +
             "\", which is neither \"True\" nor \"False\"");
    return *read.Value;
}

TPlanDate TNodeRef::Date(const char* name) const {
    if (!HasAttribute(name)) Fail(std::string("has no \"") + name + "\"");
    const std::string text = AttributeText(name);
    TPlanDate date;
    // Read in the date form stored with the document at loading, so dates in one file are all
    // taken the same way.
    if (!ParsePlanDate(text, FDocument->DateFormat, date))
        Fail(std::string("has the \"") + name + "\" \"" + text + "\", which is not a date");
    return date;
}

void TNodeRef::SetText(const char* name, const std::string& value,
                       std::initializer_list<const char*> order) {
    // An attribute already there keeps its place and only its value changes. The order list
    // matters just for a new one.
    pugi::xml_attribute attribute = FNode.attribute(name);
    if (!attribute) {
        // After the last present attribute that comes before it, else first.
        pugi::xml_attribute before;
        // With the order A, B, C, a new B goes after A when A is present, and to the front when
        // only C is.
        for (const char* other : order) {
            if (std::string_view(other) == name) break;
            if (pugi::xml_attribute present = FNode.attribute(other)) before = present;
        }
        attribute =
            before ? FNode.insert_attribute_after(name, before) : FNode.prepend_attribute(name);
    }
    attribute.set_value(value.c_str());
}

pugi::xml_node TNodeRef::Child(const char* name, const char* next) const {
    pugi::xml_node child = FNode.child(name);
    if (child) return child;
    // A missing element is created, so even a const read can change the document. The copied
    // handle makes that possible, as it points to the same node. The new element goes before the
    // one named by next, or last when that is absent or null.
    pugi::xml_node node = FNode;
    const pugi::xml_node following = next ? node.child(next) : pugi::xml_node();
    return following ? node.insert_child_before(name, following) : node.append_child(name);
}

}  // namespace readingplan_detail

namespace {

using readingplan_detail::TDocument;
using readingplan_detail::TDocumentPtr;

constexpr const char* kPlanRoot = "Plan";
constexpr const char* kReadingDaysTag = "ReadingDays";
constexpr const char* kReadingsTag = "Readings";

// Reads every value once, so that a damaged file fails here and not in the middle of a change.
void CheckPlan(const TXMLPlanType& plan) {
    // The values are thrown away; the reads matter for the exceptions they raise.
    plan.StartDate();
    plan.EndDate();
    for (const TXMLReadingDayType& day : plan.ReadingDays().Items()) day.DayValue();
    for (const TXMLReadingType& reading : plan.Readings().Items()) {
        reading.Date();
        reading.Completed();
        for (const TXMLBibleLocType& loc : reading.Items()) {
            loc.Book();
            loc.Chapter();
        }
    }
}

// The plan's elements hold only elements and attributes. Text among them carries nothing and
// would not read back as written (a blank-only text is skipped on reading, a carriage return
// becomes a line feed), so it goes. Walked without recursion: a hostile file may nest deeply.
void DropText(pugi::xml_node root) {
    // Texts are gathered first and removed after the walk, because removing the current node would
    // lose the way to its siblings.
    std::vector<pugi::xml_node> texts;
    pugi::xml_node node = root.first_child();
    while (node) {
        if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata)
            texts.push_back(node);
        if (node.first_child()) {
            node = node.first_child();
            continue;
        }
        while (node != root && !node.next_sibling()) node = node.parent();
        // The climb ends at the root or at a node with a next sibling. Reaching the root means all
        // is visited, and the empty node ends the loop.
        node = node == root ? pugi::xml_node() : node.next_sibling();
    }
    for (pugi::xml_node text : texts) text.parent().remove_child(text);
}

}  // namespace

int32_t TXMLBibleLocType::StartVerse() const {
    // Optional in the file: 0 is returned when it is absent, but one that is present must be a
    // number up to 255.
    return HasAttribute("StartVerse") ? Integer("StartVerse", 0, 255) : 0;
}

TXMLReadingDaysType TXMLPlanType::ReadingDays() const {
    // Naming the Readings element as the follower keeps the reading days ahead of it, whichever is
    // created first.
    return TXMLReadingDaysType(FDocument, Child(kReadingDaysTag, kReadingsTag));
}

TXMLReadingsType TXMLPlanType::Readings() const {
    return TXMLReadingsType(FDocument, Child(kReadingsTag, nullptr));
}

std::string TXMLPlanType::XML() const {
    return xmlvalues::XmlDocumentText(FDocument->Xml);
}

void TXMLPlanType::SaveToFile(const std::string& FileName) const {
    // Writes the whole shared document, so changes made through other handles of this plan are
    // saved as well.
    xmlvalues::SaveXmlDocument(FDocument->Xml, FileName);
}

TXMLPlanType LoadPlanFromBytes(std::string_view bytes, const std::string& source,
                               std::string_view localeDateFormat) {
    auto document = std::make_shared<TDocument>();
    document->Source = source;
    document->DateFormat = localeDateFormat;
    const std::string problem = xmlvalues::LoadXmlDocument(document->Xml, bytes, kPlanRoot);
    if (!problem.empty())
        throw EPlanFileError("The reading plan " + source + " cannot be read: " + problem + ".");
    // Taken before the document pointer is moved into the plan. The node stays valid because the
    // plan then keeps the document alive.
    const pugi::xml_node root = document->Xml.document_element();
    DropText(root);
    TXMLPlanType plan(std::move(document), root);
    // Runs before the plan is handed out, so a caller gets either a checked plan or an exception.
    CheckPlan(plan);
    return plan;
}

TXMLPlanType LoadPlanDocument(const std::string& FileName, std::string_view localeDateFormat) {
    return LoadPlanFromBytes(platform::ReadWholeFile(FileName), FileName, localeDateFormat);
}

TXMLPlanType LoadPlanDocument(const std::string& FileName) {
    // Takes the date form of the current user; the overload above is for a caller that supplies
    // its own.
    return LoadPlanDocument(FileName, UserDateLocale().DateFormat);
}

TXMLPlanType NewPlanDocument() {
    // Source stays empty, so an error in a new plan names no file. CheckPlan is not run, as there
    // are no values to read yet.
    auto document = std::make_shared<TDocument>();
    pugi::xml_node declaration = document->Xml.append_child(pugi::node_declaration);
    declaration.append_attribute("version").set_value("1.0");
    declaration.append_attribute("encoding").set_value("UTF-8");
    const pugi::xml_node root = document->Xml.append_child(kPlanRoot);
    return TXMLPlanType(std::move(document), root);
}

}  // namespace orinthe
