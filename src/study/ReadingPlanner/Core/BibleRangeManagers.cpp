/*
 * Loads the named ranges from XML into a list, packing each start and end location into one
 * integer. Errors are built up in layers: the part reader names the element and value, and the
 * file reader adds the range and the file. Loading happens only during construction, so a failure
 * leaves no half-filled manager behind.
 */
#include "study/ReadingPlanner/Core/BibleRangeManagers.h"

#include "engine/Library/XmlValues.h"
#include "foundation/Containers/GlobalTypes.h"
#include "foundation/Settings/DataPaths.h"
#include "platform/Files.h"

namespace orinthe {

namespace {

int32_t LocPart(const pugi::xml_node& loc, const char* name) {
    const pugi::xml_attribute attribute = loc.attribute(name);
    const std::string where = std::string("the \"") + name + "\" of \"" + loc.name() + "\"";
    if (!attribute) throw EBibleRangesError(where + " is missing");
    int32_t value = 0;
    if (!xmlvalues::ParseInt32(attribute.value(), value))
        throw EBibleRangesError(where + " is not a number (\"" + attribute.value() + "\")");
    // Each part must fit one byte, or it would spill into its neighbour when packed.
    if (value < 0 || value > 255)
        throw EBibleRangesError(where + " is " + std::to_string(value) + ", outside 0 to 255");
    return value;
}

}  // namespace

// Book 43, chapter 21, verse 25 become 2818048 + 5376 + 25 = 2823449. Packed this way, locations
// compare in Bible order as plain integers.
int32_t EncodeRangeLoc(const pugi::xml_node& loc) {
    const int32_t verse = LocPart(loc, "Verse");
    const int32_t chapter = LocPart(loc, "Chapter");
    const int32_t book = LocPart(loc, "Book");
    return (book << 16) | (chapter << 8) | verse;
}

TBibleRangeManager::TBibleRangeManager()
    : TBibleRangeManager(GetDataFile(dfData, kBibleRangesFileName)) {}

TBibleRangeManager::TBibleRangeManager(const std::string& FileName) {
    if (platform::FileExists(FileName)) ReadFile(FileName);
}

void TBibleRangeManager::ReadFile(const std::string& FileName) {
    const std::string bytes = platform::ReadWholeFile(FileName);
    pugi::xml_document xml;
    const std::string problem = xmlvalues::LoadXmlDocument(xml, bytes, kBibleRangesRoot);
    const std::string prefix = "The Bible ranges file " + FileName + " cannot be read: ";
    if (!problem.empty()) throw EBibleRangesError(prefix + problem + ".");
    for (const pugi::xml_node range : xml.document_element().children("Range")) {
        TBibleRange item;
        // A range without a name gets an empty one; only the two locations are required.
        item.Name = range.attribute("name").value();
        try {
            const pugi::xml_node start = range.child("startloc");
            const pugi::xml_node end = range.child("endloc");
            if (!start) throw EBibleRangesError("it has no \"startloc\"");
            if (!end) throw EBibleRangesError("it has no \"endloc\"");
            item.StartLoc = EncodeRangeLoc(start);
            item.EndLoc = EncodeRangeLoc(end);
        } catch (const EBibleRangesError& e) {
            // Rethrown with the range and file, which EncodeRangeLoc does not know.
            throw EBibleRangesError(prefix + "in the range \"" + item.Name + "\", " + e.what() +
                                    ".");
        }
        FRanges.push_back(std::move(item));
    }
}

// Returns a copy, so the caller's range outlives the manager.
TBibleRange TBibleRangeManager::GetRange(int32_t Index) const {
    if (Index < 0 || Index >= Count())
        throw EInternalException("BibleRangeManagers: range index " + std::to_string(Index) +
                                 " outside 0.." + std::to_string(Count() - 1));
    return FRanges[static_cast<size_t>(Index)];
}

}  // namespace orinthe
