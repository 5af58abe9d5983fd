// The pages of the book properties window: one HTML page about a library book, made from a
// template of the Data folder by the page producer. Three kinds:
//
//   TMBPInfo  "mbpinfo.html"  the facts of a library book's property file (".mbp")
//   TUWInfo   "uwinfo.html"   the file facts and META information of a user or downloaded document
//   TSetInfo  "setinfo.html"  the installed volumes of a multi-volume set, each a link
//
// Every tag that carries text from a book, a document or the file system is escaped; only the
// tags the page builds itself ("linkback", "attributes", "data") are markup, and their cells and
// titles are escaped in turn. An element that is absent or cannot be converted gives an empty
// tag. Dates are the user's short date and long time; the time is left out at midnight.
//
// Links inside the pages: "lb://set/?s=N" (the set of index N) and "lb://book/?b=B&p=P" (the book
// of publisher P, book B). FollowBookInfoLink turns one into the next page, or nothing.
//
// A property file that cannot be read, or a template that is missing, raises EBookInfoError with
// a message for the user; nothing is written anywhere.
//
// Thread-safety: GUI thread (the library is the GUI thread's); an info object lives while its
// page is made.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "engine/Library/BookPropertiesModel.h"
#include "engine/Library/LibraryBooks.h"
#include "engine/Library/LibrarySets.h"
#include "foundation/PageProducers.h"
#include "platform/Files.h"
#include "reading/Pages/Core/MetaTags.h"

namespace orinthe {

class TLibraryManager;

inline constexpr const char* kMBPInfoTemplate = "mbpinfo.html";
inline constexpr const char* kUWInfoTemplate = "uwinfo.html";
inline constexpr const char* kSetInfoTemplate = "setinfo.html";
inline constexpr const char* kLanguagesFileName = "languages.xml";
inline constexpr const char* kBookInfoLinkScheme = "lb";
inline constexpr const char* kUnknownDatDate = "Unknown";
inline constexpr const char* kNoTitleText = "(No title)";
inline constexpr const char* kUnknownAuthorText = "(Unknown)";

class EBookInfoError : public std::runtime_error {
  public:
    explicit EBookInfoError(const std::string& message) : std::runtime_error(message) {}
};

class TBookInfo {
  public:
    virtual ~TBookInfo() = default;
    TBookInfo(const TBookInfo&) = delete;
    TBookInfo& operator=(const TBookInfo&) = delete;

    const TLibraryBook& Book() const { return FBook; }
    // The finished page; empty before MakePage.
    const std::string& Page() const { return FPage; }
    // Prepare, then the template through the page producer with HandleTag. Raises
    // EBookInfoError.
    void MakePage();

    // Loads what the tags need.
    virtual void Prepare() = 0;
    // The replacement of a tag (names compared without case); unknown tags, and every tag before
    // Prepare, give nothing.
    virtual std::string HandleTag(const std::string& tag, const TTagParams& params) = 0;
    // The full name of the template file.
    virtual std::string GetTemplateFile() const = 0;

  protected:
    TBookInfo(const TLibraryBook& book, const TLibraryManager& library)
        : FBook(book), FLibrary(library) {}

    const TLibraryBook& FBook;
    const TLibraryManager& FLibrary;

  private:
    std::string FPage;
};

class TMBPInfo : public TBookInfo {
  public:
    TMBPInfo(const TLibraryBook& book, const TLibraryManager& library) : TBookInfo(book, library) {}
    void Prepare() override;
    std::string HandleTag(const std::string& tag, const TTagParams& params) override;
    std::string GetTemplateFile() const override;

  private:
    std::optional<TXMLBookpropertiesType> FProperties;
};

class TUWInfo : public TBookInfo {
  public:
    TUWInfo(const TLibraryBook& book, const TLibraryManager& library) : TBookInfo(book, library) {}
    void Prepare() override;
    std::string HandleTag(const std::string& tag, const TTagParams& params) override;
    std::string GetTemplateFile() const override;

  private:
    std::optional<uintmax_t> FSize;
    std::optional<platform::TFileTime> FDate;
    TDocumentInfo FInfo;
};

class TSetInfo : public TBookInfo {
  public:
    // The set at setIndex of the library's sets; by default the book's own.
    TSetInfo(const TLibraryBook& book, const TLibraryManager& library, int32_t setIndex)
        : TBookInfo(book, library), FSetIndex(setIndex) {}
    TSetInfo(const TLibraryBook& book, const TLibraryManager& library)
        : TSetInfo(book, library, book.SetIndex) {}
    void Prepare() override;
    std::string HandleTag(const std::string& tag, const TTagParams& params) override;
    std::string GetTemplateFile() const override;

  private:
    int32_t FSetIndex;
    TLibrarySetPtr FSet;
};

// The info kind for a book opened from the library: the set page for a set volume, else by
// origin (library books their property file, documents and downloads their file facts). Verse
// lists have no page: null.
std::unique_ptr<TBookInfo> CreateBookInfo(const TLibraryBook& book, const TLibraryManager& library);
// CreateBookInfo and MakePage: the book's first page. Raises EBookInfoError (also for a book
// without a page).
std::string MakeBookInfoPage(const TLibraryBook& book, const TLibraryManager& library);

// A link of the pages, taken apart. Numbers that are not numbers give -1 (set) and 0 (book).
struct TBookInfoLink {
    enum class TKind { lkNone, lkSet, lkBook } Kind = TKind::lkNone;
    int32_t SetIndex = -1;
    TBookID Book;
};
TBookInfoLink ParseBookInfoLink(const std::string& url);
// The page a link leads to: a set link the set page of the set's first installed volume, a book
// link the property page of the library book it names. Nothing for any other URL, a set without
// an installed volume or a book not in the library. Raises EBookInfoError as MakePage does.
std::optional<std::string> FollowBookInfoLink(const std::string& url,
                                              const TLibraryManager& library);

// The display name of a language code from "languages.xml" of the Data folder (the first entry
// whose value equals the code without regard to case); the code itself when the file is missing
// or unreadable or does not list it.
std::string LanguageDisplayName(const std::string& code);
std::string LanguageDisplayName(const std::string& code, const std::string& languagesFile);

// A file date as the pages show it: the user's format "c" in local time (the date alone at
// midnight), at the two-second steps of a DOS file date.
std::string FormatBookInfoDate(platform::TFileTime time);

}  // namespace orinthe
