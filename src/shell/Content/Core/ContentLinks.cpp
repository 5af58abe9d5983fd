/*
 * Turns the state of a content frame into a one-line link and splits such a line back into a kind
 * and parameter lines. The Get...ContentURL functions each write a prefix and a body; to read a
 * link, ParseContentURL comes first, and its Text then goes to the Read...Body function of that
 * kind. The writers spell their prefixes out while the parser uses kPrefixes, so a changed prefix
 * has to change in both. Nothing is kept between calls, but GetBookFrameContentURL changes the
 * caller's Params.
 */
#include "shell/Content/Core/ContentLinks.h"

#include <algorithm>
#include <array>
#include <climits>
#include <filesystem>

#include "engine/Readers/ReaderIntf.h"
#include "foundation/GlobalUtils.h"
#include "foundation/Links/LinkUtils.h"
#include "foundation/Scripture/BibleUtils.h"
#include "platform/Files.h"

namespace orinthe {
namespace {

// Indexed by TContentKind, so the order has to follow the enum; the empty first entry stands for
// ckNone.
constexpr std::array<std::string_view, 8> kPrefixes = {
    "", "FILE:", "BOOK:", "TSK:", "EDIT:", "VLIST:", "COMPARE:", "DGROUP:"};

// The name of a "name=value" line; the whole line when it has no "=".
std::string_view LineName(std::string_view line) {
    return line.substr(0, line.find('='));
}

std::string BookContentURL(TBookID bookID, int32_t section, const TParamLines& params) {
    std::string url =
        "BOOK:" + CreateExtendedBookURL(bookID.Pub, bookID.Book, {{kSecParam, int64_t{section}}});
    std::string query = ParamsToQuery(params);
    // The book link already holds a "?" with its own pairs, so more pairs are joined with "&".
    if (!query.empty()) url += "&" + query;
    return url;
}

}  // namespace

std::string_view ContentPrefix(TContentKind Kind) {
    return Kind < kPrefixes.size() ? kPrefixes[Kind] : std::string_view();
}

TURLInfo ParseContentURL(std::string_view Link) {
    // Starts at ckFile because the empty prefix of ckNone would match every link.
    for (uint8_t kind = ckFile; kind <= ckGroup; ++kind) {
        std::string_view prefix = kPrefixes[kind];
        if (Link.size() >= prefix.size() && SameTextNoCase(Link.substr(0, prefix.size()), prefix))
            return {static_cast<TContentKind>(kind), std::string(Link.substr(prefix.size()))};
    }
    return {};
}

void RemoveParam(TParamLines& Params, std::string_view Name) {
    std::erase_if(Params, [Name](const std::string& line) {
        // A line without "=" is kept even when its whole text equals Name.
        return line.find('=') != std::string::npos && SameTextNoCase(LineName(line), Name);
    });
}

void SetParam(TParamLines& Params, const std::string& Name, const std::string& Value) {
    if (Value.empty())
        RemoveParam(Params, Name);
    else
        SetParamValue(Params, Name, Value);
}

void AssignParams(TParamLines& Params, const TParamLines* List) {
    if (List) Params = *List;
}

void ApplyLinkParams(TParamLines& Params, const TParamLines& List) {
    for (const char* name : {kRefParam, kSecParam, kKeyParam, kLinkedParam, kStrongsParam})
        RemoveParam(Params, name);
    // Lines apply in order, so with "key=a" and then "key=" the second removes what the first set.
    // List must not be Params itself, since the loop changes Params while walking List.
    for (const std::string& line : List) {
        size_t eq = line.find('=');
        if (eq == std::string::npos || eq == 0) continue;
        SetParam(Params, line.substr(0, eq), line.substr(eq + 1));
    }
}

std::string ParamsToQuery(const TParamLines& Params) {
    std::string query;
    for (const std::string& line : Params) {
        if (line.empty()) continue;
        if (!query.empty()) query += '&';
        // Only the first "=" separates name and value; a later one belongs to the value and is
        // encoded with it.
        size_t eq = line.find('=');
        if (eq == std::string::npos) {
            query += URLEncode(line);
        } else {
            query += URLEncode(std::string_view(line).substr(0, eq));
            query += '=';
            query += URLEncode(std::string_view(line).substr(eq + 1));
        }
    }
    return query;
}

std::string GetBookFrameContentURL(TParamLines& Params, const TBookFrameLink& Frame) {
    // BookContentURL writes the publisher, book and section itself, so copies left in Params would
    // appear twice in the link.
    for (const char* name : {kPubParam, kBookParam, kSecParam, kDefBibleParam, kHighlightParam})
        RemoveParam(Params, name);
    SetParamValue(Params, kTocParam, Frame.TOCVisible ? "1" : "0");
    if (Frame.FollowsLinkedVerse) SetParamValue(Params, kLinkedParam, "1");
    // The section already names the headword, so a kept key would be a second, possibly older,
    // place.
    if (Frame.WordBook) RemoveParam(Params, kKeyParam);
    const int32_t section =
        Frame.SetReader ? Frame.SetReader->SetToVolumePosition(Frame.Section) : Frame.Section;
    return BookContentURL(Frame.BookID, section, Params);
}

std::string GetTopicFrameContentURL(TBookID BookID, int32_t Section) {
    return BookContentURL(BookID, Section, {});
}

std::string GetPlannerContentURL() {
    return "BOOK:" + CreateBookURL(0, kReadingPlannerBook);
}

std::string GetXRefFrameContentURL(TBookID BookID, const TParamLines& Params) {
    return "BOOK:" + CreateBookURL(BookID.Pub, BookID.Book) + "&" + ParamsToQuery(Params);
}

std::string GetTSKContentURL(TVerseRef Ref) {
    return "TSK:ref=" + VerseRefToText(Ref, 2, false);
}

std::string GetFileContentURL(const std::string& FileName, const std::string& Caption) {
    std::string url = "FILE:" + EncodeContentPath(FileName);
    // The path's own "?" is encoded, so the first "?" in the body is the one written here, which
    // ReadFileContentBody relies on.
    if (!Caption.empty()) url += "?" + BuildLinkQuery({{kCaptionParam, Caption}});
    return url;
}

std::string GetEditContentURL(const std::string& FileName) {
    if (FileName.empty() || SameTextNoCase(ExtractFileTitle(FileName), kUntitledDocument))
        return {};
    return "EDIT:" + FileName;
}

bool IsEditContentOf(std::string_view Link, const std::string& FileName) {
    const TURLInfo info = ParseContentURL(Link);
    if (info.Kind != ckEdit || info.Text.empty() || FileName.empty()) return false;
    std::error_code error;
    const auto normal = [&error](const std::string& path) {
        // Works on the text, so "a/../b.txt" equals "b.txt" but links are not followed; the error
        // code keeps a failing absolute() from throwing.
        return std::filesystem::absolute(std::filesystem::path(path), error).lexically_normal();
    };
    if (normal(info.Text) == normal(FileName)) return true;
    return platform::SameFile(platform::WriteTarget(info.Text), platform::WriteTarget(FileName));
}

std::string GetGroupContentURL(int32_t GroupID) {
    if (GroupID <= 0) return {};
    return "DGROUP:" + std::to_string(GroupID);
}

int32_t ReadGroupContentBody(std::string_view Body) {
    // 2147483647 has ten digits, and ten nines still fit in int64_t, so the loop cannot overflow.
    // "2147483648" passes here and becomes 0 at the final range check.
    if (Body.empty() || Body.size() > 10) return 0;
    int64_t value = 0;
    for (char c : Body) {
        if (c < '0' || c > '9') return 0;
        value = value * 10 + (c - '0');
    }
    return value <= INT32_MAX ? static_cast<int32_t>(value) : 0;
}

TFileContent ReadFileContentBody(std::string_view Body) {
    TFileContent content;
    size_t question = Body.find('?');
    content.FileName = DecodeContentPath(Body.substr(0, question));
    if (question != std::string_view::npos)
        ParseLinkParams(Body.substr(question + 1), content.Params);
    return content;
}

TParamLines ReadBookContentBody(std::string_view Body) {
    TParamLines params;
    size_t question = Body.find('?');
    if (question != std::string_view::npos) ParseLinkParams(Body.substr(question + 1), params);
    return params;
}

TParamLines ReadTSKContentBody(std::string_view Body) {
    // The body is kept whole as one line, neither split at "&" nor URL-decoded.
    return {std::string(Body)};
}

std::string EncodeContentPath(std::string_view Path) {
    std::string out;
    out.reserve(Path.size());
    for (char c : Path) {
        // "%" is encoded too, so a name that really contains "%3F" survives: "a%3F" becomes
        // "a%253F" and decodes back to "a%3F".
        if (c == '%')
            out += "%25";
        else if (c == '?')
            out += "%3F";
        else
            out += c;
    }
    return out;
}

std::string DecodeContentPath(std::string_view Path) {
    std::string out;
    out.reserve(Path.size());
    for (size_t i = 0; i < Path.size(); ++i) {
        std::string_view rest = Path.substr(i);
        if (rest.size() >= 3 && rest[0] == '%') {
            if (rest.substr(1, 2) == "25") {
                out += '%';
                // With the loop's own step this passes all three characters, so a decoded "%" is
                // never read again as the start of another code.
                i += 2;
                continue;
            }
            if (SameTextNoCase(rest.substr(1, 2), "3F")) {
                out += '?';
                i += 2;
                continue;
            }
        }
        out += Path[i];
    }
    return out;
}

}  // namespace orinthe
