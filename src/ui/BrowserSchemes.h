// The browser engine's set-up and the program's own URL schemes: "orres:" serves the program's
// pictures and other page resources (in place of res:// resources), "orpage:" serves pages handed
// over as strings too large for a data URL, "bkmk:" is the bookmark-marker link form and "lb:"
// that of the book properties pages, "or3" that of the atlas movies' commands; those three are
// never loaded, only reported.
// InitBrowserEngine must run before the QApplication exists; the rest runs on the GUI thread
// only.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <filesystem>
#include <optional>
#include <string>

class QWebEngineProfile;

namespace orinthe {

inline constexpr const char* kResourceScheme = "orres";
inline constexpr const char* kPageScheme = "orpage";
inline constexpr const char* kBookmarkScheme = "bkmk";
inline constexpr const char* kLibraryLinkScheme = "lb";
inline constexpr const char* kAtlasCommandScheme = "or3";

// Registers the schemes above and the application attributes WebEngine needs, and holds back the
// shared OpenGL context (BrowserCompositing). Call once, before the QApplication is created.
void InitBrowserEngine();

// The one in-memory profile every browser view uses, with the scheme handlers installed and the
// spelling check of editable pages as the spelling settings say. Owned by the application object;
// created on first use.
QWebEngineProfile* BrowserProfile();

// The folder of the engine's spelling dictionaries: the program folder's "Dictionaries".
std::string LiveSpellingDictionaryFolder();

// At the program's end, after its windows and before the application object: views whose
// deletion is still posted go now, any view left (a window nobody owns) goes, then the profile,
// so that no page outlives its profile (the engine warns and may crash otherwise).
void ReleaseBrowserProfile();

// A resource the "orres:" scheme serves: its bytes and MIME type.
struct TBrowserResource {
    QByteArray Data;
    QByteArray MimeType;
};

// The resources of "orres:NAME". Named entries (compared without case) come first; otherwise NAME
// is a relative file name inside the resource folder. Names that leave the folder are refused.
class TBrowserResources {
  public:
    static void SetFolder(const std::filesystem::path& folder);
    static void Add(const std::string& name, const QByteArray& data, const QByteArray& mimeType);
    static void Remove(const std::string& name);
    static void Clear();
    // The resource for a name, or none.
    static std::optional<TBrowserResource> Find(const std::string& name);
    // The address of a resource, for pages: "orres:" + name.
    static QUrl Url(const std::string& name);
};

// The file for a relative name inside folder, or none when the name is empty, absolute, or leads
// outside the folder (also through a symbolic link).
std::optional<std::filesystem::path> ResolveInside(const std::filesystem::path& folder,
                                                   const std::string& name);

// The MIME type for a file name by its extension; "application/octet-stream" when unknown.
QByteArray MimeTypeForFile(const std::string& fileName);

// Pages of the "orpage:" scheme: a page is stored under a key until it is dropped.
class TPageStore {
  public:
    // Stores the page and returns its address.
    static QUrl Add(const QByteArray& html);
    static void Drop(const QUrl& url);
    static std::optional<QByteArray> Find(const QUrl& url);
    static std::size_t Count();
};

}  // namespace orinthe
