/*
 * Provides stateless helpers for text, files, numbers, prices and clipboard HTML. Apart from
 * FileMatchesMask, comparisons that ignore case rest on LowerCaseAscii, so they do not depend on
 * the locale and leave bytes above 127 alone. The trimming functions share TrimBy, except the one
 * that also removes no-break spaces. Pattern deletion runs from ShellDeleteFiles through
 * DeleteEntry to DeleteFolderTree or ForceDeleteFile, and its success is judged by whether the
 * entry still exists. Parsers report bad input through their return value, while a malformed
 * stream raises an exception.
 */
#include "foundation/GlobalUtils.h"

#include <fnmatch.h>
#include <sys/utsname.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <ctime>
#include <limits>
#include <optional>
#include <utility>

#include "foundation/Containers/GlobalTypes.h"
#include "platform/Clock.h"
#include "platform/Environment.h"

namespace orinthe {
namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Keeps a lone "/", so the root never turns into an empty path: "/a//" becomes "/a" and "//"
// becomes "/".
std::string WithoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// The shell's wildcards: "*" and "?" only (a "[" in a name is an ordinary character), letters
// compared without regard to case.
bool ShellMaskMatches(std::string_view name, std::string_view mask) {
    size_t n = 0, m = 0;
    // Remembers the latest star and where its run in the name began. On a mismatch the star takes
    // one more character and matching resumes after it. With "*b" and "abcb", the b at index 1
    // matches first but leaves "cb" over, so the search returns to the star and succeeds with the
    // b at index 3.
    size_t starMask = std::string_view::npos, starName = 0;
    while (n < name.size()) {
        if (m < mask.size() &&
            (mask[m] == '?' || LowerCaseAscii(mask[m]) == LowerCaseAscii(name[n]))) {
            ++n;
            ++m;
        } else if (m < mask.size() && mask[m] == '*') {
            starMask = m++;
            starName = n;
        } else if (starMask != std::string_view::npos) {
            m = starMask + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == '*') ++m;
    // Trailing stars may match nothing; any other mask character left over means that the name was
    // too short.
    return m == mask.size();
}

// Expects folder to end in "/", because entry names are appended directly. Only entries of kind
// Folder are entered; a symbolic link is removed as an entry, without walking through its target.
void DeleteFolderContents(const std::string& folder) {
    std::vector<platform::TFolderEntry> entries;
    try {
        entries = platform::ListFolder(folder);
    } catch (const platform::EFileError&) {
        // A folder that cannot be listed keeps its contents. The failure surfaces later, when
        // DeleteFolderTree finds the top folder still there.
        return;
    }
    for (const auto& e : entries) {
        if (e.Kind != platform::TEntryKind::Folder) continue;
        DeleteFolderContents(folder + e.Name + "/");
        platform::RemoveFolder(folder + e.Name);
    }
    for (const auto& e : entries) {
        if (e.Kind != platform::TEntryKind::Folder) ForceDeleteFile(folder + e.Name);
    }
}

// Deletes one entry of any kind: a folder with its tree, anything else as a file.
bool DeleteEntry(const std::string& path) {
    if (platform::EntryKind(path) == platform::TEntryKind::Folder)
        DeleteFolderTree(path);
    else
        ForceDeleteFile(path);
    // Asks the file system instead of combining the results of the steps, so an entry that is gone
    // by now counts as deleted.
    return !platform::EntryExists(path);
}

// The result is a view into the caller's text and must not outlive it. Text made only of blanks
// yields an empty view.
std::string_view TrimBy(std::string_view text, bool (*blank)(char)) {
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace

bool IsBlankChar(char c) {
    // Without the cast, bytes of UTF-8 characters would be negative where char is signed and would
    // count as blanks.
    return static_cast<unsigned char>(c) <= 32;
}

bool IsSpaceOrTab(char c) {
    return c == ' ' || c == '\t';
}

bool IsXmlSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Form feed is white space in HTML but not in XML, which is why this test and IsXmlSpace are kept
// apart.
bool IsHtmlSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

char LowerCaseAscii(char c) {
    // Changes only A to Z, so the length stays the same and multi-byte UTF-8 characters survive
    // intact.
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::vector<std::string> TextToLines(std::string_view text) {
    // The text ends at its first NUL. Without one, find returns npos and substr keeps everything.
    return SplitAtLineBreaks(text.substr(0, text.find('\0')));
}

// Accepts CR, LF and CR LF as one break each. A break at the very end adds no empty line, but
// empty lines in between are kept: "a\r\n\nb\n" gives "a", "" and "b".
std::vector<std::string> SplitAtLineBreaks(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        lines.emplace_back(text.substr(start, end - start));
        if (end < text.size() && text[end] == '\r' && end + 1 < text.size() &&
            text[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
    return lines;
}

std::string LowerCaseAsciiText(std::string_view text) {
    std::string result(text);
    for (char& c : result) c = LowerCaseAscii(c);
    return result;
}

bool SameTextNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return LowerCaseAscii(x) == LowerCaseAscii(y);
           });
}

bool StartsNoCase(std::string_view text, size_t pos, std::string_view word) {
    // The test of pos comes first because the unsigned subtraction would wrap for a position past
    // the end.
    if (pos > text.size() || text.size() - pos < word.size()) return false;
    for (size_t i = 0; i < word.size(); ++i)
        if (LowerCaseAscii(text[pos + i]) != LowerCaseAscii(word[i])) return false;
    return true;
}

size_t FindNoCase(std::string_view text, std::string_view what, size_t from) {
    // An empty search text is never found, unlike with std::string::find, which would report a
    // match at the starting position.
    if (what.empty() || text.size() < what.size()) return std::string_view::npos;
    for (size_t i = from; i + what.size() <= text.size(); ++i)
        if (StartsNoCase(text, i, what)) return i;
    return std::string_view::npos;
}

bool HasClass(std::string_view classes, std::string_view name) {
    size_t p = 0;
    while (p < classes.size()) {
        while (p < classes.size() && IsHtmlSpace(classes[p])) ++p;
        const size_t start = p;
        while (p < classes.size() && !IsHtmlSpace(classes[p])) ++p;
        // Compares lengths first, so only a whole class name matches: "note" is not found in
        // "notebook footnote".
        if (p - start == name.size() && StartsNoCase(classes, start, name)) return true;
    }
    return false;
}

int CompareTextNoCase(std::string_view a, std::string_view b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // Compares as unsigned bytes, so that non-ASCII UTF-8 text sorts after ASCII whatever the
        // signedness of char. When one text is the start of the other, the shorter comes first:
        // "ab" before "ABC".
        auto x = static_cast<unsigned char>(LowerCaseAscii(a[i]));
        auto y = static_cast<unsigned char>(LowerCaseAscii(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Files and folders ----------------------------------------------------------------------------

std::string ExtractFileTitle(std::string_view fileName) {
    auto slash = fileName.find_last_of("/\\");
    std::string_view name = slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
    // Cuts at the first dot, not the last: "/a/b.tar.gz" gives "b", and a name starting with a dot
    // gives an empty title.
    return std::string(name.substr(0, name.find('.')));
}

bool HasFileExt(std::string_view fileName, std::string_view ext) {
    auto dot = fileName.rfind('.');
    // ext must include its dot: "BOOK.TXT" matches ".txt". A name without a dot is compared whole.
    return SameTextNoCase(dot == std::string_view::npos ? fileName : fileName.substr(dot), ext);
}

bool FileMatchesMask(const std::string& fileName, const std::string& mask) {
    // FNM_NOESCAPE makes a backslash an ordinary character. Unlike in ShellMaskMatches, "[" opens
    // a character set here, and "*" also matches "/" because FNM_PATHNAME is not given.
    return ::fnmatch(mask.c_str(), fileName.c_str(), FNM_CASEFOLD | FNM_NOESCAPE) == 0;
}

void SetReadOnly(const std::string& fileName, bool readOnly) {
    if (!platform::EntryExists(fileName)) return;
    // Touches the permissions only when they differ from what is wanted; a missing file was
    // already passed over.
    if (platform::IsReadOnly(fileName) != readOnly) platform::SetReadOnlyFlag(fileName, readOnly);
}

bool ForceDeleteFile(const std::string& fileName) {
    // A link's permissions are those of its target, which must not change.
    if (platform::EntryKind(fileName) == platform::TEntryKind::File) SetReadOnly(fileName, false);
    return platform::RemoveFile(fileName);
}

// Returns true when nothing is left at the path, which includes a path that never existed. A link
// loses only itself, never its target's tree. An entry that is neither a link nor a folder is left
// in place and gives false.
bool DeleteFolderTree(const std::string& folder) {
    if (folder.empty()) return false;
    // Trailing slashes go first because on POSIX systems "link/" resolves to the link's target,
    // which would hide that the entry is a link.
    const std::string path = WithoutTrailingSlashes(folder);
    auto kind = platform::EntryKind(path);
    if (kind == platform::TEntryKind::SymLink) {
        platform::RemoveFile(path);
        return !platform::EntryExists(path);
    }
    if (kind != platform::TEntryKind::Folder) return !platform::EntryExists(path);
    DeleteFolderContents(platform::WithTrailingSlash(path));
    platform::RemoveFolder(path);
    return !platform::EntryExists(path);
}

// Wildcards count only in the last part of the path; any in the folder part are taken literally. A
// pattern without wildcards returns false when its entry is missing, whereas a mask that matches
// nothing returns true.
bool ShellDeleteFiles(const std::string& pattern) {
    const std::string path = WithoutTrailingSlashes(pattern);
    if (path.empty() || path.front() != '/' || path == "/")
        throw EInternalException("GlobalUtils: refusing to delete \"" + pattern +
                                 "\": the pattern must be a full path below a folder");
    const auto slash = path.rfind('/');
    const std::string folder = path.substr(0, slash + 1);
    std::string mask = path.substr(slash + 1);
    if (mask.find_first_of("*?") == std::string::npos)
        return platform::EntryExists(path) && DeleteEntry(path);

    // Taken literally, "*.*" would demand a dot and pass over names without an extension.
    if (mask == "*.*") mask = "*";
    std::vector<platform::TFolderEntry> entries;
    try {
        entries = platform::ListFolder(folder);
    } catch (const platform::EFileError&) {
        return false;
    }
    // One failed deletion does not stop the rest; it only turns the final result to false.
    bool ok = true;
    for (const auto& e : entries) {
        if (ShellMaskMatches(e.Name, mask) && !DeleteEntry(folder + e.Name)) ok = false;
    }
    return ok;
}

bool CopyFileTo(const std::string& source, const std::string& target, bool keepDate) {
    if (!platform::FileExists(source)) return false;
    // Writing a file onto itself would first empty it.
    if (platform::SameFile(source, target)) return true;
    // Comes after the SameFile test, so copying a file onto itself leaves its read-only flag
    // alone. A missing target is ignored by SetReadOnly.
    SetReadOnly(target, false);
    platform::CopyFileAtomic(source, target, keepDate);
    return true;
}

bool CopyFileIfOlder(const std::string& source, platform::TFileTime date,
                     const std::string& target) {
    auto targetDate = platform::FileDate(target);
    // Equal dates count as up to date. A target without a date, such as a missing one, falls
    // through to the copy.
    if (targetDate && *targetDate >= date) return true;
    return CopyFileTo(source, target, true);
}

std::string LoadFileString(const std::string& fileName) {
    return platform::ReadWholeFile(fileName);
}

void SaveFileString(const std::string& fileName, std::string_view text) {
    platform::WriteFileAtomic(fileName, text);
}

std::string MakeTempFileName(const std::string& prefix) {
    return platform::CreateTempFile(GetTempFolder(), prefix);
}

std::string GetTempFolder() {
    return platform::TempFolder();
}

std::string GetFontsFolder() {
    return platform::XdgFolder("XDG_DATA_HOME", "/.local/share") + "/fonts";
}

std::string GetShortPath(const std::string& path) {
    return path;
}

std::string URLToFilePath(std::string_view url) {
    if (url.size() < 5 || !SameTextNoCase(url.substr(0, 5), "file:")) return {};
    std::string_view rest = url.substr(5);
    if (rest.substr(0, 2) == "//") {
        rest.remove_prefix(2);
        auto slash = rest.find('/');
        std::string_view host = rest.substr(0, slash);
        if (!host.empty() && !SameTextNoCase(host, "localhost")) return {};
        if (slash == std::string_view::npos) return {};
        rest.remove_prefix(slash);
    }
    // Query and fragment are cut off before decoding, so that an encoded "%3F" or "%23" remains
    // part of the file name.
    rest = rest.substr(0, rest.find_first_of("?#"));
    if (rest.empty() || rest.front() != '/') return {};
    std::string path = PercentDecode(rest);
    // "%00" decodes to NUL, where C file functions would end the path early and open a different
    // file.
    if (path.find('\0') != std::string::npos) return {};
    return path;
}

// Finds out by creating and removing a probe file, testfile.000 and onwards, passing over names
// already taken. True also requires that the probe could be removed again.
bool IsFolderWritable(const std::string& folder) {
    const std::string base = platform::WithTrailingSlash(folder) + "testfile.";
    for (int i = 0; i < 100000; ++i) {
        char number[16];
        std::snprintf(number, sizeof number, "%.03d", i);
        const std::string name = base + number;
        if (platform::EntryExists(name)) continue;
        // Created exclusively: a file that appeared meanwhile is never truncated or deleted.
        if (!platform::CreateNewFile(name)) return false;
        return platform::RemoveFile(name);
    }
    return false;
}

bool IsDriveReady(const std::string& folder) {
    return platform::IsDeviceReady(folder);
}

// Writes a two-byte length, low byte first, and then the bytes without a terminator. A text of 300
// bytes starts with 0x2C 0x01, since 300 = 1 * 256 + 44. ReadStreamString expects exactly this
// layout.
void WriteStreamString(std::ostream& stream, std::string_view text) {
    if (text.size() > 0xFFFF)
        throw EInternalException("GlobalUtils: a text of " + std::to_string(text.size()) +
                                 " bytes is too long for a stream string (at most 65,535)");
    const char length[2] = {static_cast<char>(text.size() & 0xFF),
                            static_cast<char>((text.size() >> 8) & 0xFF)};
    stream.write(length, 2);
    stream.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!stream) throw EStreamError("Stream write error");
}

std::string ReadStreamString(std::istream& stream) {
    unsigned char length[2];
    stream.read(reinterpret_cast<char*>(length), 2);
    if (stream.gcount() != 2) throw EStreamError("Stream read error: the stream ended early");
    // The length bytes are unsigned, so values above 127 do not turn negative when combined: 0x2C
    // and 0x01 give 44 + 256 = 300.
    std::string text(static_cast<size_t>(length[0] | (length[1] << 8)), '\0');
    stream.read(text.data(), static_cast<std::streamsize>(text.size()));
    if (static_cast<size_t>(stream.gcount()) != text.size())
        throw EStreamError("Stream read error: the stream ended inside a text of " +
                           std::to_string(text.size()) + " bytes");
    return text;
}

// Text -----------------------------------------------------------------------------------------

std::string StripQuotes(std::string_view text) {
    auto isQuote = [](char c) { return c == '"' || c == '\''; };
    // The two quotes need not be of the same kind. A text of two characters or fewer stays as it
    // is, so a bare pair of quotes is not reduced to nothing.
    if (text.size() > 2 && isQuote(text.front()) && isQuote(text.back()))
        return std::string(text.substr(1, text.size() - 2));
    return std::string(text);
}

std::string RemoveSpaces(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (char c : text)
        if (c != ' ') result += c;
    return result;
}

std::string Trimmed(std::string_view text) {
    return std::string(TrimBlankChars(text));
}

std::string_view TrimBlankChars(std::string_view text) {
    return TrimBy(text, IsBlankChar);
}

std::string_view TrimSpacesAndTabs(std::string_view text) {
    return TrimBy(text, IsSpaceOrTab);
}

std::string_view TrimXmlSpace(std::string_view text) {
    return TrimBy(text, IsXmlSpace);
}

std::string_view TrimHtmlSpace(std::string_view text) {
    return TrimBy(text, IsHtmlSpace);
}

std::string_view TrimBlanksAndNoBreakSpaces(std::string_view text) {
    constexpr std::string_view kNoBreakSpace = "\xC2\xA0";
    // Removes one blank or one no-break space per turn, so mixed runs disappear at both ends. The
    // no-break space is tested as a two-byte pair because its second byte alone may belong to
    // another UTF-8 character.
    for (;;) {
        if (!text.empty() && IsBlankChar(text.front()))
            text.remove_prefix(1);
        else if (text.starts_with(kNoBreakSpace))
            text.remove_prefix(kNoBreakSpace.size());
        else if (!text.empty() && IsBlankChar(text.back()))
            text.remove_suffix(1);
        else if (text.ends_with(kNoBreakSpace))
            text.remove_suffix(kNoBreakSpace.size());
        else
            return text;
    }
}

// Fills only the first occurrence and does not search the inserted value, so a placeholder inside
// the value stays literal. A format without the placeholder comes back unchanged.
std::string FillPlaceholder(std::string_view format, std::string_view placeholder,
                            std::string_view value) {
    std::string text(format);
    if (const size_t at = text.find(placeholder); at != std::string::npos)
        text.replace(at, placeholder.size(), value);
    return text;
}

std::string FormatText(std::string_view format, std::string_view value) {
    return FillPlaceholder(format, "%s", value);
}

std::string FormatText(std::string_view format, std::string_view first, std::string_view second) {
    const size_t at = format.find("%s");
    if (at == std::string_view::npos) return std::string(format);
    // The second value goes only into the part after the first placeholder. With "%s of %s", a
    // first value of "%s" and a second of "9" give "%s of 9"; filling the whole text twice would
    // put the 9 in the wrong place.
    return std::string(format.substr(0, at)) + std::string(first) +
           FormatText(format.substr(at + 2), second);
}

std::string FormatNumber(std::string_view format, int64_t number) {
    return FillPlaceholder(format, "%d", std::to_string(number));
}

int HexValue(char c) {
    if (IsDigit(c)) return c - '0';
    c = LowerCaseAscii(c);
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::string PercentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Both hex digits must be present, otherwise the percent sign is copied as it stands:
        // "100%" and "%zz" stay unchanged. Decoding makes a single pass, so "%2541" becomes "%41"
        // and not "A".
        const int high = text[i] == '%' && i + 2 < text.size() ? HexValue(text[i + 1]) : -1;
        const int low = high >= 0 ? HexValue(text[i + 2]) : -1;
        if (low >= 0) {
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string FormURLDecode(std::string_view text) {
    std::string plain(text);
    // Must precede the percent decoding, or a plus sign that came from "%2B" would become a space
    // too: "a+b%2Bc" gives "a b+c".
    std::replace(plain.begin(), plain.end(), '+', ' ');
    return PercentDecode(plain);
}

std::string DoubleAmpersands(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (char c : text) {
        result += c;
        if (c == '&') result += '&';
    }
    return result;
}

void CutLinesAtBreak(std::vector<std::string>& lines) {
    for (auto& line : lines) {
        auto br = line.find("<br>");
        if (br != std::string::npos) line.erase(br);
    }
}

// Appends to lines without clearing it and returns the number of non-empty tokens only. With ","
// as separator and a space as white space, "a, b,,c" adds "a", "b", "" and "c" and returns 3. Line
// breaks always separate, but breaks in front of a token are skipped like white space.
int32_t ExtractTokens(std::string_view separators, std::string_view whiteSpace,
                      std::string_view text, std::vector<std::string>& lines) {
    auto isBreak = [](char c) { return c == '\r' || c == '\n'; };
    int32_t count = 0;
    size_t p = 0;
    while (p < text.size()) {
        while (p < text.size() && (isBreak(text[p]) || whiteSpace.find(text[p]) != text.npos)) ++p;
        size_t start = p;
        while (p < text.size() && !isBreak(text[p]) && separators.find(text[p]) == text.npos) ++p;
        // White space is skipped only before a token; blanks inside it or at its end are kept
        // unless they are separators too.
        lines.emplace_back(text.substr(start, p - start));
        if (p > start) ++count;
        if (p < text.size()) ++p;
    }
    return count;
}

std::string FormURLEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    static constexpr std::string_view kKept = "!$'()*-.@_";
    std::string result;
    result.reserve(text.size());
    for (char c : text) {
        if (IsAsciiLetter(c) || IsDigit(c) || kKept.find(c) != kKept.npos) {
            result += c;
        } else if (c == ' ') {
            result += '+';
        } else {
            // The unsigned value keeps the table indexes within 0 to 15 for bytes above 127. A
            // character of several bytes gets one escape per byte: C3 A9 becomes "%C3%A9".
            auto b = static_cast<unsigned char>(c);
            result += '%';
            result += kHex[b >> 4];
            result += kHex[b & 15];
        }
    }
    return result;
}

// Sorts the parameters and drops empty and repeated ones, so that URLs differing only in these
// ways become the same text: "p?b=2&A=1&&a=1" gives "p?A=1&b=2". The pieces are views into url
// until the result is built.
std::string SortURLParams(std::string_view url) {
    auto q = url.find('?');
    if (q == std::string_view::npos) return std::string(url);
    std::vector<std::string_view> params;
    std::string_view rest = url.substr(q + 1);
    while (!rest.empty()) {
        auto amp = rest.find('&');
        std::string_view piece = rest.substr(0, amp);
        rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
        if (piece.empty()) continue;
        auto at = std::lower_bound(
            params.begin(), params.end(), piece,
            [](std::string_view a, std::string_view b) { return CompareTextNoCase(a, b) < 0; });
        // The whole "name=value" piece is compared without regard to case, so "a=1" and "a=2" both
        // stay, and of equal pieces the first spelling wins.
        if (at != params.end() && CompareTextNoCase(*at, piece) == 0) continue;
        params.insert(at, piece);
    }
    std::string result(url.substr(0, q + 1));
    for (size_t i = 0; i < params.size(); ++i) {
        if (i > 0) result += '&';
        result += params[i];
    }
    return result;
}

bool IsValidEmailAddress(std::string_view text) {
    auto at = text.find('@');
    if (at == std::string_view::npos || at == 0 || at + 1 == text.size()) return false;
    std::string_view domain = text.substr(at + 1);
    auto dot = domain.find('.');
    return dot != std::string_view::npos && dot != 0 && dot + 1 != domain.size();
}

// Applies the Luhn checksum from the right, doubling every second digit: "18" gives 8 + 2 = 10 and
// passes. Only the space character is removed beforehand, so a tab or a hyphen raises the
// exception.
bool IsValidCardNumber(std::string_view text) {
    const std::string digits = RemoveSpaces(text);
    int sum = 0;
    bool doubled = false;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        // The number itself stays out of the message, which may reach a log.
        if (!IsDigit(*it))
            throw std::invalid_argument(std::string("A card number may hold only digits and ") +
                                        "blanks; \"" + *it + "\" is not a digit");
        int d = *it - '0';
        if (doubled) {
            d *= 2;
            // Subtracting 9 equals adding the two digits of the doubled value: 7 becomes 14, and
            // 14 - 9 = 5 = 1 + 4.
            if (d > 9) d -= 9;
        }
        sum += d;
        doubled = !doubled;
    }
    return sum % 10 == 0;
}

// Numbers, dates and prices --------------------------------------------------------------------

int64_t GetMilliseconds() {
    return platform::Clock().MonotonicNanoseconds() / 1'000'000;
}

TLocalTime UTCToLocalTime(std::chrono::system_clock::time_point utc) {
    // The clock's zero value maps to a default TLocalTime without a zone shift, so an unset time
    // stays recognisable.
    if (utc == std::chrono::system_clock::time_point{}) return TLocalTime{};
    // floor, unlike a truncating cast, also rounds times before the epoch down to the second they
    // lie in.
    const std::time_t t =
        std::chrono::system_clock::to_time_t(std::chrono::floor<std::chrono::seconds>(utc));
    std::tm local{};
    if (!::localtime_r(&t, &local)) return TLocalTime{utc.time_since_epoch()};
    // tm_gmtoff is the offset in force at that moment, daylight saving included. It is added to
    // the original value, so fractions of a second survive.
    return TLocalTime{utc.time_since_epoch() + std::chrono::seconds(local.tm_gmtoff)};
}

// Reads an optional sign, digits with commas and a decimal point, independent of the locale;
// anything left over yields defaultValue. "1,234.56785" has the whole part 1234 and the fraction
// 5678, rounded up to 5679, which gives 1234.5679.
TCurrency StrToCurrUS(std::string_view text, TCurrency defaultValue) {
    text = TrimXmlSpace(text);

    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';

    constexpr int64_t kMaxWhole = std::numeric_limits<int64_t>::max() / TCurrency::Scale;
    int64_t whole = 0;
    int digitCount = 0;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (IsDigit(c)) {
            whole = whole * 10 + (c - '0');
            // Checked after every digit, so neither the next multiplication by 10 nor the later
            // one by Scale can overflow.
            if (whole > kMaxWhole) return defaultValue;
            ++digitCount;
        } else if (c == ',' && digitCount > 0 && i + 1 < text.size() && IsDigit(text[i + 1])) {
            // A comma is skipped only between digits, but group lengths are not checked: "1,2"
            // reads as 12.
            continue;
        } else {
            break;
        }
    }
    // Four decimals are kept; the fifth decides the rounding.
    int64_t fraction = 0;
    int fractionDigits = 0;
    bool roundUp = false;
    if (i < text.size() && text[i] == '.') {
        for (++i; i < text.size() && IsDigit(text[i]); ++i) {
            ++digitCount;
            if (fractionDigits < 4) {
                fraction = fraction * 10 + (text[i] - '0');
                ++fractionDigits;
            } else if (fractionDigits == 4) {
                roundUp = text[i] >= '5';
                ++fractionDigits;
            }
        }
    }
    if (i != text.size() || digitCount == 0) return defaultValue;
    // Pads the fraction to four digits, so ".5" becomes 5000. fractionDigits reaches 5 once the
    // rounding digit has been read, hence the min.
    for (int k = std::min(fractionDigits, 4); k < 4; ++k) fraction *= 10;
    int64_t scaled = 0;
    // Rounding may carry into the whole part: "0.99995" gives 9999 + 1 = 10000, which is exactly
    // 1. The checked addition catches the same carry at the top of the range.
    if (__builtin_add_overflow(whole * TCurrency::Scale, fraction + (roundUp ? 1 : 0), &scaled))
        return defaultValue;
    return TCurrency::FromScaled(negative ? -scaled : scaled);
}

// The minus sign goes between the dollar sign and the digits. With comma and point as separators,
// -1234.5678 is scaled to -12345678, rounds to 123457 cents and prints as "$-1,234.57".
std::string FormatPrice(bool withDollar, TCurrency value, const TNumberFormat& format) {
    const int64_t scaled = value.Scaled();
    const bool negative = scaled < 0;
    // Magnitude in cents, halves away from zero; unsigned so the smallest value cannot overflow.
    uint64_t magnitude =
        negative ? 0 - static_cast<uint64_t>(scaled) : static_cast<uint64_t>(scaled);
    const uint64_t cents = (magnitude + 50) / 100;

    std::string digits = std::to_string(cents / 100);
    std::string grouped;
    for (size_t k = 0; k < digits.size(); ++k) {
        // A separator goes wherever the count of digits still to come is a multiple of three; for
        // "1234" that is before the 2.
        if (k > 0 && (digits.size() - k) % 3 == 0) grouped += format.ThousandSeparator;
        grouped += digits[k];
    }
    char decimals[3] = {static_cast<char>('0' + cents % 100 / 10),
                        static_cast<char>('0' + cents % 10), '\0'};

    std::string result = withDollar ? "$" : "";
    // An amount that rounds to zero cents loses its sign, so -0.004 does not print as a negative
    // zero.
    if (negative && cents != 0) result += '-';
    return result + grouped + format.DecimalSeparator + decimals;
}

std::string FormatPriceText(std::string_view text) {
    return FormatPrice(true, StrToCurrUS(text, TCurrency()));
}

std::string FormatFileSize(int64_t n) {
    if (n < 1024) return std::to_string(n) + " bytes";
    // A megabyte here is 1,000 KB of 1,024 bytes, so the KB form never exceeds 999. Division
    // truncates: 1,023,999 gives "999 KB" and 1,024,000 gives "1 MB".
    if (n >= 1'024'000) return std::to_string(n / 1'024'000) + " MB";
    return std::to_string(n / 1024) + " KB";
}

std::optional<int32_t> ParseDecimalInteger(std::string_view text) {
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        // Once the plus is removed, "+-5" would otherwise reach ParseDecimal as a plain "-5".
        if (!text.empty() && text.front() == '-') return std::nullopt;
    }
    return ParseDecimal<int32_t>(text);
}

std::optional<int64_t> ParseDigits(std::string_view text) {
    // Eighteen digits always fit in 64 signed bits, so the loop needs no overflow check. Signs and
    // blanks are refused.
    if (text.empty() || text.size() > 18) return std::nullopt;
    int64_t value = 0;
    for (char c : text) {
        if (!IsDigit(c)) return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

TNumberPair ParseNumberPair(std::string_view text) {
    auto sep = text.find('-');
    // A colon separates only when the text holds no hyphen. {-1, -1} stands for a missing
    // separator or a part that is not a number.
    if (sep == std::string_view::npos) sep = text.find(':');
    if (sep == std::string_view::npos) return {-1, -1};
    auto first = ParseDecimalInteger(text.substr(0, sep));
    auto second = ParseDecimalInteger(text.substr(sep + 1, 255));
    if (!first || !second) return {-1, -1};
    return {*first, *second};
}

std::string NumberPairToText(TNumberPair pair, char separator) {
    return std::to_string(pair.First) + separator + std::to_string(pair.Second);
}

namespace {

void QuickSortPairs(std::vector<TNumberPair>& a, ptrdiff_t l, ptrdiff_t r,
                    const TNumberPairCompare& compare) {
    // Loops on the right part, recurses on the left one.
    do {
        // The indexes are signed because j can drop to -1: sorting {1, 2} ascending swaps the 1
        // with itself and leaves i = 1 and j = -1.
        ptrdiff_t i = l, j = r;
        // A copy, since the swaps may move the pivot's element. Taking the middle one keeps input
        // that is already sorted from splitting badly.
        const TNumberPair pivot = a[static_cast<size_t>(l + (r - l) / 2)];
        do {
            // The bounds guard against a compare function that is not consistent.
            while (i < r && compare(a[static_cast<size_t>(i)], pivot) < 0) ++i;
            while (j > l && compare(a[static_cast<size_t>(j)], pivot) > 0) --j;
            // Also true when the indexes meet, so both step past that element and the loop ends.
            if (i <= j) {
                std::swap(a[static_cast<size_t>(i)], a[static_cast<size_t>(j)]);
                ++i;
                --j;
            }
        } while (i <= j);
        if (l < j) QuickSortPairs(a, l, j, compare);
        l = i;
    } while (l < r);
}

}  // namespace

void SortPairs(std::vector<TNumberPair>& pairs, const TNumberPairCompare& compare) {
    // QuickSortPairs reads an element before testing its bounds, so it must not be given an empty
    // list. Pairs that compare equal may change their order.
    if (pairs.size() > 1)
        QuickSortPairs(pairs, 0, static_cast<ptrdiff_t>(pairs.size()) - 1, compare);
}

std::string GetOSName() {
    utsname u{};
    if (::uname(&u) != 0) return "Unknown";
    return std::string(u.sysname) + " " + u.release + " (" + u.machine + ")";
}

// Clipboard ------------------------------------------------------------------------------------

std::string MakeCFHTML(std::string_view prefix, std::string_view fragment) {
    // The header states offsets that count its own bytes, so its length must be known beforehand.
    // Nine digits per number keep it at 180 whatever the values. A prefix of 10 bytes and a
    // fragment of 5 give fragmentStart 190 and end 180 + 10 + 20 + 5 + 18 = 233.
    static constexpr size_t kHeaderLength = 180;
    static constexpr std::string_view kStart = "<!--StartFragment-->";
    static constexpr std::string_view kEnd = "<!--EndFragment-->";
    const size_t p = prefix.size();
    const size_t l = kStart.size() + fragment.size() + kEnd.size();
    // A larger offset would need a tenth digit and shift everything behind it; the limit also
    // keeps the conversions to int within range.
    if (kHeaderLength + p + l > 999'999'999)
        throw EInternalException("GlobalUtils: the HTML is too large for the clipboard");
    const int start = static_cast<int>(kHeaderLength);
    const int end = static_cast<int>(kHeaderLength + p + l);
    const int fragmentStart = static_cast<int>(kHeaderLength + p);

    char header[kHeaderLength + 1];
    int n = std::snprintf(header, sizeof header,
                          "Version:1.0\r\nStartHTML:%.9d\r\nEndHTML:%.9d\r\nStartFragment:%.9d\r\n"
                          "EndFragment:%.9d\r\nStartSelection:%.9d\r\nEndSelection:%.9d\r\n"
                          "SourceURL:about:blank\r\n<HTML>",
                          start, end, fragmentStart, end, fragmentStart, end);
    // snprintf returns the full length even when it cuts the text, so any change to the header
    // template that is not matched in kHeaderLength is caught here.
    if (n != static_cast<int>(kHeaderLength))
        throw EInternalException("GlobalUtils: the clipboard header has the wrong length");

    std::string result;
    result.reserve(kHeaderLength + p + l);
    result.append(header, kHeaderLength);
    result.append(prefix);
    result.append(kStart);
    result.append(fragment);
    result.append(kEnd);
    return result;
}

}  // namespace orinthe
