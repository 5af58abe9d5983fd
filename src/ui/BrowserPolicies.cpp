#include "ui/BrowserPolicies.h"

#include <QLatin1String>

#include "foundation/GlobalUtils.h"
#include "platform/Files.h"
#include "ui/BrowserSchemes.h"

namespace orinthe {

namespace {

// Schemes a view can load itself, as a page or inside one.
bool IsLoadableScheme(const QString& scheme) {
    static const std::set<QString> loadable = {"file", "http",          "https",    "about",
                                               "data", kResourceScheme, kPageScheme};
    return loadable.count(scheme.toLower()) > 0;
}

bool IsWebScheme(const QString& scheme) {
    const QString s = scheme.toLower();
    return s == "http" || s == "https";
}

bool IsResourceScheme(const QString& scheme) {
    return scheme.compare(QLatin1String(kResourceScheme), Qt::CaseInsensitive) == 0;
}

// The address lies inside the folder: a local one with every link resolved, or a web one of the
// same host.
bool IsInFolder(const QUrl& url, const QUrl& folder) {
    if (!folder.isValid() || folder.isEmpty() ||
        url.scheme().compare(folder.scheme(), Qt::CaseInsensitive) != 0 ||
        url.host().compare(folder.host(), Qt::CaseInsensitive) != 0 || url.port() != folder.port())
        return false;
    if (url.isLocalFile()) {
        const QString base = folder.adjusted(QUrl::RemoveFilename).toLocalFile();
        return platform::ResolveInFolder(base.toStdString(), url.toLocalFile().toStdString())
            .has_value();
    }
    const QString path = url.adjusted(QUrl::NormalizePathSegments).path();
    QString base = folder.adjusted(QUrl::NormalizePathSegments | QUrl::RemoveFilename).path();
    if (!base.endsWith(QLatin1Char('/'))) base += QLatin1Char('/');
    return !path.contains(QLatin1String("/../")) && path.startsWith(base);
}

bool IsInlineScheme(const QString& scheme) {
    const QString s = scheme.toLower();
    return s == "data" || s == "blob";
}

}  // namespace

bool TBrowserPolicy::HandlesScheme(std::string_view scheme) const {
    return FLinkSchemes.count(LowerCaseAsciiText(scheme)) > 0;
}

bool TBrowserPolicy::IsUnaskedLink(const QUrl& url) const {
    return FUnaskedLinks.count((url.scheme() + "://" + url.host()).toStdString()) > 0;
}

TRequestOutcome TBrowserPolicy::Decide(const TPageRequest& request) const {
    using K = TRequestKind;
    using O = TRequestOutcome;
    if (request.Kind == K::rkResource) return DecideResource(request);
    if (request.Trust == TPageTrust::ptMovie) return DecideForMovie(request);
    const bool program = request.Trust == TPageTrust::ptProgram;
    const QString scheme = request.Url.scheme();
    // A page at the program's trust is left only through a load of the view's own, which sets
    // the trust of the next page before that page exists: a navigation is made again as one.
    const O goAhead = program ? O::roLoadLater : O::roAllowAsContent;
    // The owner answers links of its schemes only; a link it follows is loaded when the view can
    // load its scheme.
    const auto link = [&](O followed) {
        if (!HandlesScheme(scheme.toStdString())) return O::roRefuseScheme;
        if (request.HasOwner && !request.Answer) return O::roAskOwner;
        if (request.Answer.value_or(TLinkAction::laRefuse) != TLinkAction::laFollow ||
            !IsLoadableScheme(scheme))
            return O::roRefuse;
        return followed;
    };

    switch (request.Kind) {
        case K::rkSubFrame:
            // A frame that refreshes itself, or that another refreshes, would load forever.
            if (request.Redirect) return O::roRefuseUnasked;
            // A frame of a program page would share its trust (and, from its address, its
            // scripts). Once a content load has started, the page's scripts are off for the page
            // leaving too.
            if (program) return IsResourceScheme(scheme) ? O::roAllow : O::roRefuseFrame;
            // A book's page frames its own files; "about:" is the blank or inline frame.
            return IsResourceScheme(scheme) || scheme.compare("about", Qt::CaseInsensitive) == 0 ||
                           IsInFolder(request.Url, request.Folder)
                       ? O::roAllow
                       : O::roRefuse;
        case K::rkPageAnchor:
            if (request.HasOwner && !request.Answer) return O::roAskOwner;
            return request.Answer.value_or(TLinkAction::laFollow) == TLinkAction::laFollow
                       ? O::roScrollToAnchor
                       : O::roRefuse;
        case K::rkPageLink:
            return link(O::roLoadAsContent);
        case K::rkPageForm:
            // Only program pages send their forms through the bridge.
            return program ? link(O::roLoadAsContent) : O::roRefuse;
        default:
            break;
    }

    // The main frame.
    if (request.OwnLoad) return O::roAllow;
    switch (request.Kind) {
        case K::rkRedirect:
            if (IsWebScheme(request.Loading.scheme())) {
                // A server moving a load on (or the page it loads moving itself while it loads):
                // to web pages only, and the page it reaches is not the one the program asked
                // for.
                return IsWebScheme(scheme) ? goAhead : O::roRefuse;
            }
            // The page moving itself (a refresh, a script setting its location): a link of a
            // program page; a content page follows nothing without a user.
            if (!program) return O::roRefuseUnasked;
            return link(goAhead);
        case K::rkLinkClicked:
            // Links the bridge did not catch (it was not running yet).
            if (!program && !request.UserGesture) return O::roRefuseUnasked;
            return link(goAhead);
        case K::rkFormSubmitted:
            // The bridge sends the forms of program pages; this one went past it.
            if (program) return O::roRefuseForm;
            return request.UserGesture ? link(goAhead) : O::roRefuseUnasked;
        default:
            // Reloads and history moves: not without the owner.
            return O::roRefuse;
    }
}

std::optional<std::string> TBrowserPolicy::FrameSandbox(TPageTrust trust) {
    // Program and movie pages frame the program's resources only, which may run their scripts.
    if (trust != TPageTrust::ptContent) return std::nullopt;
    // Without "allow-scripts" the engine refuses a frame's refresh; the page still reads its
    // frames, and a user's click may still lead the whole page on (to the owner).
    return "allow-same-origin allow-top-navigation-by-user-activation";
}

TRequestOutcome TBrowserPolicy::DecideResource(const TPageRequest& request) const {
    using O = TRequestOutcome;
    const QString scheme = request.Url.scheme();
    if (IsResourceScheme(scheme) || IsInlineScheme(scheme)) return O::roAllow;
    if (request.Trust == TPageTrust::ptMovie) return O::roRefuse;
    if (request.Folder.isLocalFile()) {
        if (!request.Url.isLocalFile()) return O::roRefuse;
        if (IsInFolder(request.Url, request.Folder)) return O::roAllow;
        return request.Picture && request.PictureFolder.isLocalFile() &&
                       IsInFolder(request.Url, request.PictureFolder)
                   ? O::roAllow
                   : O::roRefuse;
    }
    return IsWebScheme(scheme) ? O::roAllow : O::roRefuse;
}

TRequestOutcome TBrowserPolicy::DecideForMovie(const TPageRequest& request) const {
    using K = TRequestKind;
    using O = TRequestOutcome;
    const QString scheme = request.Url.scheme();
    if (request.Kind == K::rkSubFrame)
        return request.Redirect           ? O::roRefuseUnasked
               : IsResourceScheme(scheme) ? O::roAllow
                                          : O::roRefuseFrame;
    if (request.Kind == K::rkPageAnchor)
        return request.HasOwner && !request.Answer ? O::roAskOwner : O::roScrollToAnchor;
    if (request.OwnLoad) return O::roAllow;
    if (request.Kind == K::rkPageForm || request.Kind == K::rkFormSubmitted ||
        request.Kind == K::rkReload || request.Kind == K::rkBackForward)
        return O::roRefuse;
    if (!request.UserGesture && !IsUnaskedLink(request.Url)) return O::roRefuseUnasked;
    // The owner handles what the movie asks for; the page itself never leaves.
    if (!HandlesScheme(scheme.toStdString())) return O::roRefuseScheme;
    if (request.HasOwner && !request.Answer) return O::roAskOwner;
    return O::roRefuse;
}

}  // namespace orinthe
