/*
 * Turns the text of a link into a TJumpTarget, then acts on it. Resolve splits the link and tests
 * in a fixed order: book links go to ResolveParams, local names to ResolveFile, then web
 * addresses, and what remains gets a refusal text. JumpTo runs Resolve and passes the outcome to
 * the handler, the browser or the log, while ResolveLink takes only the book and the parameters
 * from it. The parameter lines travel inside the target and ResolveParams rewrites some of them,
 * so a handler may see values that differ from the link's.
 */
#include "engine/Links/JumpManagers.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <limits>
#include <string_view>
#include <system_error>

#include "engine/Library/LibraryManagers.h"
#include "engine/UserPrompts.h"
#include "foundation/GlobalUtils.h"
#include "foundation/Links/ExternalPages.h"
#include "foundation/Links/LinkUtils.h"
#include "foundation/Logs/AppLogs.h"
#include "foundation/Settings/DataPaths.h"
#include "platform/Files.h"

namespace orinthe {
namespace {

namespace fs = std::filesystem;

// A whole decimal number, optionally signed; anything else (blanks included) is no number.
bool ParseNumber(std::string_view text, int64_t& value) {
    // from_chars takes a leading minus but no plus, so the plus is stripped here; "+5" gives 5,
    // while "+-5" must be turned away by hand or it would pass as -5.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') return false;
    }
    if (text.empty()) return false;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Both tests are needed: from_chars stops at the first foreign character without an error, so
    // "12a" would otherwise count as 12.
    return error == std::errc() && end == text.data() + text.size();
}

// A parameter that is absent, malformed or too large for 32 bits gives the missing value:
// "5000000000" parses as a 64-bit number but then fails the range test, instead of being cut to a
// wrong identifier.
int32_t IntParam(const TParamLines& params, const char* name, int32_t missing) {
    int64_t value = 0;
    if (!ParseNumber(GetParamValue(params, name), value) ||
        value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
        return missing;
    return static_cast<int32_t>(value);
}

bool IsLocalHost(const std::string& host) {
    return host.empty() || SameTextNoCase(host, "localhost");
}

bool HoldsControlByte(std::string_view text) {
    // Without the cast, bytes above 0x7F would be negative where char is signed, and every
    // non-ASCII UTF-8 name would count as holding a control byte.
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

}  // namespace

int32_t FindParam(const TParamLines& params, std::string_view name) {
    for (size_t i = 0; i < params.size(); ++i) {
        std::string_view line = params[i];
        size_t eq = line.find('=');
        // Lines without an equals sign have no name and are passed over.
        if (eq != std::string_view::npos && SameTextNoCase(line.substr(0, eq), name))
            return static_cast<int32_t>(i);
    }
    return -1;
}

// Unlike an empty result of GetParamValue, this tells a parameter with an empty value from one
// that is absent.
bool HasParam(const TParamLines& params, std::string_view name) {
    return FindParam(params, name) >= 0;
}

std::string GetParamValue(const TParamLines& params, const std::string& name) {
    int32_t i = FindParam(params, name);
    if (i < 0) return {};
    const std::string& line = params[static_cast<size_t>(i)];
    // Only the first equals sign separates, so "ref=a=b" yields "a=b".
    return line.substr(line.find('=') + 1);
}

// Later lines of the same name stay in the list, but the lookups here stop at the first and so see
// the new value.
void SetParamValue(TParamLines& params, const std::string& name, const std::string& value) {
    int32_t i = FindParam(params, name);
    if (i < 0)
        params.push_back(name + "=" + value);
    else
        params[static_cast<size_t>(i)] = name + "=" + value;
}

std::string UntrustedFileQuestion(const std::string& fileName) {
    return "The link leads to a file outside your library, documents, downloads and desktops "
           "folders:\r\n\r\n" +
           fileName +
           "\r\n\r\nOpen it only when you trust the page that holds the link. Do you want to "
           "open this file?";
}

TJumpManager::TJumpManager(TLibraryManager& libraryManager, IJumpHandler* handler)
    : FLibraryManager(libraryManager), FHandler(handler) {}

// Asked of the handler each time it is needed, so a change of the default Bible counts from the
// next link on.
TBookID TJumpManager::DefaultBible() {
    return FHandler ? FHandler->GetDefaultBible() : TBookID{};
}

TJumpTarget TJumpManager::Resolve(TBookID context, const std::string& link) {
    TJumpTarget target;
    if (link.empty()) return target;
    const TCrackedURL url = CrackLinkURL(link);

    // Tested before files and web addresses. A book link without parameters returns as jkNothing
    // with an empty refusal, so JumpTo gives false and logs nothing.
    if (IsBookLink(link)) {
        ParseLinkParams(url.ExtraInfo, target.Params);
        if (!target.Params.empty()) ResolveParams(context, target);
        return target;
    }

    // A text without a scheme is a file name; a file link must name this machine.
    const bool noScheme = url.SchemeName.empty();
    const bool localFileLink =
        noScheme || (url.Scheme == lsFile && IsLocalHost(url.HostName) && url.UserInfo.empty());
    // A NUL or another control byte would make the name checked differ from the name opened.
    if (localFileLink && HoldsControlByte(url.Path)) {
        target.Refusal = "Link not followed, the file name holds a control character: " + link;
        return target;
    }
    // When no such file exists, control falls through to the refusals at the end rather than
    // returning here.
    if (localFileLink) {
        if (ResolveFile(context, url.Path, target.Address)) {
            target.Kind = TJumpKind::jkFile;
            ParseLinkParams(url.ExtraInfo, target.Params);
            return target;
        }
    }

    if ((url.Scheme == lsHTTP || url.Scheme == lsHTTPS) && !url.HostName.empty()) {
        target.Kind = TJumpKind::jkWeb;
        target.Address = link;
        return target;
    }

    // Any other address would reach the desktop's handler of its scheme: outside content must
    // not make the program start things.
    if (localFileLink)
        target.Refusal = "Link not followed, no such file: " + link;
    else if (url.Scheme == lsFile)
        target.Refusal = "Link not followed, the file is not on this computer: " + link;
    else
        target.Refusal =
            "Link not followed, the scheme \"" + url.SchemeName + "\" is not opened: " + link;
    return target;
}

void TJumpManager::ResolveParams(TBookID context, TJumpTarget& target) {
    TParamLines& params = target.Params;
    int32_t pub = IntParam(params, kPubParam, -1);
    int32_t book = IntParam(params, kBookParam, -1);

    // A bare reference names no book, so the default Bible supplies both numbers. One number alone
    // is enough to skip this step.
    if (pub == -1 && book == -1 && !GetParamValue(params, kRefParam).empty()) {
        TBookID bible = DefaultBible();
        pub = bible.Pub;
        book = bible.Book;
        SetParamValue(params, kDefBibleParam, "1");
    }

    // Cross-reference books and the two targets show their passages in the default Bible; the
    // negative section tells the Bible view that it carries a verse.
    TLibraryBookPtr contextBook = FLibraryManager.Books().FindByID(context);
    const bool inCrossReference =
        contextBook && contextBook->BookType == TBookType::btCrossReference;
    // Inside a cross-reference book this holds whatever pub and book the link names. With pub 0,
    // book -101 and sec 3, the numbers become those of the default Bible and sec becomes "-3"; an
    // absent sec becomes "-1". The section is widened to 64 bits because the smallest 32-bit
    // number cannot be negated in 32 bits.
    if ((pub == 0 && book == kDefaultBibleTarget) || inCrossReference || (pub == 0 && book == 0)) {
        TBookID bible = DefaultBible();
        pub = bible.Pub;
        book = bible.Book;
        const int64_t section = IntParam(params, kSecParam, 1);
        SetParamValue(params, kSecParam, std::to_string(-section));
        SetParamValue(params, kDefBibleParam, "1");
    }

    // Provisional: the kind stays jkMissingBook only if the lookup below finds no book.
    if (pub >= 0 && book >= 0) {
        target.Kind = TJumpKind::jkMissingBook;
        target.Pub = pub;
        target.BookNum = book;
    }

    TLibraryBookPtr found = FLibraryManager.Books().FindByID(TBookID{pub, book});
    // Audio needs a book that was found; a wave link to an absent book is still reported as a
    // missing book. The early return keeps jkBook from replacing the kind.
    if (found && !GetParamValue(params, kWaveParam).empty()) {
        target.Kind = TJumpKind::jkAudio;
        target.Book = found;
        return;
    }
    // The target number is negative, so the missing-book step above never applies to it. If the
    // handler cannot open it and no book has that identifier, the kind stays jkNothing.
    if (pub == 0 && book == kSpecialTarget && FHandler && FHandler->CanOpenSpecial()) {
        target.Kind = TJumpKind::jkSpecial;
        target.Pub = 0;
        target.BookNum = kSpecialTarget;
    }
    if (found) {
        target.Kind = TJumpKind::jkBook;
        target.Book = found;
    }
}

// Writes fileName only on success.
bool TJumpManager::ResolveFile(TBookID context, const std::string& path,
                               std::string& fileName) const {
    if (path.empty()) return false;
    fs::path file(path);
    // A relative name is relative to the page that holds the link, never to the program's
    // working folder.
    if (file.is_relative()) {
        TLibraryBookPtr book = FLibraryManager.Books().FindByID(context);
        if (!book || book->FileName.empty()) return false;
        // For a page /docs/a.html, the link "../b.html" joins to /docs/../b.html and is normalized
        // to /b.html below.
        file = fs::path(book->FileName).parent_path() / file;
    }
    // The file checked is the file opened.
    file = file.lexically_normal();
    // With an error code the test does not throw; an unreadable path, like a folder, simply counts
    // as no file.
    std::error_code error;
    if (!fs::is_regular_file(file, error)) return false;
    fileName = file.string();
    return true;
}

std::vector<std::string> TJumpManager::TrustedFolders() const {
    std::vector<std::string> folders;
    for (const std::string& folder : FLibraryManager.Folders())
        if (!folder.empty()) folders.push_back(folder);
    folders.push_back(GetDataFolder(dfDownloads));
    folders.push_back(GetDataFolder(dfDesktops));
    return folders;
}

// The folder list is built anew on each call, and a match in one folder is enough.
bool TJumpManager::IsTrustedFile(const std::string& fileName) const {
    for (const std::string& folder : TrustedFolders())
        if (platform::ResolveInFolder(folder, fileName)) return true;
    return false;
}

// True means the link was dealt with, not that something opened: it is also returned when the user
// declines or no handler is set. Web addresses open even without a handler.
bool TJumpManager::JumpTo(TBookID context, const std::string& link) {
    TJumpTarget target = Resolve(context, link);
    switch (target.Kind) {
        case TJumpKind::jkBook:
            if (FHandler) FHandler->OpenBook(target.Book, target.Params);
            return true;
        case TJumpKind::jkSpecial:
            if (FHandler) FHandler->OpenSpecial(target.BookNum, target.Params);
            return true;
        case TJumpKind::jkFile:
            if (!FHandler) return true;
            if (!IsTrustedFile(target.Address)) {
                // The user is asked about the place itself, not the way a link leads there, and
                // the place asked about is the one opened.
                const std::string place =
                    platform::RealPath(target.Address).value_or(target.Address);
                // Any answer other than paYes leaves the file closed. If no real path can be had,
                // place is the resolved address itself.
                if (UserPrompter().Ask(TPromptKind::pkConfirmation, UntrustedFileQuestion(place),
                                       TPromptButtons::pbYesNo,
                                       TPromptAnswer::paNo) != TPromptAnswer::paYes) {
                    AddAppLog("Link not followed, the user declined to open " + place);
                    return true;
                }
                FHandler->OpenFile(place, context, target.Params);
                return true;
            }
            FHandler->OpenFile(target.Address, context, target.Params);
            return true;
        case TJumpKind::jkWeb:
            OpenURL(target.Address);
            return true;
        case TJumpKind::jkAudio:
            if (FHandler) FHandler->PlayAudio(target.Book, target.Params);
            return true;
        case TJumpKind::jkMissingBook:
            if (FHandler) FHandler->ReportMissingBook(target.Pub, target.BookNum);
            return true;
        case TJumpKind::jkNothing:
            break;
    }
    if (!target.Refusal.empty()) AddAppLog(target.Refusal);
    return false;
}

// A link with a wave parameter to a found book resolves to jkAudio, so it gives false and a null
// book here. The parameters are handed over whatever the result.
bool TJumpManager::ResolveLink(const std::string& link, TLibraryBookPtr& book,
                               TParamLines& params) {
    TJumpTarget target = Resolve(TBookID{}, link);
    params = std::move(target.Params);
    book = target.Kind == TJumpKind::jkBook ? target.Book : nullptr;
    return target.Kind == TJumpKind::jkBook;
}

}  // namespace orinthe
