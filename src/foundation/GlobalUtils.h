// Small helpers the whole program shares: files and folders, the clipboard's "HTML Format" text,
// text and number helpers, prices and sizes, and a few checks.
//
// Every function is free of global state (file helpers aside, which act on the file system) and
// may be called from any thread. Prices use explicit separators, never the process locale.
#pragma once

#include <charconv>
#include <chrono>
#include <concepts>
#include <cstdint>
#include <functional>
#include <istream>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Files.h"

namespace orinthe {

// Files and folders ----------------------------------------------------------------------------
// File helpers raise platform::EFileError where they report failures to the caller.

// The name without its folder and without everything from its first ".": "/a/kjv.old.dat" gives
// "kjv". "\" counts as a folder separator too, for names from older settings and links.
std::string ExtractFileTitle(std::string_view fileName);
// True when the text from the last "." (the whole name when there is none) equals ext, without
// regard to case.
bool HasFileExt(std::string_view fileName, std::string_view ext);
// Wildcard match ("*", "?" and "[...]" sets) of the whole name, without regard to case.
bool FileMatchesMask(const std::string& fileName, const std::string& mask);

// Sets or clears the read-only flag (the owner's write bit) when it differs.
void SetReadOnly(const std::string& fileName, bool readOnly);
// Clears the read-only flag and deletes the file; a link is deleted, never its target. False when
// nothing was deleted.
bool ForceDeleteFile(const std::string& fileName);
// Deletes a folder with everything below it, hidden entries included. Links are removed as links
// and never followed, so nothing outside the tree is touched; a folder that is itself a link
// loses only the link. What cannot be removed (a read-only sub-folder) is left and the rest
// deleted; the result is true only when nothing of the tree is left (also when there was none).
bool DeleteFolderTree(const std::string& folder);
// Deletes a file, a folder (with its tree) or the entries of one folder that match a wildcard
// name ("*" and "?", without regard to case; "*.*" is every entry). The pattern must be a full
// path: a relative one raises EInternalException rather than delete in the current folder.
// False when something matched could not be deleted, or a name without wildcards is missing.
bool ShellDeleteFiles(const std::string& pattern);

// False when source is not an existing file. Otherwise copies it over target (through a
// temporary file, so target is replaced whole or not at all), with keepDate giving the copy the
// source's date, and returns true. A copy onto itself leaves the file as it is. Raises
// platform::EFileError once the source exists.
bool CopyFileTo(const std::string& source, const std::string& target, bool keepDate);
// When target's date is before date (a missing target counts as older), CopyFileTo with
// keepDate; otherwise true without copying.
bool CopyFileIfOlder(const std::string& source, platform::TFileTime date,
                     const std::string& target);

// The whole file. Raises platform::EFileError.
std::string LoadFileString(const std::string& fileName);
// Creates or replaces the file with the text (an empty text gives an empty file), through a
// temporary file. Raises platform::EFileError.
void SaveFileString(const std::string& fileName, std::string_view text);
// Creates a new unique empty file in the temporary folder whose name begins with prefix, and
// returns its full name. Raises platform::EFileError.
std::string MakeTempFileName(const std::string& prefix);
// The temporary folder, ending with "/".
std::string GetTempFolder();
// The user's fonts folder (the one fontconfig reads), without a trailing "/".
std::string GetFontsFolder();
// There are no short names here: the path itself.
std::string GetShortPath(const std::string& path);
// The local path of a "file:" address ("file:///a/b%20c" gives "/a/b c"), or the empty text
// when it is none or names another host.
std::string URLToFilePath(std::string_view url);
// True when a new file can be created and deleted in the folder. Never raises.
bool IsFolderWritable(const std::string& folder);
// False only when the folder lies on a drive with no medium in it. Never raises.
bool IsDriveReady(const std::string& folder);

// Stream strings: a 16-bit little-endian length, then that many bytes. The streams are opened in
// binary mode.
class EStreamError : public std::runtime_error {
  public:
    explicit EStreamError(const std::string& message) : std::runtime_error(message) {}
};
// Raises EInternalException for a text longer than 65,535 bytes (its length would not fit, and
// every later field would be misread), and EStreamError when the stream fails.
void WriteStreamString(std::ostream& stream, std::string_view text);
// Raises EStreamError when the stream ends inside the string.
std::string ReadStreamString(std::istream& stream);

// Text -----------------------------------------------------------------------------------------

// Blanks, one rule each; the trims below take off the same characters.
// A byte up to 32 (a control character or a space): what Trimmed takes off.
bool IsBlankChar(char c);
// A space or a tab: the blanks inside one line (ini files, lists, header fields).
bool IsSpaceOrTab(char c);
// A space, tab, carriage return or line feed: the white space of XML and of tag attributes.
bool IsXmlSpace(char c);
// Space, tab, line feed, form feed or carriage return: the white space of HTML.
bool IsHtmlSpace(char c);
// The byte with an ASCII capital made small; every other byte unchanged.
char LowerCaseAscii(char c);
// The text as lines split at CR, LF or CR LF, zero bytes and all; a line break at the end adds no
// empty line.
std::vector<std::string> SplitAtLineBreaks(std::string_view text);
// The text up to its first zero byte as lines, as SplitAtLineBreaks splits them.
std::vector<std::string> TextToLines(std::string_view text);
// The text with its ASCII capitals made small.
std::string LowerCaseAsciiText(std::string_view text);
// Equal when ASCII letters are compared without case; every other byte compares exactly.
bool SameTextNoCase(std::string_view a, std::string_view b);
// Whether word stands at text[pos], ASCII letters compared without case.
bool StartsNoCase(std::string_view text, size_t pos, std::string_view word);
// Whether a class attribute value (classes apart by HTML white space) names the class, ASCII
// letters compared without case.
bool HasClass(std::string_view classes, std::string_view name);
// The first place of what in text at or after from, ASCII letters compared without case; npos
// when there is none (an empty what is found nowhere).
size_t FindNoCase(std::string_view text, std::string_view what, size_t from = 0);
// Negative, 0 or positive: ASCII letters without case, every other byte by its unsigned value, a
// text before every longer text it begins.
int CompareTextNoCase(std::string_view a, std::string_view b);

// The text without the blanks (IsBlankChar) at either end.
std::string Trimmed(std::string_view text);
// The same as a view of the text.
std::string_view TrimBlankChars(std::string_view text);
// Without spaces and tabs (IsSpaceOrTab) at either end.
std::string_view TrimSpacesAndTabs(std::string_view text);
// Without XML white space (IsXmlSpace) at either end.
std::string_view TrimXmlSpace(std::string_view text);
// Without HTML white space (IsHtmlSpace) at either end.
std::string_view TrimHtmlSpace(std::string_view text);
// Without blanks (IsBlankChar) and UTF-8 no-break spaces (C2 A0) at either end: what a page's
// text shows as empty.
std::string_view TrimBlanksAndNoBreakSpaces(std::string_view text);

// Message templates: the placeholders are filled in order, each only once; a placeholder that
// is missing leaves the text as it is.
// The format with its first "%s" replaced by value.
std::string FormatText(std::string_view format, std::string_view value);
// The first "%s" replaced by first, then the next "%s" after it by second: a "%s" inside first
// is left as it is (FormatText twice would fill it).
std::string FormatText(std::string_view format, std::string_view first, std::string_view second);
// The format with its first "%d" replaced by the decimal number.
std::string FormatNumber(std::string_view format, int64_t number);
// The format with the first placeholder (such as "%k") replaced by value.
std::string FillPlaceholder(std::string_view format, std::string_view placeholder,
                            std::string_view value);

// The value of a hexadecimal digit (either case), or -1 for any other character.
int HexValue(char c);
// Every "%XX" of two hexadecimal digits made the byte it names; a "%" before anything else
// stays as it is.
std::string PercentDecode(std::string_view text);
// PercentDecode with "+" made a blank first: form and query values.
std::string FormURLDecode(std::string_view text);

// Without the first and last character when the text is longer than 2 characters and both are
// a double or single quote (not necessarily the same one); otherwise unchanged.
std::string StripQuotes(std::string_view text);
// Without blanks.
std::string RemoveSpaces(std::string_view text);
// Every "&" doubled, for captions.
std::string DoubleAmpersands(std::string_view text);
// Cuts every line before its first "<br>" (exact, lower-case).
void CutLinesAtBreak(std::vector<std::string>& lines);
// Appends the tokens of text to lines: a token starts after any characters of whiteSpace and
// line breaks and runs to the next character of separators, a line break or the end. An empty
// token adds an empty line. Returns the number of non-empty tokens.
int32_t ExtractTokens(std::string_view separators, std::string_view whiteSpace,
                      std::string_view text, std::vector<std::string>& lines);
// Form encoding: letters, digits and ! $ ' ( ) * - . @ _ stay, a blank becomes "+", every other
// byte "%XX" with upper-case hexadecimal digits.
std::string FormURLEncode(std::string_view text);
// The parameters after the first "?" sorted without regard to case, with empty ones and
// duplicates (also without regard to case) dropped. A URL without "?" is returned as it is.
std::string SortURLParams(std::string_view url);
// True when the first "@" is neither the first nor the last character, and the first "." of the
// part after it is neither that part's first nor its last character.
bool IsValidEmailAddress(std::string_view text);
// The Luhn (mod 10) check of the number with blanks removed. An empty number passes (callers
// check for it); a character that is not a digit raises std::invalid_argument.
bool IsValidCardNumber(std::string_view text);

// Numbers, dates and prices --------------------------------------------------------------------

// A millisecond count for intervals, from the program's clock.
int64_t GetMilliseconds();

using TLocalTime = std::chrono::local_time<std::chrono::system_clock::duration>;
// The same moment in the local time zone; the empty date (the epoch) stays empty.
TLocalTime UTCToLocalTime(std::chrono::system_clock::time_point utc);

// A money amount, exact to the ten-thousandth as stored prices are.
class TCurrency {
  public:
    static constexpr int64_t Scale = 10000;
    constexpr TCurrency() = default;
    // From a count of ten-thousandths: FromScaled(12345) is 1.2345.
    static constexpr TCurrency FromScaled(int64_t scaled) { return TCurrency(scaled); }
    constexpr int64_t Scaled() const { return FValue; }

    friend constexpr TCurrency operator+(TCurrency a, TCurrency b) {
        return TCurrency(a.FValue + b.FValue);
    }
    friend constexpr TCurrency operator-(TCurrency a, TCurrency b) {
        return TCurrency(a.FValue - b.FValue);
    }
    friend constexpr TCurrency operator*(TCurrency a, int64_t n) { return TCurrency(a.FValue * n); }
    friend constexpr auto operator<=>(TCurrency, TCurrency) = default;

  private:
    constexpr explicit TCurrency(int64_t scaled) : FValue(scaled) {}
    int64_t FValue = 0;
};

// The separators a number is written with.
struct TNumberFormat {
    std::string ThousandSeparator = ",";
    std::string DecimalSeparator = ".";
};

// The text as an amount with "," between thousands and "." before the decimals ("1,234.5"),
// with blanks around it allowed; defaultValue when it is not such a number or is out of range.
// More than four decimals are rounded, halves away from zero.
TCurrency StrToCurrUS(std::string_view text, TCurrency defaultValue);
// The value as "#,##0.00" (rounded to cents, halves away from zero) in the given separators,
// with a leading "$" when asked.
std::string FormatPrice(bool withDollar, TCurrency value, const TNumberFormat& format = {});
// FormatPrice(true, StrToCurrUS(text, 0)).
std::string FormatPriceText(std::string_view text);
// Below 1,024: "N bytes"; from 1,024,000: "N MB" (N div 1,024,000); otherwise "N KB" (N div
// 1,024).
std::string FormatFileSize(int64_t n);

// The number std::from_chars reads from the whole text: digits, with a "-" before them for a
// signed T, within T's range. nullopt for anything else, a "+", blanks or trailing text included.
template <std::integral T>
std::optional<T> ParseDecimal(std::string_view text) {
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}
// ParseDecimal<int32_t>, where a "+" may also stand before the digits.
std::optional<int32_t> ParseDecimalInteger(std::string_view text);
// 1 to 18 ASCII digits and nothing else, so that every value fits; nullopt otherwise.
std::optional<int64_t> ParseDigits(std::string_view text);

struct TNumberPair {
    int32_t First = 0;
    int32_t Second = 0;
    friend bool operator==(const TNumberPair&, const TNumberPair&) = default;
};
// Two decimal numbers joined by "-", or by ":" when there is no "-" ("12-7", "3:4"); (-1, -1)
// when there is no separator or either side is not a decimal integer (the second side is read
// from at most 255 characters).
TNumberPair ParseNumberPair(std::string_view text);
// The first number, the separator, the second number.
std::string NumberPairToText(TNumberPair pair, char separator);
// Compares an item with the pivot: negative, 0 or positive.
using TNumberPairCompare = std::function<int(const TNumberPair& item, const TNumberPair& pivot)>;
// Sorts in place by quicksort with the middle element as pivot (not stable).
void SortPairs(std::vector<TNumberPair>& pairs, const TNumberPairCompare& compare);

// The operating system's name and version, as uname gives them: "Linux 6.1.0 (x86_64)".
std::string GetOSName();

// Clipboard ------------------------------------------------------------------------------------

// The clipboard format the text of MakeCFHTML is put under.
inline constexpr std::string_view CFHTMLFormatName = "HTML Format";
// The clipboard's HTML text: the 180-byte header with its byte offsets, prefix, then fragment
// between "<!--StartFragment-->" and "<!--EndFragment-->". The fragment offsets point at the
// start of the opening comment and at the end of the text. Raises EInternalException when the
// text would not fit the header's nine-digit offsets.
std::string MakeCFHTML(std::string_view prefix, std::string_view fragment);

}  // namespace orinthe
