// The tutorial video list, without a window: "helpvideos.xml" of the help folder read into plain
// structs, the page the videos dialog shows (the template "videolist.html" with its tags
// "ProgramName" and "VideoList" filled, every other tag empty), and what a link of that page
// does.
//
// A video plays from the help folder when a file of its name exists with one of the listed
// extensions (the first in list order); otherwise it gets a "Watch online." link. Texts from the
// list are escaped in the page.
//
// Thread-safety: any thread; nothing is shared.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "foundation/Containers/GlobalTypes.h"

namespace orinthe {

inline constexpr const char* kHelpVideosFile = "helpvideos.xml";
inline constexpr const char* kVideoListTemplate = "videolist.html";
inline constexpr const char* kPlayVideoPage = "playvideo.html";
inline constexpr const char* kVideoListMissing =
    "Orinthe was unable to locate the file which contains the list of available videos.  Please "
    "reinstall Orinthe.";
inline constexpr const char* kVideoTemplateMissing =
    "Orinthe was unable to open the template file needed to display the video list.  Please "
    "reinstall Orinthe.";

struct THelpVideoExtension {
    std::string Name;
    std::string Player;  // read, not used
};

struct THelpVideo {
    std::string FileName;  // without extension
    std::string Title;
    std::string Description;
};

struct THelpVideos {
    std::vector<THelpVideoExtension> Extensions;
    std::string BaseUrl;
    std::vector<THelpVideo> Videos;
};

// Parses the list; a document that does not parse, or lacks "options" or "videos", raises
// EInternalException naming the file.
THelpVideos ParseHelpVideos(const std::string& xmlText, const std::string& fileName);

// The "name=player" lines of the extensions, in document order.
std::vector<std::string> ExtensionLines(const THelpVideos& videos);

// The paragraphs of the "VideoList" tag; FileExists is asked for names in the help folder.
std::string VideoListHtml(const THelpVideos& videos,
                          const std::function<bool(const std::string& name)>& fileExists);
// The whole page from the template.
std::string ProduceVideoPage(const std::string& templateText, const THelpVideos& videos,
                             const std::function<bool(const std::string& name)>& fileExists);

enum class TVideoLinkKind { vlPlay, vlExit, vlList, vlFollow };
struct TVideoLink {
    TVideoLinkKind Kind = TVideoLinkKind::vlFollow;
    std::string File;  // vlPlay: the file name as written after "play://"
};
// By the href as written: "play..." plays the name after "play://" (kept exactly), "exit..."
// closes the dialog, "videolist:" shows the list again, anything else is followed in the dialog's
// browser.
TVideoLink ClassifyVideoLink(const std::string& href);

}  // namespace orinthe
