// Content links: the one-line text from which a content frame (one tab) can be made again, kept
// in a desktop's window layout. A link is a prefix naming its kind and a body:
//
//   "FILE:"    a file path ("%" and "?" written as "%25" and "%3F"), then optionally "?" and
//              encoded name=value pairs ("caption")
//   "BOOK:"    a book link (the link server's "book.asp?pub=..&book=.."), then encoded pairs
//   "TSK:"     "ref=" and a verse reference, the book name abbreviated
//   "EDIT:"    a document's file name
//   "VLIST:", "COMPARE:"   recognised; nothing makes or opens them
//   "DGROUP:"  a discussion group's number in decimal
//
// Every value written into a body is URL-encoded and read back through ParseLinkParams, so a
// headword, caption or contents path holding "&", "=", "#", "+" or "%" opens where it was; links
// written before with raw values read as they always did.
//
// The module also holds the link-parameter rules of the content-frame base: a frame's Params are
// decoded "name=value" lines (TParamLines), names compared without regard to ASCII case.
//
// Thread-safety: pure functions, apart from the link-server host (foundation/Links/LinkUtils.h)
// that book links are built on; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/Links/JumpManagers.h"
#include "foundation/Books/MorvaTypes.h"
#include "foundation/Scripture/BibleTypes.h"

namespace orinthe {

class ISetReader;

enum TContentKind : uint8_t {
    ckNone = 0,
    ckFile = 1,
    ckBook = 2,
    ckTSK = 3,
    ckEdit = 4,
    ckVList = 5,
    ckCompare = 6,
    ckGroup = 7,
};

// A content link split into its kind and the text after the prefix.
struct TURLInfo {
    TContentKind Kind = ckNone;
    std::string Text;
    bool operator==(const TURLInfo&) const = default;
};

// The prefix of a kind ("FILE:", ...); empty for ckNone.
std::string_view ContentPrefix(TContentKind Kind);
// The prefixes are tried in kind order, without regard to case; the first whose text begins the
// link gives the kind, and the rest is the body. Any other text is ckNone with an empty body.
TURLInfo ParseContentURL(std::string_view Link);

// Parameter names of the content frames.
inline constexpr const char* kKeyParam = "key";
inline constexpr const char* kLinkedParam = "linked";
inline constexpr const char* kStrongsParam = "strongs";
inline constexpr const char* kTocParam = "toc";
inline constexpr const char* kHighlightParam = "hl";
inline constexpr const char* kCaptionParam = "caption";
inline constexpr const char* kDesktopParam = "desktop";

// The reading planner's pseudo-book (publisher 0).
inline constexpr int32_t kReadingPlannerBook = -100;
// The file name of a document that was never saved; it has no content link.
inline constexpr const char* kUntitledDocument = "untitled";

// The frame base's parameter rules --------------------------------------------------------------

// Removes every line of the name.
void RemoveParam(TParamLines& Params, std::string_view Name);
// Sets the value of the name (the first line of it, else a new line); an empty value removes the
// name.
void SetParam(TParamLines& Params, const std::string& Name, const std::string& Value);
// Params become a copy of List; no list keeps them as they are.
void AssignParams(TParamLines& Params, const TParamLines* List);
// Drops the place parameters ("ref", "sec", "key", "linked", "strongs"), then sets every
// name=value line of List as SetParam does (lines without a name are skipped). The frame shows
// the new place next.
void ApplyLinkParams(TParamLines& Params, const TParamLines& List);

// Making bodies ----------------------------------------------------------------------------------

// "name=value" lines as an encoded query, joined with "&" ("" for no lines).
std::string ParamsToQuery(const TParamLines& Params);

// What a book frame puts into its link.
struct TBookFrameLink {
    TBookID BookID;
    // The current section; for a set, a set number that SetReader turns into the volume's own.
    int32_t Section = 0;
    ISetReader* SetReader = nullptr;
    bool TOCVisible = false;
    // A Bible or commentary frame that follows the linked verse.
    bool FollowsLinkedVerse = false;
    // A word book: its section names the headword.
    bool WordBook = false;
};
// A book frame's "BOOK:" link. The frame's Params change as the link says: "pub", "book", "sec",
// "defbible" and "hl" go, "toc" becomes "1" or "0", "linked" becomes "1" for a frame that
// follows the linked verse, a word book drops "key". The body is the book link with "sec" and
// then the Params.
std::string GetBookFrameContentURL(TParamLines& Params, const TBookFrameLink& Frame);
// The topic frame: the book link with "sec" only.
std::string GetTopicFrameContentURL(TBookID BookID, int32_t Section);
// The reading planner: the book link of its pseudo-book.
std::string GetPlannerContentURL();
// The cross-reference frame: the book link and its Params.
std::string GetXRefFrameContentURL(TBookID BookID, const TParamLines& Params);
// The cross-reference collection view at a verse.
std::string GetTSKContentURL(TVerseRef Ref);
// A file or picture view; the caption is left out when empty.
std::string GetFileContentURL(const std::string& FileName, const std::string& Caption);
// The document editor; empty for a document still named "untitled" (or without a name).
std::string GetEditContentURL(const std::string& FileName);
// Whether Link is the document editor's link of FileName: the same text once made absolute and
// normal (a name not on disk yet), or the same file on disk for the writes to either name (a
// link, a linked folder, a hard link).
bool IsEditContentOf(std::string_view Link, const std::string& FileName);
// A discussion group's window; empty for a number that is not above 0.
std::string GetGroupContentURL(int32_t GroupID);

// Reading bodies ---------------------------------------------------------------------------------

struct TFileContent {
    std::string FileName;
    TParamLines Params;
};
// A "FILE:" body: the path before the first "?" (decoded) and the pairs after it.
TFileContent ReadFileContentBody(std::string_view Body);
// A "BOOK:" body: its pairs ("pub" and "book" among them), decoded.
TParamLines ReadBookContentBody(std::string_view Body);
// A "TSK:" body: the one parameter line it is.
TParamLines ReadTSKContentBody(std::string_view Body);
// A "DGROUP:" body: the group number, 0 unless it is decimal digits only giving 1 to 2^31-1.
int32_t ReadGroupContentBody(std::string_view Body);

// A file path with "%" and "?" percent-encoded, and back. Decoding turns only "%25" and "%3F"
// (either case) into their characters, so paths of older links stay as they were.
std::string EncodeContentPath(std::string_view Path);
std::string DecodeContentPath(std::string_view Path);

}  // namespace orinthe
