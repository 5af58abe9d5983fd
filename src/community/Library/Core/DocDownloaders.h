// Community library browsing and document download. A category's search page comes from the web
// server; a link of the program's own scheme ("or3...", the first three letters compared without
// case) on it downloads a document into the user's My Downloads folder, where it becomes a
// library document: its META information takes the browsed set and category, the library
// learns of the file, and the document is indexed.
//
// Download links: "or3://" host path "?" parameters, the parameters separated by "&" or "?":
// "fname" (form-encoded file name), "fsize", "fdy" "fdm" "fdd" "fth" "ftm" "fts" (the file's UTC
// time stamp; a part that is missing or not a number takes the present moment's, a date that
// does not exist is the present moment) and "category". Host and path joined are the file's
// path on the web server, percent-encoded where needed, so that the request always goes to the
// web server of the servers list.
//
// Target names: the file name form-decoded once more, reduced to its last component (after the
// last "\" or "/", a drive part removed), every "." but the last made "_". A name that is empty,
// "." or ".." after that, or holds a control character, is refused with the "unable to obtain"
// message, which names the link's name, and nothing is written. An existing target is a clash the user answers: Replace keeps
// the name (the old file is replaced only once the new one has arrived whole), Keep takes base +
// n + extension for the first free n, Cancel ends the download.
//
// A download runs in four steps, so that nothing waits for a dialog: PrepareDocumentDownload and
// ResolveDownloadClash on the GUI thread, TransferDocument on a worker, FinishDocumentDownload
// on the GUI thread once the transfer's dialog has closed. The META information and the library
// are reached through IDocumentInfoFiles and IDownloadLibrary, messages through IUserPrompter
// and ShowInternetError.
//
// Thread-safety: TransferDocument blocks on the network and touches nothing shared; the other
// steps are for the GUI thread.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/Books/MorvaTypes.h"
#include "platform/Files.h"

namespace orinthe {

struct TCommunityLibrarySources;

inline constexpr const char* BrowseCategoryReason = "Orinthe is ready to browse a category.";
inline constexpr const char* CommunityLibrarySearchPage = "clibsrch3";
inline constexpr const char* DocumentNotObtainedText =
    "Orinthe was unable to obtain the requested document.";
inline constexpr const char* DocumentNotObtainedReasonText =
    "Orinthe was unable to obtain the requested document. (%s)";
// Why a link's file is refused before anything is fetched.
inline constexpr const char* UnsavableNameReason =
    "the link names no file that can be saved: \"%s\"";
inline constexpr const char* NoDownloadsFolderReason = "there is no My Downloads folder";
inline constexpr const char* DocumentNotInLibraryText =
    "The file you attempted to download appears not to have downloaded correctly, and will not "
    "appear in the library. Try downloading the file again, and if the problem persists, please "
    "contact Technical Support.";
inline constexpr const char* DocumentNotIndexedText =
    "Orinthe was unable to hyperlink scripture references or create a searchable index for this "
    "file (%s), due to errors in the HTML markup. You can click on the link below for more "
    "information.";
inline constexpr const char* DocumentDownloadedText =
    "The document has been downloaded, and will appear in your library under My Downloads, in "
    "the %s category.";

// The search page of a category, and the frame's caption texts ("All Categories" below 0).
std::string CommunityLibraryPageURL(int32_t categoryID);
std::string CommunityLibraryCaptionText(int32_t categoryID, const std::string& categoryName);
std::string CommunityLibraryFrameCaption(const std::string& captionText);

struct TDocumentLink {
    std::string ServerPath;  // host + path as the link gives them
    std::string FileName;    // the "fname" parameter, form-decoded
    int64_t FileSize = 1;
    int32_t Category = 0;
    platform::TFileTime FileDate;
};

struct TNavigationDecision {
    // The address is a download link: the browser must not go there.
    bool Cancel = false;
    // Set when the link names a file (host and path both non-empty).
    std::optional<TDocumentLink> Link;
};

// What the browser does with an address; now supplies the missing date parts.
TNavigationDecision ParseDocumentLink(std::string_view url, platform::TFileTime now);

// The web server's address of a server path.
std::string DocumentURL(std::string_view serverPath);
// The name under which a link's file is saved; empty when it is refused.
std::string DownloadTargetName(std::string_view linkFileName);
// Folder + base + n + extension for the first n from 1 on that names no entry.
std::string FirstFreeNumberedName(const std::string& folder, const std::string& fileName);

enum class TClashChoice { Replace, Keep, Cancel };

// The META information of a document file.
class IDocumentInfoFiles {
  public:
    virtual ~IDocumentInfoFiles() = default;
    // Drops a UTF-8 byte-order mark from a file whose text is Windows-1252.
    virtual void StripBOMFromWindows1252File(const std::string& fileName) = 0;
    // Writes the set and category numbers into the file's META information, nothing else.
    virtual void UpdateDocumentCategory(const std::string& fileName, int32_t setID,
                                        int32_t categoryID) = 0;
};

// The program's META information of document files: the reader's document information, of which
// only the set and category are written.
class TMetaTagsInfoFiles : public IDocumentInfoFiles {
  public:
    void StripBOMFromWindows1252File(const std::string& fileName) override;
    void UpdateDocumentCategory(const std::string& fileName, int32_t setID,
                                int32_t categoryID) override;
};

// The library's side of a downloaded document.
class IDownloadLibrary {
  public:
    virtual ~IDownloadLibrary() = default;
    // Tells the library about the HTML files of the downloads folder.
    virtual void SyncDownloads(const std::string& folder) = 0;
    // The library book of the file; nullopt when the library has none.
    virtual std::optional<TBookID> FindByFileName(const std::string& fileName) = 0;
    // False when the document could not be indexed.
    virtual bool IndexDocument(const std::string& fileName, TBookID book) = 0;
};

// The program's library manager (SyncFolderWithLibrary, FindByFileName, IndexDocument).
class TProgramDownloadLibrary : public IDownloadLibrary {
  public:
    void SyncDownloads(const std::string& folder) override;
    std::optional<TBookID> FindByFileName(const std::string& fileName) override;
    bool IndexDocument(const std::string& fileName, TBookID book) override;
};

struct TDocDownloadContext {
    int32_t SetID = 0;  // of the category being browsed
    int32_t CategoryID = 0;
    IDocumentInfoFiles& Info;
    IDownloadLibrary& Library;
    // Where the closing message's category tree takes its sets from; null for the program's.
    const TCommunityLibrarySources* Sources = nullptr;
};

enum class TDocDownloadOutcome {
    Refused,       // a name that cannot be saved, or no downloads folder
    Cancelled,     // at the clash question, or during the transfer
    Failed,        // the transfer failed; the message said why
    NotInLibrary,  // saved, but the library does not list it
    NotIndexed,    // in the library, without an index
    Done,
};

// Where a link's file goes.
struct TDocDownloadPlan {
    // Done: go on; Refused or Failed: the user was told and nothing was written.
    TDocDownloadOutcome Outcome = TDocDownloadOutcome::Done;
    std::string URL;
    std::string Folder;  // My Downloads, with its separator
    std::string FileName;
    std::string Target;
    bool Clash = false;  // Target exists: ask before the transfer
    platform::TFileTime FileDate;
};

// The target in the My Downloads folder (created when missing).
TDocDownloadPlan PrepareDocumentDownload(const TDocumentLink& link);
// The clash's answer: Keep moves the target to the first free numbered name; false for Cancel.
bool ResolveDownloadClash(TDocDownloadPlan& plan, TClashChoice choice);

struct TDocTransfer {
    TDocDownloadOutcome Outcome = TDocDownloadOutcome::Failed;  // Done, Cancelled or Failed
    std::string Message;  // for Failed: what to tell the user
};
// Fetches the file to the target (an existing one stays until the new one is whole) and sets its
// date. Progress gets the whole length (0 when unknown) and the bytes so far; Cancelled is asked
// at every block and at least once a second, and a cancel seen at any point keeps the old file.
// Both are called on the worker.
TDocTransfer TransferDocument(const TDocDownloadPlan& plan,
                              const std::function<void(int64_t total, int64_t current)>& progress,
                              const std::function<bool()>& cancelled);

// After the transfer: a failure is told; a fetched file gets the set and category, joins the
// library and is indexed, and the user is told where it went. Every outcome but Cancelled has
// told the user. An error raised by the META step or the library reaches the caller (the
// downloaded file stays).
TDocDownloadOutcome FinishDocumentDownload(const TDocDownloadPlan& plan,
                                           const TDocTransfer& transfer,
                                           const TDocDownloadContext& context);

}  // namespace orinthe
