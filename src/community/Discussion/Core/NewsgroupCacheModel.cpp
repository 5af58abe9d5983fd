/*
 * Reads the offline group list of a brand from its XML file into plain records, reporting failure
 * through a text instead of an exception.
 */
#include "community/Discussion/Core/NewsgroupCacheModel.h"

#include <pugixml.hpp>

#include "community/Discussion/Core/DiscussionFiles.h"
#include "platform/Files.h"

namespace orinthe {

std::string NewsgroupCacheFileName(const std::string& userFolder, int32_t brandID) {
    return platform::WithTrailingSlash(userFolder) + "newsgroupcache_" + std::to_string(brandID) +
           ".xml";
}

// The error is written only on failure and never cleared, so the caller passes it in empty. That
// is how an empty list from a valid file differs from a failed load.
std::vector<TXMLGroupType> LoadNewsgroupcache(const std::string& fileName, std::string& error) {
    std::vector<TXMLGroupType> groups;
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_file(fileName.c_str());
    if (!parsed) {
        error = "The offline group list " + fileName + " cannot be read: " + parsed.description();
        return groups;
    }
    const pugi::xml_node root = document.child("newsgroupcache");
    if (!root) {
        error = "The offline group list " + fileName + " has no newsgroupcache element.";
        return groups;
    }
    for (const pugi::xml_node group : root.children("group")) {
        // A missing attribute reads as an empty string in pugixml, so a group without a name is
        // still kept, with an empty one.
        const auto id = ParseInt32(group.attribute("id").value());
        if (!id) continue;
        TXMLGroupType item;
        item.Id = *id;
        item.Name = group.attribute("name").value();
        groups.push_back(std::move(item));
    }
    return groups;
}

}  // namespace orinthe
