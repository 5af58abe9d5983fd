// The catalogue update: the server's catalogue version page against "products.ini", and when they
// differ the named catalogue file downloaded into the Products folder (a zip is unpacked there),
// then the book list copy. The version page gives "version" (-1 when missing or no number) and
// "filename", which must be one plain file name; anything else downloads nothing.
//
// Thread-safety: Execute blocks for the transfers; run it off the GUI thread. The hooks are
// called from that thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace orinthe {

enum TCatalogStatus { csUpdated, csUpToDate, csIncomplete };

inline constexpr const char* CatalogVersionPage = "catalogs/catalogversion2";
inline constexpr const char* CatalogDownloadCaption = "Downloading product catalog";
inline constexpr const char* CatalogCheckingText = "Checking for updates...";
inline constexpr const char* CatalogIncompleteText =
    "The add-on book catalog could not be updated.";
// The most bytes the catalogue file (and what its archive unpacks to) may take.
inline constexpr uint64_t kCatalogByteLimit = uint64_t{64} << 20;

struct TCatalogUpdateHooks {
    std::function<void(const std::string& text)> BeginBusy;
    std::function<void()> EndBusy;
    // Fetches the URL into the folder under the caption, at most limit bytes; true on success.
    // By default a download without a window.
    std::function<bool(const std::string& url, const std::string& folder,
                       const std::string& caption, uint64_t limit)>
        Download;
};

class TCatalogUpdater {
  public:
    explicit TCatalogUpdater(TCatalogUpdateHooks hooks = {});
    TCatalogStatus Execute();
    int32_t ServerVersion() const { return FServerVersion; }
    const std::string& FileName() const { return FFileName; }

  private:
    void ReadVersionPage();

    TCatalogUpdateHooks FHooks;
    int32_t FServerVersion = -1;
    std::string FFileName;
};

TCatalogStatus CheckCatalogStatus(const TCatalogUpdateHooks& hooks = {});
// "csUpdated", "csUpToDate" or "csIncomplete", for the start-up log.
std::string CatalogStatusName(TCatalogStatus status);

// The download without a window; a file or archive above the limit fails.
bool DownloadCatalogFile(const std::string& url, const std::string& folder,
                         const std::string& caption, uint64_t limit);

}  // namespace orinthe
