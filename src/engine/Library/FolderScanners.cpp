/*
 * Turns the files met during a folder scan into book records. Each scanner overrides ProcessFile,
 * which picks files by extension, builds a record and appends it to the lists passed in; a file
 * with another extension is passed over without a message. The standard scanner reads property
 * files, and its locale flag and font callback are fixed at construction. The other two build
 * their records through CreateDocumentBook, giving the file's path and date, an origin and the
 * scan root.
 */
#include "engine/Library/FolderScanners.h"

#include "engine/Books/FileTypes.h"
#include "engine/Library/MXPPropertiesIntf.h"
#include "engine/Library/TreeMonitors.h"
#include "engine/UserPrompts.h"
#include "foundation/Books/MorvaUtils.h"
#include "foundation/GlobalUtils.h"
#include "platform/Environment.h"

namespace orinthe {

// The first variable that is not empty decides alone: with LC_ALL set to "C" the answer is false
// even if LANG is "en_GB.UTF-8", since a value without "_" ends the search.
bool IsUKLocale() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const std::string value = platform::GetEnv(variable);
        if (value.empty()) continue;
        const size_t underscore = value.find('_');
        if (underscore == std::string::npos) return false;
        const size_t end = value.find_first_of(".@", underscore);
        // For "en_GB.UTF-8" the underscore is at 2 and the dot at 5, so two characters from
        // position 3 are compared. Without "." or "@" the rest of the value is taken.
        return value.substr(underscore + 1,
                            end == std::string::npos ? end : end - underscore - 1) == "GB";
    }
    return false;
}

// TStandardScanner ------------------------------------------------------------------------------

TStandardScanner::TStandardScanner(std::string rootFolder, bool ukLocale,
                                   TFontNeedsInstall fontNeedsInstall)
    : TLibraryScanner(std::move(rootFolder)),
      FUKLocale(ukLocale),
      FFontNeedsInstall(std::move(fontNeedsInstall)) {
    SetRecursive(true);
}

void TStandardScanner::ProcessFile(const std::string& folder, const TScanEntry& entry,
                                   TLibraryBookList& books, TXRefBookList& xrefBooks) {
    // Plain joining, so folder must already end with its separator.
    const std::string path = folder + entry.Name;
    if (HasFileExt(entry.Name, kBookPropertiesExt))
        ProcessBookProperties(path, entry, books);
    else if (HasFileExt(entry.Name, kXRefPropertiesExt))
        ProcessXRefProperties(path, books, xrefBooks);
}

void TStandardScanner::ProcessBookProperties(const std::string& path, const TScanEntry& entry,
                                             TLibraryBookList& books) {
    const TXMLBookpropertiesType properties = LoadBookproperties(path);
    const TXMLBookinfoType info = properties.Bookinfo();
    // The regional numbers mean something only under publisher 0; a book 7 or 71 of another
    // publisher passes. In the UK locale 7 is dropped and 71 kept, elsewhere the reverse.
    if (info.Pubnum() == 0) {
        const int32_t bookNum = info.Booknum();
        if (bookNum == kNonUKBookNum && FUKLocale) return;
        if (bookNum == kUKOnlyBookNum && !FUKLocale) return;
    }
    TLibraryBookPtr book = BookFromProperties(properties, path, entry.Time, FFontNeedsInstall);
    // Overrides the file's own flag, and only ever towards true.
    if (book->PubNum == 0 && book->BookNum == kRedWordsBookNum) book->HasRedWords = true;
    books.Add(std::move(book));
}

void TStandardScanner::ProcessXRefProperties(const std::string& path, TLibraryBookList& books,
                                             TXRefBookList& xrefBooks) {
    const IMXPPropertiesPtr properties = LoadMXPFile(path);
    const TBookID id = properties->GetBookID();
    // Without a valid identifier the file enters neither list, and the scan goes on after the
    // message.
    if (!IsValidBookID(id)) {
        UserPrompter().ShowMessage(TPromptKind::pkInformation, kInvalidMXPMessage + path);
        return;
    }
    auto book = std::make_shared<TLibraryBook>();
    book->PubNum = id.Pub;
    book->BookNum = id.Book;
    book->FileName = path;
    book->Title = properties->GetTitle();
    book->Origin = TBookOrigin::boLibrary;
    book->Category = kCrossReferenceCategory;
    book->BookType = TBookType::btCrossReference;
    book->FileDate = FileDosDate(path);

    // Both records carry the same identifier, path and title. They are added only once both are
    // complete, so an exception while reading the properties leaves no book without its
    // counterpart.
    auto xref = std::make_shared<TXRefBook>();
    xref->BookID = id;
    xref->FileName = path;
    xref->Title = properties->GetTitle();
    xref->Books = properties->GetBooks();

    books.Add(std::move(book));
    xrefBooks.Add(std::move(xref));
}

// TMyDocsScanner --------------------------------------------------------------------------------

TMyDocsScanner::TMyDocsScanner(std::string rootFolder) : TLibraryScanner(std::move(rootFolder)) {
    SetRecursive(true);
}

void TMyDocsScanner::ProcessFile(const std::string& folder, const TScanEntry& entry,
                                 TLibraryBookList& books, TXRefBookList&) {
    if (!IsHTMLFileName(entry.Name)) return;
    books.Add(CreateDocumentBook(folder + entry.Name, entry.Time, TBookOrigin::boMyDocument,
                                 RootFolder()));
}

// TVerseListScanner -----------------------------------------------------------------------------

TVerseListScanner::TVerseListScanner(std::string rootFolder)
    : TLibraryScanner(std::move(rootFolder)) {
    SetRecursive(true);
}

void TVerseListScanner::ProcessFile(const std::string& folder, const TScanEntry& entry,
                                    TLibraryBookList& books, TXRefBookList&) {
    if (!HasFileExt(entry.Name, kVerseListExt)) return;
    TLibraryBookPtr book =
        CreateDocumentBook(folder + entry.Name, entry.Time, TBookOrigin::boVerseList, RootFolder());
    // Set after CreateDocumentBook so that these values replace whatever type and publisher number
    // it gave the record.
    book->BookType = TBookType::btVerseList;
    book->PubNum = -2;
    books.Add(std::move(book));
}

}  // namespace orinthe
