/*
 * Builds library books, writes and reads their cache records, and manages lists of shared books.
 * SaveToStream and LoadFromStream mirror each other field by field, so a change in one needs the
 * same change in the other. A list keeps its own order in FItems and may hold two copies sorted by
 * identifier: FLookup, which FindByID makes for itself, and FIndex, which callers make with
 * BuildIndex before FindIndexed. Additions and removals pass through IndexAdded and IndexRemoved,
 * which update whichever copies exist. Both copies and both searches order books by
 * CompareBookIDs.
 */
#include "engine/Library/LibraryBooks.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "engine/Library/LibraryStreams.h"
#include "foundation/Containers/GlobalTypes.h"
#include "foundation/GlobalUtils.h"

namespace orinthe {

namespace {

char UpperAscii(char c) {
    // Lower-case ASCII letters lie 32 above their capitals ('a' is 97, 'A' is 65); other bytes,
    // such as those of multi-byte characters, pass unchanged and without regard to the locale.
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

// Compares with the ASCII letters upper-cased, then by unsigned character codes.
int CompareTextAscii(std::string_view a, std::string_view b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // Where char is signed, a byte above 127 would be negative and sort before the ASCII
        // characters; the unsigned cast puts it behind them.
        const auto ca = static_cast<unsigned char>(UpperAscii(a[i]));
        const auto cb = static_cast<unsigned char>(UpperAscii(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    // With the shared part equal, the shorter text comes first: "Acts" before "Acts II".
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// The identifier of an attribute line: the text before its "=" (the whole line without one).
std::string_view LineIdent(std::string_view line) {
    const size_t eq = line.find('=');
    return eq == std::string_view::npos ? line : line.substr(0, eq);
}

// A lone "/" survives because the loop stops at one character, so the root folder does not turn
// into an empty path; "a//" becomes "a".
std::string WithoutTrailingSlashes(std::string s) {
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

// Add and Insert call this before they touch the list, so a refused book leaves it unchanged and
// the comparisons and searches may dereference entries without a test.
void CheckBook(const TLibraryBookPtr& book) {
    if (!book) throw EInternalException("LibraryBooks: a null book cannot be listed");
}

}  // namespace

// TLibraryBook ----------------------------------------------------------------------------------

void TLibraryBook::AddAuthor(const std::string& lastName, const std::string& firstName) {
    Authors.push_back(TAuthor{lastName, firstName});
}

TAuthor TLibraryBook::GetAuthor(int32_t i) const {
    // The range is tested while the index is still signed; a negative one cast to size_t would
    // become a huge position.
    if (i < 0 || i >= GetAuthorCount())
        throw std::out_of_range("LibraryBooks: author index " + std::to_string(i) +
                                " out of range");
    return Authors[static_cast<size_t>(i)];
}

// A replaced line keeps its place but takes the spelling of the new identifier. An empty value for
// an unknown identifier changes no line, though the list itself has been created by then.
void TLibraryBook::SetAttribute(const std::string& ident, const std::string& value) {
    if (!Attributes) Attributes.emplace();
    auto& lines = *Attributes;
    auto it = std::find_if(lines.begin(), lines.end(), [&](const std::string& line) {
        return SameTextNoCase(LineIdent(line), ident);
    });
    if (value.empty()) {
        if (it != lines.end()) lines.erase(it);
    } else if (it != lines.end()) {
        *it = ident + "=" + value;
    } else {
        lines.push_back(ident + "=" + value);
    }
}

// The value starts after the first "=", so the line "a=b=c" gives "b=c" for "a". A line without
// "=" is passed over here, while SetAttribute matches such a line by its whole text.
std::string TLibraryBook::GetAttribute(const std::string& ident) const {
    if (!Attributes) return {};
    for (const auto& line : *Attributes) {
        const size_t eq = line.find('=');
        if (eq != std::string::npos && SameTextNoCase(std::string_view(line).substr(0, eq), ident))
            return line.substr(eq + 1);
    }
    return {};
}

void TLibraryBook::AddFont(const std::string& name) {
    if (!Fonts) Fonts.emplace();
    Fonts->push_back(name);
}

std::string TLibraryBook::GetShortName() const {
    return ShortName.empty() ? Title : ShortName;
}

std::string TLibraryBook::GetSetShortName() const {
    return SetShortName.empty() ? ShortName : SetShortName;
}

// The record has no field tags, so the order and width of the writes are the format, and
// kMinBookRecordSize adds up the same fields. Size, SetIndex, the two set names and Selected are
// not written.
void TLibraryBook::SaveToStream(std::ostream& stream) const {
    WriteStreamInt32(stream, PubNum);
    WriteStreamInt32(stream, BookNum);
    WriteStreamByte(stream, static_cast<uint8_t>(BookType));
    WriteStreamByte(stream, static_cast<uint8_t>(SubType));
    WriteStreamString(stream, Category);
    WriteStreamString(stream, FileName);
    WriteStreamInt32(stream, GetAuthorCount());
    for (const auto& a : Authors) {
        WriteStreamString(stream, a.LastName);
        WriteStreamString(stream, a.FirstName);
    }
    WriteStreamString(stream, Title);
    WriteStreamByte(stream, static_cast<uint8_t>(Origin));
    WriteStreamByte(stream, HasStrongs ? 1 : 0);
    WriteStreamByte(stream, HasRedWords ? 1 : 0);
    WriteStreamInt32(stream, FileDate);
    WriteStreamByte(stream, 0);  // reserved
    WriteStreamString(stream, ShortName);
    WriteStreamByte(stream, HasApoc ? 1 : 0);
    WriteStreamByte(stream, AlwaysShowTOC ? 1 : 0);
    WriteStreamByte(stream, HasOT ? 1 : 0);
    WriteStreamByte(stream, HasNT ? 1 : 0);
    // A missing list and an empty one both write the count 0, and loading turns that count back
    // into no list.
    WriteStreamInt32(stream, Attributes ? static_cast<int32_t>(Attributes->size()) : 0);
    if (Attributes)
        for (const auto& line : *Attributes) WriteStreamString(stream, line);
    WriteStreamInt32(stream, Fonts ? static_cast<int32_t>(Fonts->size()) : 0);
    if (Fonts)
        for (const auto& font : *Fonts) WriteStreamString(stream, font);
}

// Fields are assigned as they are read, so after an EStreamError the ones before the damaged spot
// already hold new values.
void TLibraryBook::LoadFromStream(std::istream& stream) {
    PubNum = ReadStreamInt32(stream);
    BookNum = ReadStreamInt32(stream);
    const uint8_t type = ReadStreamByte(stream);
    // The byte is tested before the cast, so BookType does not receive a value above
    // btCrossReference. A kind added behind that one needs this bound moved too.
    if (type > static_cast<uint8_t>(TBookType::btCrossReference))
        throw EStreamError("Stream read error: book type " + std::to_string(type) + " is unknown");
    BookType = static_cast<TBookType>(type);
    const uint8_t subType = ReadStreamByte(stream);
    if (subType > static_cast<uint8_t>(TBookSubType::bstInterlinear))
        throw EStreamError("Stream read error: book sub-type " + std::to_string(subType) +
                           " is unknown");
    SubType = static_cast<TBookSubType>(subType);
    Category = ReadStreamString(stream);
    FileName = ReadStreamString(stream);
    // An author takes at least 4 bytes, two empty texts of 2 bytes each. The count is checked
    // against that before reserve, so a damaged count does not lead to a huge allocation.
    const int32_t authors = ReadStreamCount(stream, 4, "authors");
    Authors.clear();
    Authors.reserve(static_cast<size_t>(authors));
    for (int32_t i = 0; i < authors; ++i) {
        std::string last = ReadStreamString(stream);
        std::string first = ReadStreamString(stream);
        Authors.push_back(TAuthor{std::move(last), std::move(first)});
    }
    Title = ReadStreamString(stream);
    const uint8_t origin = ReadStreamByte(stream);
    if (origin >= kBookOriginCount)
        throw EStreamError("Stream read error: book origin " + std::to_string(origin) +
                           " is unknown");
    Origin = static_cast<TBookOrigin>(origin);
    HasStrongs = ReadStreamByte(stream) != 0;
    HasRedWords = ReadStreamByte(stream) != 0;
    FileDate = ReadStreamInt32(stream);
    ReadStreamByte(stream);  // reserved
    ShortName = ReadStreamString(stream);
    HasApoc = ReadStreamByte(stream) != 0;
    AlwaysShowTOC = ReadStreamByte(stream) != 0;
    HasOT = ReadStreamByte(stream) != 0;
    HasNT = ReadStreamByte(stream) != 0;
    // Each line takes at least the 2 bytes of an empty text, which is the smallest size the count
    // is checked against; the fonts below use the same figure.
    const int32_t attributes = ReadStreamCount(stream, 2, "attributes");
    Attributes.reset();
    if (attributes > 0) {
        Attributes.emplace();
        for (int32_t i = 0; i < attributes; ++i) Attributes->push_back(ReadStreamString(stream));
    }
    const int32_t fonts = ReadStreamCount(stream, 2, "fonts");
    Fonts.reset();
    if (fonts > 0) {
        Fonts.emplace();
        for (int32_t i = 0; i < fonts; ++i) Fonts->push_back(ReadStreamString(stream));
    }
}

// CreateDocumentBook ----------------------------------------------------------------------------

std::string FolderCategory(std::string folder) {
    std::replace(folder.begin(), folder.end(), '/', '\\');
    return folder;
}

// For "/docs/a/b/x.y.html" and the root "/docs/", the folder is "/docs/a/b", the title "x.y" and
// the relative path "a/b", which is stored as the category "a\b". The paths are worked out as text
// only: the disk is not read and links are not followed.
TLibraryBookPtr CreateDocumentBook(const std::string& fileName, int32_t fileDate,
                                   TBookOrigin origin, const std::string& rootFolder) {
    namespace fs = std::filesystem;
    auto book = std::make_shared<TLibraryBook>();
    book->PubNum = -1;
    book->BookNum = 0;
    book->BookType = TBookType::btUnstructured;
    book->Origin = origin;
    book->FileName = fileName;
    book->FileDate = fileDate;

    const size_t slash = fileName.rfind('/');
    const std::string folder =
        slash == std::string::npos ? std::string() : fileName.substr(0, slash);
    const std::string name = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
    const size_t dot = name.rfind('.');
    book->Title = dot == std::string::npos ? name : name.substr(0, dot);

    // A bare file name has no folder part; "." stands for it so that it can be compared with a
    // relative root.
    const fs::path file = fs::path(folder.empty() ? "." : folder).lexically_normal();
    const fs::path root = fs::path(WithoutTrailingSlashes(rootFolder)).lexically_normal();
    std::string category;
    // An absolute and a relative path have no common start to measure from, and an empty root
    // gives nothing to measure against; the file's own folder then serves as the category.
    if (rootFolder.empty() || file.is_absolute() != root.is_absolute()) {
        category = folder;
    } else {
        const fs::path relative = file.lexically_relative(root);
        // The relative path is empty when text alone cannot give one, as for the folder "a" below
        // the root "..".
        category = relative.empty() ? folder : relative.generic_string();
    }
    // A file directly in the root folder yields ".", which must become the empty category and not
    // a level named ".".
    if (category == ".") category.clear();
    category = WithoutTrailingSlashes(category);
    // WithoutTrailingSlashes leaves a lone "/" standing, so that case is emptied separately.
    if (category == "/") category.clear();
    book->Category = FolderCategory(category);
    return book;
}

// TLibraryBookList ------------------------------------------------------------------------------

const TLibraryBookPtr& TLibraryBookList::GetBook(int32_t i) const {
    if (i < 0 || i >= Count())
        throw EInternalException("LibraryBooks: list index out of bounds (" + std::to_string(i) +
                                 ")");
    return FItems[static_cast<size_t>(i)];
}

int32_t TLibraryBookList::Add(TLibraryBookPtr book) {
    CheckBook(book);
    FItems.push_back(book);
    // The new book is last in the list, so placing it behind the books of its identifier in both
    // sorted copies agrees with list order.
    IndexAdded(book);
    return Count() - 1;
}

void TLibraryBookList::Insert(int32_t i, TLibraryBookPtr book) {
    CheckBook(book);
    if (i < 0 || i > Count())
        throw EInternalException("LibraryBooks: list index out of bounds (" + std::to_string(i) +
                                 ")");
    FItems.insert(FItems.begin() + i, book);
    // With A and B of one identifier listed, inserting C at 0 makes C the first match, yet
    // InsertSorted would put it behind both. The next FindByID rebuilds the lookup; IndexAdded
    // below then updates only FIndex.
    FLookup.reset();  // list order decides among books of one identifier
    IndexAdded(book);
}

void TLibraryBookList::Delete(int32_t i) {
    // The copied pointer keeps the book alive past the erase, which may drop the list's last
    // reference and would leave a reference into FItems pointing at another entry.
    const TLibraryBookPtr book = GetBook(i);
    FItems.erase(FItems.begin() + i);
    IndexRemoved(book.get());
}

// The book is found by its address, not by its identifier, and copied out before Delete removes
// the entry, so the caller still holds it.
TLibraryBookPtr TLibraryBookList::Extract(const TLibraryBook* book) {
    const int32_t i = IndexOf(book);
    if (i < 0) return nullptr;
    TLibraryBookPtr result = FItems[static_cast<size_t>(i)];
    Delete(i);
    return result;
}

int32_t TLibraryBookList::Remove(const TLibraryBook* book) {
    const int32_t i = IndexOf(book);
    if (i >= 0) Delete(i);
    return i;
}

int32_t TLibraryBookList::IndexOf(const TLibraryBook* book) const {
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].get() == book) return static_cast<int32_t>(i);
    return -1;
}

// An index that exists stays in place but empty, so HasIndex keeps its answer and later additions
// go on filling it.
void TLibraryBookList::Clear() {
    FItems.clear();
    if (FIndex) FIndex->clear();
    FLookup.reset();
}

namespace {

bool IDBefore(const TLibraryBookPtr& a, const TLibraryBookPtr& b) {
    return CompareBookIDs(a->GetBookID(), b->GetBookID()) < 0;
}

// The list sorted by identifier, books of one identifier in list order.
std::vector<TLibraryBookPtr> SortedByID(const std::vector<TLibraryBookPtr>& items) {
    std::vector<TLibraryBookPtr> sorted(items);
    // Stability is what lets FindByID return the first book in list order among those with one
    // identifier.
    std::stable_sort(sorted.begin(), sorted.end(), IDBefore);
    return sorted;
}

// Behind every book with an identifier not above its own, as an append and re-sort gives.
void InsertSorted(std::vector<TLibraryBookPtr>& sorted, const TLibraryBookPtr& book) {
    // For the identifiers 1, 2, 2, 3 a further 2 goes to position 3, behind both of its equals.
    // The vector must already be sorted by the identifiers the books have now.
    sorted.insert(std::upper_bound(sorted.begin(), sorted.end(), book, IDBefore), book);
}

// The search goes by address through the whole vector, so it finds the right one among books of
// equal identifier. It erases one entry per call, as Delete does in the list.
void EraseBook(std::vector<TLibraryBookPtr>& sorted, const TLibraryBook* book) {
    auto it = std::find_if(sorted.begin(), sorted.end(),
                           [book](const TLibraryBookPtr& b) { return b.get() == book; });
    if (it != sorted.end()) sorted.erase(it);
}

}  // namespace

// A const call may still build the mutable lookup. The search lands on the first book not below
// id, so equality must be tested afterwards: among 2, 5, 5 a search for 5 and one for 4 both land
// on position 1, and the latter returns null.
TLibraryBookPtr TLibraryBookList::FindByID(TBookID id) const {
    if (!FLookup) FLookup = SortedByID(FItems);
    const auto it = std::lower_bound(FLookup->begin(), FLookup->end(), id,
                                     [](const TLibraryBookPtr& b, TBookID key) {
                                         return CompareBookIDs(b->GetBookID(), key) < 0;
                                     });
    if (it == FLookup->end() || CompareBookIDs((*it)->GetBookID(), id) != 0) return nullptr;
    return *it;
}

TLibraryBookPtr TLibraryBookList::FindBook(int32_t pub, int32_t book) const {
    return FindByID(TBookID{pub, book});
}

TLibraryBookPtr TLibraryBookList::FindByFileName(const std::string& name) const {
    for (const auto& b : FItems)
        if (b->FileName == name) return b;
    return nullptr;
}

void TLibraryBookList::BuildIndex() {
    // An existing index is kept as it is. IdentifiersChanged drops only FLookup, so after
    // identifiers change FreeIndex has to come before this call.
    if (FIndex) return;
    FIndex = SortedByID(FItems);
}

void TLibraryBookList::FreeIndex() {
    FIndex.reset();
}

// Among books of one identifier this returns whichever the search meets first, not necessarily the
// first in list order: in 5, 5, 5 it is the middle one. FindByID gives the first.
TLibraryBookPtr TLibraryBookList::FindIndexed(TBookID id) const {
    if (!FIndex) throw EInternalException("LibraryBooks: FindIndexed needs BuildIndex first");
    int32_t position = 0;
    if (!SearchBookIndex(*FIndex, id, position)) return nullptr;
    return (*FIndex)[static_cast<size_t>(position)];
}

void TLibraryBookList::IndexAdded(const TLibraryBookPtr& book) {
    if (FIndex) InsertSorted(*FIndex, book);
    if (FLookup) InsertSorted(*FLookup, book);
}

void TLibraryBookList::IndexRemoved(const TLibraryBook* book) {
    if (FIndex) EraseBook(*FIndex, book);
    if (FLookup) EraseBook(*FLookup, book);
}

// Books of one identifier keep their order, so this sort does not change which book FindByID
// should return.
void TLibraryBookList::SortByID() {
    std::stable_sort(FItems.begin(), FItems.end(), [](const auto& a, const auto& b) {
        return CompareBookIDs(a->GetBookID(), b->GetBookID()) < 0;
    });
}

void TLibraryBookList::SortByOrigin() {
    std::stable_sort(FItems.begin(), FItems.end(),
                     [](const auto& a, const auto& b) { return a->Origin < b->Origin; });
}

// The reversed comparison puts the largest first; books whose Size is still 0 gather at the end.
void TLibraryBookList::SortBySize() {
    std::stable_sort(FItems.begin(), FItems.end(),
                     [](const auto& a, const auto& b) { return a->Size > b->Size; });
}

void TLibraryBookList::SortByTitle() {
    std::stable_sort(FItems.begin(), FItems.end(), [](const auto& a, const auto& b) {
        return CompareTextAscii(a->Title, b->Title) < 0;
    });
}

// The fields are compared rather than subtracted, because the difference of two distant int32_t
// values can overflow. Pub decides first, so Pub -2 comes before Pub -1 whatever the book numbers.
int CompareBookIDs(TBookID a, TBookID b) {
    if (a.Pub != b.Pub) return a.Pub < b.Pub ? -1 : 1;
    if (a.Book != b.Book) return a.Book < b.Book ? -1 : 1;
    return 0;
}

// In 10, 20, 30 a search for 25 tries 20, then 30, and ends with low at 2, the place where 25
// belongs. An empty list skips the loop and gives position 0.
bool SearchBookIndex(std::span<const TLibraryBookPtr> list, TBookID id, int32_t& position) {
    int32_t low = 0;
    int32_t high = static_cast<int32_t>(list.size()) - 1;
    while (high >= low) {
        const int32_t middle = low + (high - low) / 2;
        const int c = CompareBookIDs(list[static_cast<size_t>(middle)]->GetBookID(), id);
        if (c < 0) {
            low = middle + 1;
        } else if (c == 0) {
            position = middle;
            return true;
        } else {
            high = middle - 1;
        }
    }
    position = low;
    return false;
}

}  // namespace orinthe
