// What a page of each trust may load, frame, submit and follow: the browser view asks the policy
// about every navigation the engine reports (of the main frame, by its kind, and of sub-frames)
// and about every link and form the bridge reports, and carries out the outcome. The policy knows
// no page and no widget: its inputs are the page's trust, the kind of request, the address and
// the little the view keeps about its loads. Value types; the decision reads the file system only
// to resolve a local frame's links, and is safe from any thread.
#pragma once

#include <QString>
#include <QUrl>

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "ui/BrowserPageState.h"

namespace orinthe {

// The program's own pages (templates, the start screen) run their scripts and may use the bridge
// themselves; content (book pages, user and community documents, server pages) runs with page
// scripts off, under a restrictive Content-Security-Policy, and only the bridge script runs.
// Trust belongs to one page: only the view's own loads choose it. Every page a page reaches by
// itself (a link, a form, a refresh, a script moving it, a server's redirect) is content, and a
// program page may frame nothing but the program's own resources ("orres:"). A content page
// leaves itself only on a user's click, and frames only the program's resources and the files
// of its own folder. A movie page (a program page that plays a book's movie: the movie is the
// book's content) runs its scripts and frames only the program's resources like a program page,
// but whatever it navigates to is content's: it goes to the owner only on a user's input (one
// input, one navigation) or when it is one of the owner's unasked links, and never loads.
// What a page loads into itself: the program's resources, data and blob addresses always; a page
// with a local folder the files inside it (links resolved) and nothing of the web; any other
// content page the web and no local file; a movie nothing more.
enum class TPageTrust { ptProgram, ptContent, ptMovie };

// What a page asks for.
enum class TRequestKind {
    // Navigations of the main frame, by the engine's kind of navigation.
    rkLinkClicked,
    rkTyped,
    rkFormSubmitted,
    rkReload,
    rkBackForward,
    rkRedirect,  // a server moving a load on, or the page moving itself (a refresh, a script)
    rkOther,
    rkSubFrame,  // a navigation inside a frame of the page
    rkResource,  // a part of the page or of a frame: picture, style sheet, font, media, ...
    // What the bridge reports.
    rkPageLink,    // a clicked link
    rkPageAnchor,  // a clicked "#name" link inside the page
    rkPageForm,    // a sent form
};

enum class TRequestOutcome {
    roAllow,           // goes ahead: the view's own load, or a frame's
    roAllowAsContent,  // goes ahead; the page it reaches is content
    roAskOwner,        // the owner's link handler answers; decide again with its answer
    roLoadLater,       // refused, and made again later as a content load of the view's own
    roLoadAsContent,   // a content load of the view's own, now
    roScrollToAnchor,  // the view scrolls to the link's anchor
    roRefuse,
    roRefuseScheme,  // refused without asking: the owner handles no links of the scheme
    roRefuseFrame,   // refused, worth a warning: a program page frames only the program's resources
    roRefuseForm,    // refused, worth a warning: a program page's form went past the bridge
    roRefuseUnasked,  // refused, worth a note: a content page moving itself with no user's click
};

struct TPageRequest {
    TPageTrust Trust = TPageTrust::ptContent;
    TRequestKind Kind = TRequestKind::rkOther;
    QUrl Url;
    // The main-frame navigation is the view's own load, which it awaits.
    bool OwnLoad = false;
    // The main-frame navigation going ahead; empty when none does.
    QUrl Loading;
    // The view has a link handler; without one, links are refused and anchors scrolled to.
    bool HasOwner = false;
    // The link handler's answer, once asked.
    std::optional<TLinkAction> Answer;
    // The request comes from a user's click (or key) on the page, not from the page itself.
    bool UserGesture = false;
    // The folder of the page's own files (the base of a book page); a content page's frames
    // load from there or from the program's resources.
    QUrl Folder;
    // A frame's navigation is a redirect: the frame moving itself (a refresh) or its server
    // moving the load on.
    bool Redirect = false;
    // A resource that is a picture, and a local folder whose pictures the page may show besides
    // its own files (the user's documents show those of the whole documents folder).
    bool Picture = false;
    QUrl PictureFolder;
};

class TBrowserPolicy {
  public:
    // Link schemes the owner handles (lower case); links of any other scheme are refused.
    void SetLinkSchemes(std::set<std::string> schemes) { FLinkSchemes = std::move(schemes); }
    bool HandlesScheme(std::string_view scheme) const;
    // Links a movie page may follow without its user, as "scheme://host" (the scheme compared
    // with case, the host without).
    void SetUnaskedLinks(std::set<std::string> links) { FUnaskedLinks = std::move(links); }
    bool IsUnaskedLink(const QUrl& url) const;

    TRequestOutcome Decide(const TPageRequest& request) const;

    // The sandbox every frame of a page of that trust gets (the frame element's "sandbox"), none
    // when its frames keep what the page allows. A content page's frames run nothing and move
    // themselves nowhere, whatever their address: a frame that refreshes itself ("about:srcdoc"
    // included, which the engine never asks about) refreshes at most once.
    static std::optional<std::string> FrameSandbox(TPageTrust trust);

  private:
    TRequestOutcome DecideResource(const TPageRequest& request) const;
    TRequestOutcome DecideForMovie(const TPageRequest& request) const;

    std::set<std::string> FLinkSchemes = {"http", "https", "file", "mailto", "bkmk"};
    std::set<std::string> FUnaskedLinks;
};

}  // namespace orinthe
