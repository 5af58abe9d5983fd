/*
 * Turns a download link into a saved, categorised and indexed library document. ParseDocumentLink
 * splits the address into a TDocumentLink, from which PrepareDocumentDownload builds a plan
 * holding the URL, the target and the date. The plan then passes through ResolveDownloadClash,
 * which may change the target, and TransferDocument, whose result FinishDocumentDownload turns
 * into messages and library work. The steps share no state beyond the plan and the transfer
 * result, so the caller must carry both along and stop when an outcome says so.
 */
#include "community/Library/Core/DocDownloaders.h"

#include <cctype>
#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <system_error>

#include "community/Library/Core/CLCategories.h"
#include "engine/Books/FileTypes.h"
#include "engine/Documents/DocCompiler.h"
#include "engine/Library/LibraryManagers.h"
#include "engine/Library/TreeMonitors.h"
#include "engine/UserPrompts.h"
#include "foundation/GlobalUtils.h"
#include "foundation/Links/ExternalPages.h"
#include "foundation/Links/LinkUtils.h"
#include "foundation/Settings/MorvaPaths.h"
#include "maintenance/Connections/Core/GeneralConnections.h"
#include "maintenance/Downloads/Core/HTTPDownloaders.h"
#include "reading/Pages/Core/DocUtils.h"
#include "reading/Pages/Core/MetaTags.h"

namespace orinthe {
namespace {

// The cast matters: isalnum is undefined for the negative values a plain char can hold.
bool IsSchemeChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
}

// The UTC moment of the six parts, each missing one taken from now; nullopt for no such moment.
std::optional<platform::TFileTime> MomentOf(const std::optional<int32_t> parts[6],
                                            platform::TFileTime now) {
    using namespace std::chrono;
    const sys_days today = floor<days>(now);
    const year_month_day ymd(today);
    const hh_mm_ss<seconds> time(floor<seconds>(now - today));
    const int32_t defaults[6] = {int32_t(ymd.year()),
                                 int32_t(unsigned(ymd.month())),
                                 int32_t(unsigned(ymd.day())),
                                 int32_t(time.hours().count()),
                                 int32_t(time.minutes().count()),
                                 int32_t(time.seconds().count())};
    int32_t v[6];
    for (int i = 0; i < 6; ++i) v[i] = parts[i].value_or(defaults[i]);
    // The range check comes before the casts below because the chrono month and day types hold
    // only small values reliably. A day that merely exceeds its month, such as 31 April, passes
    // here and is caught by date.ok().
    if (v[0] < 1 || v[0] > 9999 || v[1] < 1 || v[1] > 12 || v[2] < 1 || v[2] > 31) return {};
    year_month_day date{year(v[0]), month(unsigned(v[1])), day(unsigned(v[2]))};
    if (!date.ok() || v[3] < 0 || v[3] > 23 || v[4] < 0 || v[4] > 59 || v[5] < 0 || v[5] > 59)
        return {};
    return sys_days(date) + hours(v[3]) + minutes(v[4]) + seconds(v[5]);
}

// The percent sign is left out on purpose, since DocumentURL has to see whether it starts an
// escape. "?" and "#" are left out as well and so get encoded, which keeps them part of the path.
bool IsUnreservedPathChar(unsigned char c) {
    return std::isalnum(c) ||
           std::string_view("-._~!$&'()*+,;=:@/").find(char(c)) != std::string_view::npos;
}

}  // namespace

std::string CommunityLibraryPageURL(int32_t categoryID) {
    return ProductPageURL(CommunityLibrarySearchPage,
                          "?searchtype=c&category=" + std::to_string(categoryID));
}

std::string CommunityLibraryCaptionText(int32_t categoryID, const std::string& categoryName) {
    return "Category: " + (categoryID < 0 ? std::string("All Categories") : categoryName);
}

std::string CommunityLibraryFrameCaption(const std::string& captionText) {
    return "Community Library - " + captionText;
}

TNavigationDecision ParseDocumentLink(std::string_view url, platform::TFileTime now) {
    TNavigationDecision decision;
    size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon < 3) return decision;
    for (size_t i = 0; i < colon; ++i)
        if (!IsSchemeChar(url[i])) return decision;
    if (!SameTextNoCase(url.substr(0, 3), "or3")) return decision;
    // From here on every return cancels the navigation, even when the link turns out to be
    // malformed and Link stays unset.
    decision.Cancel = true;

    std::string_view rest = url.substr(colon + 1);
    if (rest.substr(0, 2) != "//") return decision;
    rest.remove_prefix(2);
    // The order of the cuts matters: the fragment goes first, as it ends the query as well, and
    // the query goes before the search for a slash, so that a slash inside a parameter is not
    // taken for the start of the path.
    size_t fragment = rest.find('#');
    if (fragment != std::string_view::npos) rest = rest.substr(0, fragment);
    std::string_view query;
    size_t question = rest.find('?');
    if (question != std::string_view::npos) {
        query = rest.substr(question + 1);
        rest = rest.substr(0, question);
    }
    size_t slash = rest.find('/');
    std::string_view host = rest.substr(0, slash);
    std::string_view path =
        slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
    size_t at = host.rfind('@');
    if (at != std::string_view::npos) host.remove_prefix(at + 1);
    if (host.empty() || path.empty()) return decision;

    TDocumentLink link;
    link.ServerPath = std::string(host) + std::string(path);
    static constexpr std::string_view kDateNames[6] = {"fdy", "fdm", "fdd", "fth", "ftm", "fts"};
    std::optional<int32_t> parts[6];
    if (query.size() > 1) {
        size_t start = 0;
        // The last pair ends at the query's size, which puts start one past it and ends the loop.
        // Empty pairs match no name, and when a parameter is repeated its last value wins.
        while (start <= query.size()) {
            size_t end = query.find_first_of("&?", start);
            if (end == std::string_view::npos) end = query.size();
            std::string_view pair = query.substr(start, end - start);
            start = end + 1;
            size_t eq = pair.find('=');
            std::string_view name = pair.substr(0, eq);
            std::string_view value = eq == std::string_view::npos ? "" : pair.substr(eq + 1);
            if (SameTextNoCase(name, "fname")) {
                link.FileName = URLDecode(value);
            } else if (SameTextNoCase(name, "fsize")) {
                link.FileSize = ParseDecimalInteger(value).value_or(1);
            } else if (SameTextNoCase(name, "category")) {
                link.Category = ParseDecimalInteger(value).value_or(0);
            } else {
                // A value that is not a number stores nullopt, which MomentOf treats like a
                // missing part.
                for (int i = 0; i < 6; ++i)
                    if (SameTextNoCase(name, kDateNames[i])) parts[i] = ParseDecimalInteger(value);
            }
        }
    }
    // Parts are replaced singly only when missing; one impossible part discards them all. With
    // "fdm=13" the whole date becomes now, whatever the other parts say.
    link.FileDate = MomentOf(parts, now).value_or(now);
    decision.Link = std::move(link);
    return decision;
}

std::string DocumentURL(std::string_view serverPath) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string path;
    for (size_t i = 0; i < serverPath.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(serverPath[i]);
        // A percent sign followed by two hex digits is an escape the link already carries and is
        // copied as it is, so it is not encoded twice. Any other one becomes "%25": "a b%20c%"
        // turns into "a%20b%20c%25".
        bool escape = c == '%' && i + 2 < serverPath.size() && HexValue(serverPath[i + 1]) >= 0 &&
                      HexValue(serverPath[i + 2]) >= 0;
        if (IsUnreservedPathChar(c) || escape) {
            path += char(c);
        } else {
            path += '%';
            path += kHex[c >> 4];
            path += kHex[c & 15];
        }
    }
    while (!path.empty() && path.front() == '/') path.erase(0, 1);
    return ServerURL(path);
}

// Decoding comes first so that encoded separators are seen by the cuts below.
// "C:\docs\my.notes.htm" is reduced to "my.notes.htm" and then becomes "my_notes.htm"; "C:a.htm"
// has no separator and loses its drive part in the second cut.
std::string DownloadTargetName(std::string_view linkFileName) {
    std::string name = URLDecode(linkFileName);
    size_t sep = name.find_last_of("\\/");
    if (sep != std::string::npos) name.erase(0, sep + 1);
    if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0])))
        name.erase(0, 2);
    // This has to precede the dot replacement, which would turn ".." into "_." and let it through.
    if (name == "." || name == "..") return {};
    size_t last = name.rfind('.');
    for (size_t i = 0; i < name.size(); ++i)
        if (name[i] == '.' && i != last) name[i] = '_';
    // Catches names that the cuts have emptied, such as "dir/" or "C:".
    if (name.empty() || name == "." || name == "..") return {};
    for (char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return {};
    return name;
}

// The number goes before the last dot: with "notes1.htm" taken, "notes.htm" gives "notes2.htm".
// The folder must end with its separator, as the parts are simply joined. The name is only looked
// up, not reserved.
std::string FirstFreeNumberedName(const std::string& folder, const std::string& fileName) {
    size_t dot = fileName.rfind('.');
    std::string base = dot == std::string::npos ? fileName : fileName.substr(0, dot);
    std::string extension = dot == std::string::npos ? "" : fileName.substr(dot);
    for (int32_t n = 1; n < 100000; ++n) {
        std::string candidate = folder + base + std::to_string(n) + extension;
        if (!platform::EntryExists(candidate)) return candidate;
    }
    throw EInternalException("DocDownloaders: no free name for " + fileName);
}

void TMetaTagsInfoFiles::StripBOMFromWindows1252File(const std::string& fileName) {
    // The qualification is needed: without it the name would find this method itself and recurse
    // without end.
    orinthe::StripBOMFromWindows1252File(fileName);
}

void TMetaTagsInfoFiles::UpdateDocumentCategory(const std::string& fileName, int32_t setID,
                                                int32_t categoryID) {
    TDocumentInfo info;
    info.Set = setID;
    info.Category = categoryID;
    UpdateDocumentInfoFile(fileName, info, kInfoSet | kInfoCategory);
}

void TProgramDownloadLibrary::SyncDownloads(const std::string& folder) {
    // The manager can be null; the folder is then still synchronised, with no book list passed
    // along.
    TLibraryManager* library = LibraryManager();
    SyncFolderWithLibrary(
        folder, [](const std::string& name) { return IsHTMLFileName(name); },
        TBookOrigin::boDownload, "", library ? &library->Books() : nullptr);
}

// A missing library manager and an unlisted file give the same nullopt, so FinishDocumentDownload
// reports both as NotInLibrary.
std::optional<TBookID> TProgramDownloadLibrary::FindByFileName(const std::string& fileName) {
    TLibraryManager* library = LibraryManager();
    if (!library) return std::nullopt;
    TLibraryBookPtr book = library->Books().FindByFileName(fileName);
    if (!book) return std::nullopt;
    return book->GetBookID();
}

bool TProgramDownloadLibrary::IndexDocument(const std::string& fileName, TBookID book) {
    TCompileStatus status = orinthe::IndexDocument(fileName, book.Pub, book.Book, nullptr).Status;
    // Only these two statuses count as failure; a compile that ends in any other status is
    // accepted as indexed.
    return status != TCompileStatus::csFailed && status != TCompileStatus::csNoBody;
}

// The checks run before anything is created on disk. On an early return URL and Target are still
// empty, so the caller must look at Outcome before using the plan.
TDocDownloadPlan PrepareDocumentDownload(const TDocumentLink& link) {
    TDocDownloadPlan plan;
    plan.FileName = DownloadTargetName(link.FileName);
    plan.Folder = GetMorvaPath(cpMyDownloads);
    plan.FileDate = link.FileDate;
    if (plan.FileName.empty() || plan.Folder.empty()) {
        // When both the folder and the name are missing, the folder is the reason given.
        const std::string reason = plan.Folder.empty()
                                       ? std::string(NoDownloadsFolderReason)
                                       : FormatText(UnsavableNameReason, link.FileName);
        UserPrompter().OpenMessage(TPromptKind::pkInformation,
                                   FormatText(DocumentNotObtainedReasonText, reason));
        plan.Outcome = TDocDownloadOutcome::Refused;
        return plan;
    }
    std::error_code error;
    std::filesystem::create_directories(plan.Folder, error);
    // A folder that already exists is no error, so this is reached only when it could not be made
    // or examined.
    if (error) {
        UserPrompter().OpenMessage(TPromptKind::pkInformation,
                                   FormatText(DocumentNotObtainedReasonText, error.message()));
        plan.Outcome = TDocDownloadOutcome::Failed;
        return plan;
    }
    plan.URL = DocumentURL(link.ServerPath);
    plan.Target = plan.Folder + plan.FileName;
    plan.Clash = platform::EntryExists(plan.Target);
    return plan;
}

bool ResolveDownloadClash(TDocDownloadPlan& plan, TClashChoice choice) {
    switch (choice) {
        case TClashChoice::Cancel:
            plan.Outcome = TDocDownloadOutcome::Cancelled;
            return false;
        case TClashChoice::Keep:
            // Only Target moves to the numbered name; FileName keeps the original. The later steps
            // must therefore work from Target, as they do.
            plan.Target = FirstFreeNumberedName(plan.Folder, plan.FileName);
            break;
        case TClashChoice::Replace:
            break;
    }
    plan.Clash = false;
    return true;
}

TDocTransfer TransferDocument(const TDocDownloadPlan& plan,
                              const std::function<void(int64_t total, int64_t current)>& progress,
                              const std::function<bool()>& cancelled) {
    // The outcome starts as Failed, so the error returns below need to set only the message.
    TDocTransfer transfer;
    THTTPDownload download;
    download.SetKind(TDownloadKind::dkDocument);
    download.SetOnProgress([&](THTTPDownload&, int64_t total, int64_t current) {
        // Negative lengths are passed on as 0, so the callback never has to deal with them.
        if (progress) progress(total < 0 ? 0 : total, current < 0 ? 0 : current);
    });
    download.SetCancelQuery(cancelled);
    try {
        download.GetToFile(plan.URL, plan.Target);
    } catch (const std::exception& e) {
        transfer.Message = FormatText(DocumentNotObtainedReasonText, e.what());
        return transfer;
    }
    // Asked before the result is examined, so that a cancelled download is not reported to the
    // user as a failed one.
    if (download.Cancelled()) {
        transfer.Outcome = TDocDownloadOutcome::Cancelled;
        return transfer;
    }
    const THTTPDownloadResult& result = download.Result();
    if (!result.Success) {
        // Gives the status code alone or with its text, for example "404" or "404 Not Found".
        std::string reason = std::to_string(result.StatusCode);
        if (!result.StatusText.empty()) reason += " " + result.StatusText;
        transfer.Message = FormatText(DocumentNotObtainedReasonText, reason);
        return transfer;
    }
    try {
        platform::SetFileDate(plan.Target, plan.FileDate);
    } catch (const platform::EFileError&) {
        // The date is the server's; the document itself arrived.
    }
    transfer.Outcome = TDocDownloadOutcome::Done;
    return transfer;
}

TDocDownloadOutcome FinishDocumentDownload(const TDocDownloadPlan& plan,
                                           const TDocTransfer& transfer,
                                           const TDocDownloadContext& context) {
    // The worker only prepares the failure message; it is shown here because prompts belong to the
    // GUI thread. A cancelled transfer passes through the next check in silence.
    if (transfer.Outcome == TDocDownloadOutcome::Failed) {
        UserPrompter().OpenMessage(TPromptKind::pkInformation, transfer.Message);
        return transfer.Outcome;
    }
    if (transfer.Outcome != TDocDownloadOutcome::Done) return transfer.Outcome;
    const std::string& target = plan.Target;
    // Both edits of the file come before the synchronisation and the indexing, so that the library
    // meets the document with its set and category in place.
    context.Info.StripBOMFromWindows1252File(target);
    // The numbers are those of the category being browsed; the link's own "category" parameter is
    // not carried in the plan.
    context.Info.UpdateDocumentCategory(target, context.SetID, context.CategoryID);
    context.Library.SyncDownloads(plan.Folder);
    // The lookup has to follow the synchronisation, which is what makes a new file known, and it
    // supplies the book number that indexing needs.
    std::optional<TBookID> book = context.Library.FindByFileName(target);
    if (!book) {
        UserPrompter().OpenMessage(TPromptKind::pkInformation, DocumentNotInLibraryText);
        return TDocDownloadOutcome::NotInLibrary;
    }
    // A document that cannot be indexed stays on disk and in the library; only the outcome and the
    // message differ.
    if (!context.Library.IndexDocument(target, *book)) {
        ShowInternetError(
            FormatText(DocumentNotIndexedText, std::filesystem::path(target).filename().string()));
        return TDocDownloadOutcome::NotIndexed;
    }
    // The tree is loaded just to spell out the category's path in the closing message, so the
    // earlier outcomes do without it.
    std::unique_ptr<TCommunityLibraryTree> tree =
        context.Sources ? LoadCommunityLibraryTree(*context.Sources) : LoadCommunityLibraryTree();
    UserPrompter().OpenMessage(
        TPromptKind::pkInformation,
        FormatText(DocumentDownloadedText,
                   tree->GetCategoryPath(context.SetID, context.CategoryID)));
    return TDocDownloadOutcome::Done;
}

}  // namespace orinthe
