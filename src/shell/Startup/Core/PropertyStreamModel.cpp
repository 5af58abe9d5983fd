/*
 * Reads an XML property stream into plain lists of categories and items, with pugixml doing the
 * parsing. LoadPropertystream reads the file and hands its text to ParsePropertystream.
 */
#include "shell/Startup/Core/PropertyStreamModel.h"

#include <pugixml.hpp>

#include "engine/Library/XmlValues.h"
#include "platform/Files.h"

namespace orinthe {

TPropertystreamType ParsePropertystream(std::string_view Text) {
    pugi::xml_document xml;
    std::string problem = xmlvalues::LoadXmlDocument(xml, Text, "propertystream");
    if (!problem.empty())
        throw EPropertyStreamModelError("The settings are no property stream: " + problem);
    TPropertystreamType stream;
    // Categories of the same name stay separate entries, and a missing attribute reads as an empty
    // string.
    for (pugi::xml_node category : xml.document_element().children("category")) {
        TCategoryType& c = stream.Categories.emplace_back();
        c.Name = category.attribute("name").value();
        for (pugi::xml_node item : category.children("propitem"))
            c.Items.push_back({item.attribute("key").value(), item.attribute("value").value()});
    }
    return stream;
}

TPropertystreamType LoadPropertystream(const std::string& FileName) {
    try {
        return ParsePropertystream(platform::ReadWholeFile(FileName));
    } catch (const EPropertyStreamModelError& e) {
        // Only the parser's error gets the file name put before it; a read error passes through
        // unchanged.
        throw EPropertyStreamModelError(FileName + ": " + e.what());
    }
}

}  // namespace orinthe
