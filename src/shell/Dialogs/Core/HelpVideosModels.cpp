#include "shell/Dialogs/Core/HelpVideosModels.h"

#include <pugixml.hpp>

#include "foundation/GlobalUtils.h"
#include "foundation/Links/LinkUtils.h"
#include "foundation/PageProducers.h"

namespace orinthe {

namespace {

// A missing element reads as an empty string, so optional fields need no test.
std::string Text(const pugi::xml_node& node) {
    return node.text().as_string();
}

constexpr const char* kCrLf = "\r\n";

}  // namespace

THelpVideos ParseHelpVideos(const std::string& xmlText, const std::string& fileName) {
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_buffer(xmlText.data(), xmlText.size());
    if (!parsed)
        throw EInternalException("The video list " + fileName +
                                 " cannot be read: " + parsed.description());
    const pugi::xml_node root = doc.child("helpvideos");
    const pugi::xml_node options = root.child("options");
    const pugi::xml_node videos = root.child("videos");
    // pugixml gives a null node for a missing child, and a child of a null node is null too, so
    // one test after all three lookups is enough.
    if (!root || !options || !videos)
        throw EInternalException("The video list " + fileName +
                                 " lacks its \"options\" or \"videos\"");
    THelpVideos list;
    // A missing "extensions" element gives an empty range and no error; every video then gets the
    // online link.
    for (const pugi::xml_node& e : options.child("extensions").children("extension"))
        list.Extensions.push_back(
            {e.attribute("name").as_string(), e.attribute("player").as_string()});
    list.BaseUrl = Text(options.child("baseurl"));
    for (const pugi::xml_node& v : videos.children("video"))
        list.Videos.push_back({v.attribute("filename").as_string(), Text(v.child("title")),
                               Text(v.child("description"))});
    return list;
}

std::vector<std::string> ExtensionLines(const THelpVideos& videos) {
    std::vector<std::string> lines;
    for (const THelpVideoExtension& e : videos.Extensions) lines.push_back(e.Name + "=" + e.Player);
    return lines;
}

std::string VideoListHtml(const THelpVideos& videos,
                          const std::function<bool(const std::string& name)>& fileExists) {
    std::string html;
    for (const THelpVideo& v : videos.Videos) {
        std::string local;
        // List order decides: with extensions "avi" and "wmv", "intro.avi" wins over "intro.wmv"
        // when both exist, and the second is not asked for.
        for (const THelpVideoExtension& e : videos.Extensions) {
            const std::string name = v.FileName + "." + e.Name;
            if (fileExists(name)) {
                local = name;
                break;
            }
        }
        if (!local.empty())
            html += "<p><span class=\"videotitle\"><a href=\"play://" + EscapeHTML(local) + "\">" +
                    EscapeHTML(v.Title) + "</a></span><br><span class=\"videodescription\">" +
                    EscapeHTML(v.Description) + "</span></p>";
        else
            html += "<p><span class=\"videotitle\">" + EscapeHTML(v.Title) +
                    "</span>&nbsp; <span class=\"sm\">(<a href=\"http://" +
                    EscapeHTML(videos.BaseUrl + v.FileName + ".html") +
                    "\" target=\"blank\">Watch online.</a>)</span><br><span "
                    "class=\"videodescription\">" +
                    EscapeHTML(v.Description) + "</span></p>";
        html += kCrLf;
    }
    return html;
}

std::string ProduceVideoPage(const std::string& templateText, const THelpVideos& videos,
                             const std::function<bool(const std::string& name)>& fileExists) {
    return ProducePage(templateText, [&](const std::string& tag, const TTagParams&) {
        if (SameTextNoCase(tag, "ProgramName")) return std::string("Orinthe");
        // The list is built only when the template holds this tag, and fileExists is called only
        // then.
        if (SameTextNoCase(tag, "VideoList")) return VideoListHtml(videos, fileExists);
        return std::string();
    });
}

TVideoLink ClassifyVideoLink(const std::string& href) {
    constexpr std::string_view kPlay = "play://";
    if (StartsNoCase(href, 0, "play")) {
        TVideoLink link{TVideoLinkKind::vlPlay, {}};
        if (StartsNoCase(href, 0, kPlay)) link.File = href.substr(kPlay.size());
        return link;
    }
    if (StartsNoCase(href, 0, "exit")) return {TVideoLinkKind::vlExit, {}};
    if (StartsNoCase(href, 0, "videolist:")) return {TVideoLinkKind::vlList, {}};
    // The default link is vlFollow with no file.
    return {};
}

}  // namespace orinthe
