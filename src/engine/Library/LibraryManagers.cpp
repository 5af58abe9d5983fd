/*
 * Holds the list of books the program knows and updates it as files come and go. A rebuild hands
 * the lists to a builder, then drops duplicate files, sorts, gives the books their sets and
 * numbers the user's own documents. Between rebuilds, file notices for the documents and downloads
 * folders add or remove single books and pass them to the subscribed lists. The queries read the
 * same books and sets, so they depend on that work being finished. Free functions own the single
 * manager and work out whether the library folder can be written.
 */
#include "engine/Library/LibraryManagers.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <set>
#include <sstream>
#include <system_error>

#include "engine/Books/FileOpeners.h"
#include "engine/Books/FileTypes.h"
#include "engine/Library/BookLists.h"
#include "engine/Library/LibraryCaches.h"
#include "engine/Library/LibraryScanners.h"
#include "engine/Library/TreeMonitors.h"
#include "engine/UserPrompts.h"
#include "foundation/Containers/GlobalTypes.h"
#include "foundation/GlobalUtils.h"
#include "foundation/Logs/AppLogs.h"
#include "foundation/Settings/CommandLines.h"
#include "foundation/Settings/DataPaths.h"
#include "foundation/Text/UserDates.h"
#include "platform/DosDateTimes.h"
#include "platform/Files.h"

namespace orinthe {

namespace {

std::unique_ptr<TLibraryManager> TheManager;
TLibraryAccess TheAccess = laWritable;

bool IsUserOrigin(TBookOrigin origin) {
    return origin != TBookOrigin::boLibrary;
}

// The name relative to the folder; the name itself when it lies on another root.
std::string RelativeName(const std::string& fileName, const std::string& folder) {
    namespace fs = std::filesystem;
    if (folder.empty()) return fileName;
    const fs::path file = fs::path(fileName).lexically_normal();
    const fs::path base = fs::path(folder).lexically_normal();
    if (file.is_absolute() != base.is_absolute()) return fileName;
    // A file outside the folder comes out with leading steps up: /data/other/b against /data/lib
    // gives ../other/b. Only the text is compared; the disk is not asked.
    const fs::path relative = file.lexically_relative(base);
    return relative.empty() ? fileName : relative.generic_string();
}

// The mount table's field with its octal escapes ("\040" for a blank) undone.
std::string UnescapeMountField(const std::string& field) {
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        // A backslash counts as an escape only with three octal digits after it; otherwise it is
        // copied as it stands. For \040 the sum is 0 + 4 * 8 + 0 = 32, the blank.
        if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' &&
            field[i + 1] <= '7' && field[i + 2] >= '0' && field[i + 2] <= '7' &&
            field[i + 3] >= '0' && field[i + 3] <= '7') {
            out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                     (field[i + 3] - '0'));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

bool PathIsBelow(const std::string& path, const std::string& mountPoint) {
    // The root needs its own case: the general test wants a "/" right after the mount point, and
    // in "/media" the character after the first "/" is "m".
    if (mountPoint == "/") return !path.empty() && path.front() == '/';
    // The character after the prefix must end a name, so /media/cdrom is not taken to lie below
    // /media/cd.
    return path.compare(0, mountPoint.size(), mountPoint) == 0 &&
           (path.size() == mountPoint.size() || path[mountPoint.size()] == '/');
}

}  // namespace

// Construction ----------------------------------------------------------------------------------

TLibraryManager::TLibraryManager(std::shared_ptr<IPathSupplier> pathSupplier)
    : FPathSupplier(std::move(pathSupplier)) {
    if (!FPathSupplier) throw EInternalException("LibraryManagers: no path supplier");
    for (int32_t i = 0; i < kBookOriginCount; ++i)
        FFolders[static_cast<size_t>(i)] = platform::WithTrailingSlash(FPathSupplier->GetPath(i));
    if (TFileNotifier* notifier = FileNotifier()) {
        // An unset folder would match every file of every notice.
        const std::string& documents = FFolders[static_cast<size_t>(TBookOrigin::boMyDocument)];
        const std::string& downloads = FFolders[static_cast<size_t>(TBookOrigin::boDownload)];
        if (!documents.empty()) {
            // The handler is bound to this object, so the destructor must unregister it before the
            // manager goes.
            notifier->Register(documents, TFileChangeKinds::All(),
                               TFileChangeEvent(this, &TLibraryManager::DocumentFileChanged));
            FDocumentsRegistered = true;
        }
        if (!downloads.empty()) {
            notifier->Register(downloads, {TFileChangeKind::fcAdded, TFileChangeKind::fcRemoved},
                               TFileChangeEvent(this, &TLibraryManager::DownloadFileChanged));
            FDownloadsRegistered = true;
        }
    }
}

TLibraryManager::~TLibraryManager() {
    if (TFileNotifier* notifier = FileNotifier()) {
        if (FDocumentsRegistered)
            notifier->Unregister(TFileChangeEvent(this, &TLibraryManager::DocumentFileChanged));
        if (FDownloadsRegistered)
            notifier->Unregister(TFileChangeEvent(this, &TLibraryManager::DownloadFileChanged));
    }
    if (DeleteCacheOnExit) TLibraryCache(LibraryCacheFileName()).Delete();
}

std::string TLibraryManager::GetFolder(int32_t i) const {
    if (i < 0 || i >= kBookOriginCount)
        throw EInternalException("LibraryManagers: no library folder " + std::to_string(i));
    return FFolders[static_cast<size_t>(i)];
}

void TLibraryManager::SetFolder(int32_t i, const std::string& path) {
    if (i < 0 || i >= kBookOriginCount)
        throw EInternalException("LibraryManagers: no library folder " + std::to_string(i));
    FFolders[static_cast<size_t>(i)] = platform::WithTrailingSlash(path);
}

// Rebuild ---------------------------------------------------------------------------------------

void TLibraryManager::Rebuild(ILibraryBuilder* builder, bool force) {
    OnRebuilding.Fire(this);
    // The files of books that leave the library are not kept mapped.
    if (TFileManager* files = FileManager()) files->ReleaseKeptFiles();
    // Without a builder the books stay as they are and only the steps after the build run.
    if (builder) {
        try {
            builder->Build(FBooks, FXRefBooks, force, FFolders, FSets);
            if (builder->AddsPlannerBook()) AddPlannerBook(FBooks);
        } catch (...) {
            // The rebuild ends here and OnChanged stays silent: no duplicate boxes or list for
            // a library half read. The holders, who let go of their books at OnRebuilding, next
            // read the books at a file notice's OnChanged or the next rebuild: by then the sets
            // must be assigned and the user's books numbered, so that is done, quietly.
            AssignSets();
            NumberUserDocuments();
            throw;
        }
    }
    // The order matters. RemoveDuplicates leaves the list sorted by identifier, so the sort by
    // origin has to follow it. AssignSets looks books up by identifier and could otherwise pick a
    // copy that is then dropped. Numbering comes before Changed so that listeners see the final
    // numbers of the user's books.
    RemoveDuplicates();
    FBooks.SortByOrigin();
    AssignSets();
    NumberUserDocuments();
    Changed();
}

void TLibraryManager::RemoveDuplicates() {
    // Sorting by identifier puts copies next to each other, so the loop compares neighbours. It
    // runs from the end, so that a deletion leaves the indexes still to come unchanged.
    FBooks.SortByID();
    const bool prompt = !HasSwitch(kNoDupsSwitch);
    std::vector<std::string> dropped;
    for (int32_t i = FBooks.Count() - 1; i >= 1; --i) {
        const TLibraryBookPtr b = FBooks[i];
        const TLibraryBookPtr a = FBooks[i - 1];
        // Only two books of the library folder are copies of each other; a user document never
        // goes for a book file.
        if (b->Origin != TBookOrigin::boLibrary || a->Origin != TBookOrigin::boLibrary) continue;
        if (a->GetBookID() != b->GetBookID()) continue;
        // The newer file stays; on equal dates the first one.
        const bool dropFirst = b->FileDate > a->FileDate;
        const TLibraryBookPtr& gone = dropFirst ? a : b;
        const TLibraryBookPtr& kept = dropFirst ? b : a;
        if (prompt)
            UserPrompter().ShowMessage(TPromptKind::pkError, DuplicateMessage(*kept, *gone));
        dropped.push_back(gone->FileName);
        // Either way the kept book ends at i - 1, where the next step compares it with the
        // neighbour before it. Of three copies dated 10, 30 and 20 at indexes 0 to 2, the first
        // step drops index 2 and the second drops index 0, leaving the one dated 30.
        FBooks.Delete(dropFirst ? i - 1 : i);
    }
    // Called even when nothing was dropped, since an empty list deletes the file of an earlier
    // rebuild.
    WriteDuplicateList(dropped);
}

std::string TLibraryManager::DuplicateMessage(const TLibraryBook& kept,
                                              const TLibraryBook& dropped) const {
    const std::string& library = FFolders[static_cast<size_t>(TBookOrigin::boLibrary)];
    return std::string(kDuplicateBookMessage) + RelativeName(kept.FileName, library) + " (" +
           FormatBookFileDate(kept.FileDate) + ")" + "\r" +
           RelativeName(dropped.FileName, library) + " (" + FormatBookFileDate(dropped.FileDate) +
           ")";
}

void TLibraryManager::WriteDuplicateList(const std::vector<std::string>& files) const {
    const std::string fileName = DuplicateBooksFileName();
    if (files.empty()) {
        platform::RemoveFile(fileName);
        return;
    }
    std::string text;
    for (const std::string& f : files) text += f + "\n";
    try {
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(fileName).parent_path(), ec);
        platform::WriteFileAtomic(fileName, text);
    } catch (const platform::EFileError& e) {
        // The list only tells the user what was dropped; the library is whole without it.
        AddAppLog(std::string("The list of duplicate books was not written: ") + e.what() + " " +
                  fileName);
    }
}

void TLibraryManager::AddPlannerBook(TLibraryBookList& list) const {
    auto book = std::make_shared<TLibraryBook>();
    book->PubNum = 0;
    book->BookNum = kPlannerBookNum;
    book->BookType = TBookType::btDateIndexed;
    book->Category = kPlannerCategory;
    book->Origin = TBookOrigin::boLibrary;
    book->Title = kPlannerTitle;
    book->FileName = kPlannerFileName;
    list.Add(std::move(book));
}

void TLibraryManager::AssignSets() {
    // A book listed by several sets keeps the first: a later set never renames it.
    std::set<TBookID> assigned;
    // Sets are taken in list order, and that order decides which one wins: if sets 0 and 2 both
    // list a volume, the book gets index 0 and the clash is logged at set 2.
    for (int32_t s = 0; s < FSets.Count(); ++s) {
        const TLibrarySetPtr& set = FSets.GetSet(s);
        for (const TBookID& volume : set->Books) {
            const TLibraryBookPtr book = FBooks.FindByID(volume);
            // A set may name volumes the library does not hold; those are passed over without
            // being marked as assigned.
            if (!book) continue;
            if (!assigned.insert(volume).second) {
                if (book->SetIndex != s)
                    AddAppLog("The set " + set->FileName + " lists " + book->Title +
                              ", which stays in the set " + FSets.GetSet(book->SetIndex)->FileName);
                continue;
            }
            book->SetIndex = s;
            book->SetShortName = set->ShortName;
            book->SetLongName = set->LongName;
        }
    }
}

// Gives a single late book the index AssignSets would have given it: the first set that contains
// it. Only the index is written, and GetBookTitle gets the set's names through it. The index stays
// as it was when no set matches.
void TLibraryManager::AssignSetIndex(TLibraryBook& book) const {
    for (int32_t s = 0; s < FSets.Count(); ++s)
        if (FSets.GetSet(s)->ContainsID(book.GetBookID())) {
            book.SetIndex = s;
            return;
        }
}

void TLibraryManager::NumberUserDocuments() {
    // A user book's identifier travels in links, saved searches and desktops, so it keeps its
    // number across adds and removes: the one given before to its file, else one never given.
    // The books behind a removed one are not renumbered on purpose, so that a stored reference
    // to a user book never moves to another book.
    std::set<int32_t> taken;
    // Collects the books without a usable number: files not seen before, and a second entry for a
    // file whose number was already claimed in this pass.
    std::vector<TLibraryBook*> waiting;
    for (const TLibraryBookPtr& book : FBooks) {
        if (!IsUserOrigin(book->Origin)) continue;
        const auto it = FUserNumbers.find({book->Origin, book->FileName});
        if (it != FUserNumbers.end() && taken.insert(it->second).second)
            book->BookNum = it->second;
        else
            waiting.push_back(book.get());
    }
    for (TLibraryBook* book : waiting) {
        // The counter only moves up here, so a number given to one file does not pass to another.
        // With the counter at 7 and documents A and B numbered 5 and 6, removing A leaves B at 6,
        // a new file C gets 7, and A gets 5 again if it comes back under the same name and origin.
        book->BookNum = FNextUserNumber++;
        FUserNumbers[{book->Origin, book->FileName}] = book->BookNum;
    }
    // BookNum is part of a book's identifier and was written directly into the books, so the list
    // has to be told.
    FBooks.IdentifiersChanged();
}

void TLibraryManager::Changed() {
    OnChanged.Fire(this);
}

// Book list -------------------------------------------------------------------------------------

void TLibraryManager::AddListedBooks() {
    AddListedBooks(BookListFileName());
}

void TLibraryManager::AddListedBooks(const std::string& bookListFileName) {
    if (bookListFileName.empty() || !platform::FileExists(bookListFileName)) {
        AddAppLog("No book list: " + bookListFileName);
        return;
    }
    const TBookList list(bookListFileName);
    std::set<TBookID> present;
    // Seeded with the books already there and then extended by each listed item, so neither a
    // known book nor a second line for the same one adds an entry.
    for (const TLibraryBookPtr& book : FBooks) present.insert(book->GetBookID());
    for (const TBookListItem& item : list.Items()) {
        if (!present.insert(TBookID{item.PubNum, item.BookNum}).second) continue;
        // These books get no file name, which keeps them out of GetBooksInCategory and, with a
        // number above 0, puts them in GetBooksWithoutFile.
        auto book = std::make_shared<TLibraryBook>();
        book->PubNum = item.PubNum;
        book->BookNum = item.BookNum;
        book->Title = item.Title;
        book->ShortName = item.ShortName;
        book->Category = item.Category;
        book->Origin = TBookOrigin::boLibrary;
        AssignSetIndex(*book);
        FBooks.Add(std::move(book));
    }
}

// File handlers ---------------------------------------------------------------------------------

void TLibraryManager::DocumentFileChanged(const std::string& fileName, TFileChangeKind kind) {
    if (!IsHTMLFileName(fileName)) return;
    switch (kind) {
        case TFileChangeKind::fcAdded: {
            if (!platform::FileExists(fileName)) return;
            // A second notice for a listed file is a change of it.
            if (const TLibraryBookPtr listed = FBooks.FindByFileName(fileName)) {
                listed->FileDate = FileDosDate(fileName);
                return;
            }
            TLibraryBookPtr book =
                CreateDocumentBook(fileName, FileDosDate(fileName), TBookOrigin::boMyDocument,
                                   FFolders[static_cast<size_t>(TBookOrigin::boMyDocument)]);
            FBooks.Add(book);
            // The book needs its number before the subscribers and OnChanged hear of it, as they
            // may take its identifier from it.
            NumberUserDocuments();
            NotifySubscribers(book, TFileChangeKind::fcAdded);
            Changed();
            break;
        }
        // Only the date follows a change; neither OnChanged nor the subscribers are told.
        case TFileChangeKind::fcChanged:
            if (!platform::FileExists(fileName)) return;
            if (const TLibraryBookPtr book = FBooks.FindByFileName(fileName))
                book->FileDate = FileDosDate(fileName);
            break;
        case TFileChangeKind::fcRemoved:
            RemoveUserFile(fileName);
            break;
    }
}

void TLibraryManager::DownloadFileChanged(const std::string& fileName, TFileChangeKind kind) {
    if (!IsHTMLFileName(fileName)) return;
    switch (kind) {
        case TFileChangeKind::fcAdded: {
            if (!platform::FileExists(fileName) || !OnReadDownloadBook) return;
            if (FBooks.FindByFileName(fileName)) return;
            TLibraryBookPtr book = OnReadDownloadBook(fileName);
            if (!book) return;
            FBooks.Add(book);
            NumberUserDocuments();
            Changed();
            NotifySubscribers(book, TFileChangeKind::fcAdded);
            break;
        }
        case TFileChangeKind::fcChanged:
            break;
        case TFileChangeKind::fcRemoved:
            RemoveUserFile(fileName);
            break;
    }
}

void TLibraryManager::RemoveUserFile(const std::string& fileName) {
    // Holds a reference of its own, so the book outlives its removal from the list and can still
    // be given to the subscribers below.
    const TLibraryBookPtr book = FBooks.FindByFileName(fileName);
    if (!book) return;
    FBooks.Remove(book.get());
    if (!platform::FileExists(fileName)) {
        // Its word index and cross-references go with it: a file of that name that comes back
        // older would find them and take them as current.
        platform::RemoveFile(IndexFileNameFor(fileName, kDocumentPublisher));
        platform::RemoveFile(XRefFileNameFor(fileName, kDocumentPublisher));
    }
    NumberUserDocuments();
    Changed();
    NotifySubscribers(book, TFileChangeKind::fcRemoved);
}

// Queries ---------------------------------------------------------------------------------------

void TLibraryManager::GetBooksInCategory(const std::string& category,
                                         TLibraryBookList& list) const {
    for (const TLibraryBookPtr& book : FBooks) {
        // Leaves out entries without a file, such as those from AddListedBooks, and numbers of 0
        // or below. Matches are appended; the list is not cleared first.
        if (book->FileName.empty() || book->BookNum <= 0) continue;
        if (category.empty() || SameTextNoCase(book->Category, category)) list.Add(book);
    }
}

void TLibraryManager::GetBooksWithoutFile(TLibraryBookList& list) const {
    for (const TLibraryBookPtr& book : FBooks)
        if (book->FileName.empty() && book->BookNum > 0) list.Add(book);
}

std::string TLibraryManager::GetBookTitle(const TLibraryBook& book, bool longName) const {
    // A book in a set answers with the set's name, so all volumes of a set share one title. An
    // index outside the list of sets falls back on the book's own names.
    if (book.SetIndex >= 0 && book.SetIndex < FSets.Count()) {
        const TLibrarySetPtr& set = FSets.GetSet(book.SetIndex);
        return longName ? set->LongName : set->ShortName;
    }
    return longName ? book.Title : book.GetShortName();
}

bool TLibraryManager::InSameSet(TBookID id1, TBookID id2) const {
    const TLibraryBookPtr first = FBooks.FindByID(id1);
    const TLibraryBookPtr second = FBooks.FindByID(id2);
    // The test against 0 keeps two books without a set from matching through equal negative
    // indexes.
    return first && second && first->SetIndex >= 0 && first->SetIndex == second->SetIndex;
}

// Sets ------------------------------------------------------------------------------------------

bool TLibraryManager::IsInstalledVolume(TBookID id) const {
    const TLibraryBookPtr book = FBooks.FindByID(id);
    return book && !book->FileName.empty();
}

void TLibraryManager::CollapseSetVolumes(TLibraryBookList& books) const {
    for (int32_t s = 0; s < FSets.Count(); ++s) {
        bool removed = false;
        for (int32_t i = books.Count() - 1; i >= 0; --i) {
            const TLibraryBookPtr& book = books[i];
            if (book->SetIndex != s || book->FileName.empty()) continue;
            books.Delete(i);
            removed = true;
        }
        if (!removed) continue;
        // The replacement is chosen from the whole library, not from the list passed in. If a set
        // holds A, B and C, all installed, and the list holds B and C, both go and A is added at
        // the end.
        const TBookID first = GetFirstInstalledVolume(*FSets.GetSet(s));
        if (first == TBookID{}) throw EInternalException("LibraryManagers: Assertion failure");
        TLibraryBookPtr book = FBooks.FindByID(first);
        if (!book) throw EInternalException("LibraryManagers: Assertion failure");
        books.Add(std::move(book));
    }
}

int32_t TLibraryManager::IndexOfSetOfBook(TBookID id) const {
    for (int32_t s = 0; s < FSets.Count(); ++s)
        if (FSets.GetSet(s)->ContainsID(id)) return s;
    return -1;
}

TBookID TLibraryManager::GetFirstInstalledVolume(const TLibrarySet& set) const {
    // The set's own order of volumes decides, not the order of the library's list; the zero
    // identifier means that none is installed.
    for (const TBookID& id : set.Books)
        if (IsInstalledVolume(id)) return id;
    return TBookID{};
}

TBookID TLibraryManager::GetFirstVolume(const TLibrarySet& set) const {
    return set.Books.empty() ? TBookID{} : set.Books.front();
}

// Subscriptions ---------------------------------------------------------------------------------

void TLibraryManager::Subscribe(TLibraryBookList* list, TBookOrigins origins) {
    if (!list) throw EInternalException("LibraryManagers: a null list cannot subscribe");
    // The pointer is kept but not owned: the list must stay alive until Unsubscribe. Books already
    // in the library are not copied into it.
    FSubscriptions.push_back(TBookSubscription{list, origins});
}

void TLibraryManager::Unsubscribe(const TLibraryBookList* list) {
    const auto it = std::find_if(FSubscriptions.begin(), FSubscriptions.end(),
                                 [&](const TBookSubscription& s) { return s.List == list; });
    if (it != FSubscriptions.end()) FSubscriptions.erase(it);
}

void TLibraryManager::NotifySubscribers(const TLibraryBookPtr& book, TFileChangeKind kind) {
    // A copy: a subscriber may unsubscribe while it hears of the book.
    const std::vector<TBookSubscription> subscriptions = FSubscriptions;
    for (const TBookSubscription& s : subscriptions) {
        if (!s.Origins.Has(book->Origin)) continue;
        if (kind == TFileChangeKind::fcAdded)
            s.List->Add(book);
        else if (kind == TFileChangeKind::fcRemoved)
            s.List->RemoveBook(book.get());
    }
}

// Module functions ------------------------------------------------------------------------------

std::string DuplicateBooksFileName() {
    return GetUserDataFile(dfProgram, kDuplicateBooksFileName);
}

std::string FormatBookFileDate(int32_t fileDate) {
    // Values of 0 and below are treated as no date; a positive value the conversion cannot turn
    // into a date gives the same text.
    if (fileDate <= 0) return kUnknownDateText;
    const auto time = platform::DosDateTimeToDateTime(fileDate);
    if (!time) return kUnknownDateText;
    return FormatDateTimeC(*time);
}

TLibraryManager* LibraryManager() {
    return TheManager.get();
}

TLibraryManager& CreateLibraryManager(std::shared_ptr<IPathSupplier> pathSupplier) {
    // The old manager goes first, so that its destructor has unregistered its handlers before the
    // new one registers its own. If the new constructor raises, LibraryManager() gives null.
    TheManager.reset();
    TheManager = std::make_unique<TLibraryManager>(std::move(pathSupplier));
    return *TheManager;
}

void FreeLibraryManager() {
    TheManager.reset();
}

TLibraryAccess LibraryAccess() {
    return TheAccess;
}

void SetLibraryAccess(TLibraryAccess access) {
    TheAccess = access;
}

TLibraryAccess FolderAccess(const std::string& folder, const std::string& mounts) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // Mount points are real paths, so symbolic links are resolved first; the weak form also
    // accepts a folder whose last parts do not exist.
    fs::path canonical = fs::weakly_canonical(fs::path(folder), ec);
    if (ec) canonical = fs::path(folder).lexically_normal();
    std::string path = canonical.generic_string();
    while (path.size() > 1 && path.back() == '/') path.pop_back();

    std::istringstream lines(mounts);
    std::string line, bestMount, bestType;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string device, mountPoint, type;
        if (!(fields >> device >> mountPoint >> type)) continue;
        mountPoint = UnescapeMountField(mountPoint);
        // The longest mount point above the folder wins. For /media/disc/lib both / (1 character)
        // and /media/disc (11) match, and the type of the second counts. On equal length the later
        // line replaces the earlier, as a later mount covers the one below it.
        if (PathIsBelow(path, mountPoint) && mountPoint.size() >= bestMount.size()) {
            bestMount = mountPoint;
            bestType = type;
        }
    }
    // Both types are file systems of optical discs. They are tested before the folder is tried for
    // writing, so that a disc is told apart from a folder that is merely read-only. With no
    // matching mount the type is empty and the writing test decides.
    if (bestType == "iso9660" || bestType == "udf") return laDisc;
    return IsFolderWritable(folder) ? laWritable : laReadOnly;
}

void DetectLibraryAccess(const std::string& folder) {
    std::string mounts;
    try {
        mounts = platform::ReadWholeFile("/proc/self/mounts");
    } catch (const platform::EFileError&) {
        // Without the table a disc reads as a folder that cannot be written.
    }
    SetLibraryAccess(FolderAccess(folder, mounts));
}

}  // namespace orinthe
