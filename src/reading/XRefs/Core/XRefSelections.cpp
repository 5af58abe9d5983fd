/*
 * Turns the stored cross-reference options and the library into the selection of books to search.
 * The folder overload reads the options file and passes the result to the other overload, which
 * runs each library book through XRefSelectionTakes and then drops the library books the user left
 * out. A missing or unreadable file leads to the default options, not to an error for the caller.
 */
#include "reading/XRefs/Core/XRefSelections.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "foundation/GlobalUtils.h"
#include "foundation/Logs/AppLogs.h"
#include "foundation/Settings/PropertyStreamIntf.h"

namespace orinthe {

namespace {

bool Installed(const TLibraryBook& book) {
    return !book.FileName.empty() && book.BookNum > 0;
}

// Bibles are kept out here, before origin or options are looked at, so no setting can bring one
// in.
bool Candidate(const TLibraryBook& book) {
    return Installed(book) && book.BookType != TBookType::btBible;
}

}  // namespace

TXRefOptions ReadXRefOptions(const std::string& fileName) {
    TXRefOptions options;
    std::error_code error;
    // Opening a stream on a missing file would make the file when the stream goes.
    if (!std::filesystem::exists(fileName, error)) return options;
    const std::shared_ptr<IPropertyStream> stream = CreatePropertyStream(fileName);
    if (const std::string why = stream->LoadError(); !why.empty()) {
        AddAppLog("The cross-reference options could not be read, the defaults apply: " + why);
        return options;
    }
    const auto section = stream->GetCategory(kXRefOptionsSection);
    options.PersonalNotes = section->ReadBool(kPersonalNotesKey, true);
    options.MyDocuments = section->ReadBool(kMyDocumentsKey, true);
    options.MyDownloads = section->ReadBool(kMyDownloadsKey, true);
    std::vector<std::string> lines;
    stream->GetValues(kXRefBooksSection, lines);
    for (const std::string& line : lines) {
        // The part before the "=" holds the book's number pair. Without an "=", find returns npos
        // and substr keeps the whole line.
        const TNumberPair id = ParseNumberPair(Trimmed(line.substr(0, line.find('='))));
        // The first number may be 0 but the second must be positive: 0 and 7 is kept, while 0 and
        // 0 or -1 and 7 is skipped without a message.
        if (id.First >= 0 && id.Second > 0) options.LeftOut.push_back({id.First, id.Second});
    }
    return options;
}

bool XRefSelectionTakes(const TXRefSelection& selection, const TLibraryBook& book) {
    if (!Candidate(book)) return false;
    switch (book.Origin) {
        case TBookOrigin::boLibrary:
            return true;
        case TBookOrigin::boMyDocument:
            return selection.MyDocuments;
        case TBookOrigin::boDownload:
            return selection.MyDownloads;
        case TBookOrigin::boVerseList:
            return false;
    }
    return false;
}

TBookOrigins XRefSubscribedOrigins(const TXRefSelection& selection) {
    TBookOrigins origins;
    origins.Set(TBookOrigin::boMyDocument, selection.MyDocuments);
    origins.Set(TBookOrigin::boDownload, selection.MyDownloads);
    return origins;
}

TXRefSelection LoadXRefSelection(const TLibraryBookList& library, const TXRefOptions& options) {
    TXRefSelection selection;
    // The switches must be copied before the loop over the library, because XRefSelectionTakes
    // reads them from this selection.
    selection.PersonalNotes = options.PersonalNotes;
    selection.MyDocuments = options.MyDocuments;
    selection.MyDownloads = options.MyDownloads;
    std::vector<TBookID> leftOut;
    for (const TBookID& id : options.LeftOut)
        if (const TLibraryBookPtr book = library.FindByID(id); book && Installed(*book))
            leftOut.push_back(id);
    for (const TLibraryBookPtr& book : library) {
        if (!XRefSelectionTakes(selection, *book)) continue;
        // The left-out list counts for library books alone; a document or download is governed by
        // its switch, even if its identifier is listed.
        if (book->Origin == TBookOrigin::boLibrary &&
            std::find(leftOut.begin(), leftOut.end(), book->GetBookID()) != leftOut.end())
            continue;
        selection.Books.Add(book);
    }
    return selection;
}

TXRefSelection LoadXRefSelection(const TLibraryBookList& library,
                                 const std::string& desktopFolder) {
    // Without a desktop there is no options file (and never one of the working folder).
    if (desktopFolder.empty()) return LoadXRefSelection(library, TXRefOptions{});
    // The name is appended as it stands, with no separator put in between, so the folder has to
    // bring its own.
    return LoadXRefSelection(library, ReadXRefOptions(desktopFolder + kXRefOptionsFileName));
}

}  // namespace orinthe
