// The link dispatcher: every link clicked in a content view ends here, with the identifier of
// the book that shows it, and is turned into one action: open a library book at a place, open
// the cross-reference (TSK) view, open a local file, play a book's audio, report a book that is
// not in the library, or open a web page in the user's browser.
//
// TJumpManager holds no view code. The shell implements IJumpHandler (the five openers and the
// current desktop's default Bible); web pages go through OpenURL
// (foundation/Links/ExternalPages.h). Outside content (book pages, downloads, community documents)
// can hold any link, so only the program's own book and verse links, local files and http(s)
// addresses lead anywhere; any other scheme is refused. A local file outside the library,
// documents, downloads and desktops folders opens only after the user agreed
// (engine/UserPrompts.h).
//
// The module lives in the engine because it looks books up in the library manager.
//
// Thread-safety: GUI thread only, like the library manager it reads.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Library/LibraryBooks.h"
#include "foundation/Books/MorvaTypes.h"

namespace orinthe {

class TLibraryManager;

// The parameters of a followed link: decoded "name=value" lines (ParseLinkParams of
// foundation/Links/LinkUtils.h), names compared without regard to ASCII case.
using TParamLines = std::vector<std::string>;

// The index of the first line of that name, or -1.
int32_t FindParam(const TParamLines& params, std::string_view name);
// Whether a line of params names the parameter.
bool HasParam(const TParamLines& params, std::string_view name);
// The value of the first line of that name, or empty.
std::string GetParamValue(const TParamLines& params, const std::string& name);
// Replaces the value of the first line of that name, or appends a line.
void SetParamValue(TParamLines& params, const std::string& name, const std::string& value);

inline constexpr const char* kPubParam = "pub";
inline constexpr const char* kBookParam = "book";
inline constexpr const char* kRefParam = "ref";
inline constexpr const char* kSecParam = "sec";
inline constexpr const char* kDefBibleParam = "defbible";
inline constexpr const char* kWaveParam = "wave";

// Links to publisher 0 with these book numbers go to the default Bible, or to the TSK view.
inline constexpr int32_t kDefaultBibleTarget = -101;
inline constexpr int32_t kSpecialTarget = -102;

// The outcome of resolving a link; the values are those of the program's logs.
enum class TJumpKind : uint8_t {
    jkBook = 0,         // a library book: OpenBook
    jkSpecial = 1,      // publisher 0, book -102: OpenSpecial
    jkFile = 2,         // a local file: OpenFile
    jkWeb = 3,          // an http or https address: the user's browser
    jkAudio = 4,        // audio of a library book: PlayAudio
    jkMissingBook = 5,  // a book that is not in the library: ReportMissingBook
    jkNothing = 6,      // nothing to do, or a refused link
};

// What the shell does with a resolved link.
class IJumpHandler {
  public:
    virtual ~IJumpHandler() = default;
    // The current desktop's default Bible.
    virtual TBookID GetDefaultBible() = 0;
    // Whether OpenSpecial shows anything; without it, links to the special target lead nowhere.
    virtual bool CanOpenSpecial() { return true; }

    virtual void OpenBook(const TLibraryBookPtr& book, const TParamLines& params) = 0;
    virtual void OpenSpecial(int32_t bookNumber, const TParamLines& params) = 0;
    // FileName is the full name of an existing file.
    virtual void OpenFile(const std::string& fileName, TBookID context,
                          const TParamLines& params) = 0;
    virtual void PlayAudio(const TLibraryBookPtr& book, const TParamLines& params) = 0;
    virtual void ReportMissingBook(int32_t pub, int32_t book) = 0;
};

// One resolved link.
struct TJumpTarget {
    TJumpKind Kind = TJumpKind::jkNothing;
    TParamLines Params;
    // jkBook and jkAudio.
    TLibraryBookPtr Book;
    // jkFile: the file's full name; jkWeb: the whole link. Never shortened.
    std::string Address;
    // jkMissingBook: the book asked for; jkSpecial: publisher 0 and the target number.
    int32_t Pub = -1;
    int32_t BookNum = -1;
    // Why a link with a target was refused (kind jkNothing); empty otherwise.
    std::string Refusal;
};

class TJumpManager {
  public:
    // The manager must outlive the jump manager. No handler: nothing is opened and the default
    // Bible is the null identifier.
    explicit TJumpManager(TLibraryManager& libraryManager, IJumpHandler* handler = nullptr);

    IJumpHandler* Handler() const { return FHandler; }
    void SetHandler(IJumpHandler* handler) { FHandler = handler; }

    // Resolves the link followed in the context book and acts on it. A file outside the trusted
    // folders is opened only when the user says yes. False only when the link leads nowhere or
    // was refused.
    bool JumpTo(TBookID context, const std::string& link);
    // Resolves the link with the null identifier as context; params is replaced by the link's.
    // True, with the book, for a library book.
    bool ResolveLink(const std::string& link, TLibraryBookPtr& book, TParamLines& params);

    // The resolution itself, without any action. A book or verse link resolves by its
    // parameters. A text without a scheme, or a file link of this machine, that names an
    // existing file is that file; a relative name is taken from the folder of the context
    // book's file. An http or https address with a host is a web page. Anything else leads
    // nowhere, with the refusal.
    TJumpTarget Resolve(TBookID context, const std::string& link);

    // The folders whose files open without asking: the library manager's folders, the
    // downloads and the desktops data folders.
    std::vector<std::string> TrustedFolders() const;
    bool IsTrustedFile(const std::string& fileName) const;

  private:
    void ResolveParams(TBookID context, TJumpTarget& target);
    bool ResolveFile(TBookID context, const std::string& path, std::string& fileName) const;
    TBookID DefaultBible();

    TLibraryManager& FLibraryManager;
    IJumpHandler* FHandler;
};

// The question asked before a file outside the trusted folders is opened.
std::string UntrustedFileQuestion(const std::string& fileName);

}  // namespace orinthe
