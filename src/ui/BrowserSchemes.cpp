/*
 * Sets up the web engine and answers the program's own URL schemes. The schemes are registered
 * before the application object exists; the one profile is built at first use, with handlers that
 * answer from two tables in memory. Callers fill those tables through static methods, and a
 * handler looks a name up at the moment of the request, so a change shows in the next load. At the
 * end the views are deleted before the profile they use.
 */
#include "ui/BrowserSchemes.h"

#include <QApplication>
#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>

#include <map>
#include <system_error>
#include <vector>

#include "foundation/GlobalUtils.h"
#include "foundation/Settings/DataPaths.h"
#include "platform/Files.h"
#include "ui/BrowserCompositing.h"
#include "ui/LiveSpellings.h"

namespace orinthe {

namespace {

// Named is keyed by the lower-case name, so adding, removing and finding fold the case first. An
// empty Folder means that the named entries alone are served.
struct TResourceTable {
    std::filesystem::path Folder;
    std::map<std::string, TBrowserResource> Named;
};

TResourceTable& Resources() {
    static TResourceTable table;
    return table;
}

// Next only grows, so the address of a dropped page is not given out again: a late request for it
// finds nothing instead of some other page.
struct TPageTable {
    uint64_t Next = 1;
    std::map<QString, QByteArray> Pages;
};

TPageTable& Pages() {
    static TPageTable table;
    return table;
}

// The engine reads the reply after this returns. The buffer is a child of the job, which keeps the
// bytes alive for that time and frees them with the request.
void ReplyWith(QWebEngineUrlRequestJob* job, const QByteArray& data, const QByteArray& mime) {
    auto* buffer = new QBuffer(job);
    buffer->setData(data);
    buffer->open(QIODevice::ReadOnly);
    job->reply(mime, buffer);
}

class TResourceSchemeHandler : public QWebEngineUrlSchemeHandler {
  public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
    void requestStarted(QWebEngineUrlRequestJob* job) override {
        // The scheme has the Path syntax, so path() is all that follows the colon, with percent
        // signs decoded: "orres:icons/a%20b.png" asks for "icons/a b.png".
        const std::string name = job->requestUrl().path().toStdString();
        if (auto resource = TBrowserResources::Find(name))
            ReplyWith(job, resource->Data, resource->MimeType);
        else
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    }
};

class TPageSchemeHandler : public QWebEngineUrlSchemeHandler {
  public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
    void requestStarted(QWebEngineUrlRequestJob* job) override {
        if (auto page = TPageStore::Find(job->requestUrl()))
            ReplyWith(job, *page, "text/html");
        else
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    }
};

// Addresses that are commands for the view, never pages: the engine hands their navigations to
// the view (which refuses them as loads) only when the scheme has a handler.
class TRefusingSchemeHandler : public QWebEngineUrlSchemeHandler {
  public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
    void requestStarted(QWebEngineUrlRequestJob* job) override {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
    }
};

}  // namespace

void InitBrowserEngine() {
    // Resources and big pages are local: network pages cannot load them, and big pages may load
    // the book's files like a page file would.
    QWebEngineUrlScheme resource(kResourceScheme);
    resource.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    resource.setFlags(QWebEngineUrlScheme::LocalScheme);
    QWebEngineUrlScheme::registerScheme(resource);

    QWebEngineUrlScheme page(kPageScheme);
    page.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    page.setFlags(QWebEngineUrlScheme::LocalScheme | QWebEngineUrlScheme::LocalAccessAllowed);
    QWebEngineUrlScheme::registerScheme(page);

    // Registered only so that the engine hands these links to the page instead of the desktop.
    QWebEngineUrlScheme bookmark(kBookmarkScheme);
    bookmark.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    QWebEngineUrlScheme::registerScheme(bookmark);
    QWebEngineUrlScheme library(kLibraryLinkScheme);
    library.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    QWebEngineUrlScheme::registerScheme(library);
    // The atlas movies' commands ("or3://city/Jerusalem"), never loaded.
    QWebEngineUrlScheme atlas(kAtlasCommandScheme);
    atlas.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    QWebEngineUrlScheme::registerScheme(atlas);

    // Qt reads this attribute while it builds the application object; set later it has no effect.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Made when the first view knows how it composites.
    HoldOpenGLShareContext();
}

std::string LiveSpellingDictionaryFolder() {
    return GetProgramFolder() + "Dictionaries";
}

namespace {

// A guarded pointer: it turns null when the application object deletes the profile as its child,
// so no caller gets a dangling address.
QPointer<QWebEngineProfile>& ProfileSlot() {
    static QPointer<QWebEngineProfile> profile;
    return profile;
}

}  // namespace

QWebEngineProfile* BrowserProfile() {
    QPointer<QWebEngineProfile>& profile = ProfileSlot();
    if (!profile) {
        // Before the engine starts: it reads the scene graph's choice once.
        ChooseBrowserCompositing();
        // The engine reads its dictionary folder once, as the first profile starts it.
        PrepareLiveSpellingFolder();
        // Off the record: nothing of what pages do is written to disk.
        profile = new QWebEngineProfile(QCoreApplication::instance());
        // A profile made without a storage name is off the record by itself; these two lines say
        // so outright for the cache and the cookies.
        profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        // The profile does not take ownership of an installed handler. Each one is therefore made
        // as its child, to live as long as it may be called.
        profile->installUrlSchemeHandler(kResourceScheme, new TResourceSchemeHandler(profile));
        profile->installUrlSchemeHandler(kPageScheme, new TPageSchemeHandler(profile));
        profile->installUrlSchemeHandler(kAtlasCommandScheme, new TRefusingSchemeHandler(profile));
        SetUpLiveSpelling(profile);
    }
    return profile;
}

void ReleaseBrowserProfile() {
    QPointer<QWebEngineProfile>& profile = ProfileSlot();
    if (!profile) return;
    // Posted deletions run first, so that the list below does not collect views which are about to
    // go anyway.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Guarded pointers, because deleting one view may take another with it as its child. That
    // entry then reads null, and deleting null does nothing.
    std::vector<QPointer<QWebEngineView>> views;
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* view = qobject_cast<QWebEngineView*>(widget)) views.emplace_back(view);
    for (const QPointer<QWebEngineView>& view : views) delete view.data();
    // This also empties the slot: a second release returns at once, while a call of BrowserProfile
    // would build a new profile.
    delete profile.data();
}

void TBrowserResources::SetFolder(const std::filesystem::path& folder) {
    Resources().Folder = folder;
}

void TBrowserResources::Add(const std::string& name, const QByteArray& data,
                            const QByteArray& mimeType) {
    // An entry whose name differs only in case is replaced: "Logo.png" added after "logo.png"
    // leaves one entry.
    Resources().Named[LowerCaseAsciiText(name)] = TBrowserResource{data, mimeType};
}

void TBrowserResources::Remove(const std::string& name) {
    Resources().Named.erase(LowerCaseAsciiText(name));
}

// Forgets the folder as well as the named entries, so files are served again only after another
// SetFolder.
void TBrowserResources::Clear() {
    Resources() = TResourceTable{};
}

std::optional<TBrowserResource> TBrowserResources::Find(const std::string& name) {
    const TResourceTable& table = Resources();
    if (auto it = table.Named.find(LowerCaseAsciiText(name)); it != table.Named.end())
        return it->second;
    // With an empty folder the join in ResolveInside would yield the bare relative name, which no
    // longer says which folder it belongs to.
    if (table.Folder.empty()) return std::nullopt;
    auto file = ResolveInside(table.Folder, name);
    if (!file) return std::nullopt;
    QFile f(QString::fromStdString(file->string()));
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    return TBrowserResource{f.readAll(), MimeTypeForFile(file->filename().string())};
}

QUrl TBrowserResources::Url(const std::string& name) {
    return QUrl(QString(kResourceScheme) + ":" + QString::fromStdString(name));
}

std::optional<std::filesystem::path> ResolveInside(const std::filesystem::path& folder,
                                                   const std::string& name) {
    namespace fs = std::filesystem;
    if (name.empty()) return std::nullopt;
    const fs::path relative(name);
    // Joining a rooted name would throw the folder away: "/data" joined with "/etc/x" is "/etc/x".
    // On Windows "C:x" has a root name without being absolute, hence three tests.
    if (relative.is_absolute() || relative.has_root_name() || relative.has_root_directory())
        return std::nullopt;
    const std::optional<std::string> full =
        platform::ResolveInFolder(folder.string(), (folder / relative).string());
    // A refused name and a file that does not exist give the same empty result, so callers cannot
    // tell them apart.
    if (!full || !platform::FileExists(*full)) return std::nullopt;
    return fs::path(*full);
}

QByteArray MimeTypeForFile(const std::string& fileName) {
    static const std::map<std::string, QByteArray> types = {
        {".gif", "image/gif"},      {".png", "image/png"},    {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},    {".bmp", "image/bmp"},    {".svg", "image/svg+xml"},
        {".ico", "image/x-icon"},   {".webp", "image/webp"},  {".css", "text/css"},
        {".htm", "text/html"},      {".html", "text/html"},   {".txt", "text/plain"},
        {".js", "text/javascript"}, {".ttf", "font/ttf"},     {".otf", "font/otf"},
        {".woff", "font/woff"},     {".woff2", "font/woff2"}, {".mp3", "audio/mpeg"},
        {".wav", "audio/wav"},      {".mp4", "video/mp4"},    {".wasm", "application/wasm"},
        {".swf", "application/x-shockwave-flash"},
    };
    // The last extension counts, in lower case: "map.old.GIF" is looked up as ".gif". A name such
    // as ".css" has no extension for the library and gets the default type.
    const std::string ext =
        LowerCaseAsciiText(std::filesystem::path(fileName).extension().string());
    if (auto it = types.find(ext); it != types.end()) return it->second;
    return "application/octet-stream";
}

// The first page gets the key "1" and the address "orpage:1". Its bytes stay in memory until Drop,
// so whoever adds a page must also drop it.
QUrl TPageStore::Add(const QByteArray& html) {
    TPageTable& table = Pages();
    const QString key = QString::number(table.Next++);
    table.Pages[key] = html;
    return QUrl(QString(kPageScheme) + ":" + key);
}

void TPageStore::Drop(const QUrl& url) {
    Pages().Pages.erase(url.path());
}

std::optional<QByteArray> TPageStore::Find(const QUrl& url) {
    const TPageTable& table = Pages();
    // The key is the path alone, so without this test "orres:1" would find the first stored page.
    if (url.scheme() != kPageScheme) return std::nullopt;
    if (auto it = table.Pages.find(url.path()); it != table.Pages.end()) return it->second;
    return std::nullopt;
}

std::size_t TPageStore::Count() {
    return Pages().Pages.size();
}

}  // namespace orinthe
