/*
 * Keeps a book's highlighted ranges as a vector sorted by end and then start, and stores it in a
 * file of fixed-size records. A new range goes through Add, which lets Apply merge or split and
 * then saves, restoring the old vector when the save throws. Apply and Remove call each other:
 * Apply takes records out through Remove, and Remove puts leftover pieces back through Apply. The
 * manager creates lists on first request, shares them by shared pointer and remembers the books
 * whose files failed to load.
 */
#include "reading/Highlighting/Core/Highlighting.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "engine/Books/ByteViews.h"
#include "foundation/Logs/AppLogs.h"
#include "platform/Files.h"
#include "platform/MappedFiles.h"

namespace orinthe {

namespace {

constexpr size_t kCharsField = kHighlightChars + 1;

// The defaulted comparison follows member order, so Pos must stay before Word; swapping them would
// change the order of the lists.
struct TPoint {
    int32_t Pos;
    uint16_t Word;
    auto operator<=>(const TPoint&) const = default;
};

TPoint StartOf(const THighlightRecord& r) {
    return {r.StartPosition, r.StartOffset};
}
TPoint EndOf(const THighlightRecord& r) {
    return {r.EndPosition, r.EndOffset};
}

bool SamePlace(const THighlightRecord& a, const THighlightRecord& b) {
    return StartOf(a) == StartOf(b) && EndOf(a) == EndOf(b);
}

// The list order: by end, then by start.
bool ListLess(const THighlightRecord& a, const THighlightRecord& b) {
    if (EndOf(a) != EndOf(b)) return EndOf(a) < EndOf(b);
    return StartOf(a) < StartOf(b);
}

bool Inside(const THighlightRecord& inner, const THighlightRecord& outer) {
    return StartOf(inner) >= StartOf(outer) && EndOf(inner) <= EndOf(outer);
}

bool PenMatches(const THighlightRecord& r, uint8_t pen) {
    return pen == kEraserPen || r.Pen == pen;
}

void PutU16(std::string& out, uint16_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}

void PutI32(std::string& out, int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((u >> shift) & 0xFF);
}

// Cuts to eight bytes and pads with zeros, so the field always takes nine: "abc" gives the byte 3,
// three letters and five zeros.
void PutChars(std::string& out, const std::string& chars) {
    const size_t n = std::min(chars.size(), kHighlightChars);
    out += static_cast<char>(n);
    out.append(chars, 0, n);
    out.append(kHighlightChars - n, '\0');
}

std::string GetChars(const TByteView& view, size_t offset) {
    const size_t n = view.U8(offset);
    if (n > kHighlightChars) view.Fail("a highlight's text is longer than 8 characters");
    return std::string(view.Bytes(offset + 1, n));
}

std::string FileMessage(const std::string& fileName, const std::string& problem) {
    return "The highlights file " + fileName + " cannot be used: " + problem;
}

// A file that cannot be read: what the user can do about it.
std::string UnreadableMessage(const std::string& message) {
    return message +
           "\n\nThe book shows no highlights and the file is left as it is. Delete the file to "
           "start the book's highlights anew, or restore it from a backup of your data (Options "
           "| Restore...).";
}

}  // namespace

std::string EncodeHighlightRec(const THighlightRecord& r) {
    std::string out;
    out.reserve(kHighlightRecSize);
    PutI32(out, r.StartPosition);
    PutU16(out, r.StartOffset);
    PutI32(out, r.EndPosition);
    PutU16(out, r.EndOffset);
    out += static_cast<char>(r.Pen);
    PutChars(out, r.FirstChars);
    PutChars(out, r.LastChars);
    return out;
}

// One bad record rejects the whole file, since a partly read list would drop the rest at its next
// save. Zero bytes pass the size test and give no records.
std::vector<THighlightRecord> DecodeHighlightRecs(std::string_view bytes,
                                                  const std::string& fileName) {
    if (bytes.size() % kHighlightRecSize != 0)
        throw EHighlightFileError(UnreadableMessage(
            FileMessage(fileName, "its size (" + std::to_string(bytes.size()) +
                                      " bytes) is no multiple of the record size of 31 bytes.")));
    const TByteView view(platform::MakeMemoryMapping(std::string(bytes)), fileName);
    std::vector<THighlightRecord> recs;
    recs.reserve(bytes.size() / kHighlightRecSize);
    try {
        for (size_t at = 0; at < view.Size(); at += kHighlightRecSize) {
            THighlightRecord r;
            r.StartPosition = view.I32(at);
            r.StartOffset = view.U16(at + 4);
            r.EndPosition = view.I32(at + 6);
            r.EndOffset = view.U16(at + 10);
            r.Pen = view.U8(at + 12);
            if (r.Pen > kEraserPen)
                view.Fail("record " + std::to_string(at / kHighlightRecSize + 1) + " has pen " +
                          std::to_string(r.Pen) + ", above 12");
            r.FirstChars = GetChars(view, at + 13);
            r.LastChars = GetChars(view, at + 13 + kCharsField);
            recs.push_back(std::move(r));
        }
    } catch (const EBookReadError& e) {
        throw EHighlightFileError(UnreadableMessage(e.what()));
    }
    return recs;
}

std::string HighlightFileName(const std::string& desktopFolder, TBookID book) {
    return desktopFolder + std::to_string(book.Pub) + "-" + std::to_string(book.Book) +
           kHighlightFileExt;
}

// Text shorter than eight bytes is stored whole in both fields. Of "abcdefghij", FirstChars gets
// "abcdefgh" and LastChars "cdefghij"; the min keeps the second start from going below zero.
THighlightRecord MakeHighlightRec(const TBookLocation& location, uint8_t pen,
                                  std::string_view text) {
    THighlightRecord r;
    r.StartPosition = location.Start.Position;
    r.StartOffset = location.Start.Word;
    r.EndPosition = location.Stop.Position;
    r.EndOffset = location.Stop.Word;
    r.Pen = pen;
    r.FirstChars = std::string(text.substr(0, kHighlightChars));
    r.LastChars = std::string(text.substr(text.size() - std::min(text.size(), kHighlightChars)));
    return r;
}

// Words 5 to 8 and 8 to 10 overlap, but 5 to 8 and 9 to 10 do not, so ranges that merely adjoin
// are not merged.
bool HighlightsOverlap(const THighlightRecord& a, const THighlightRecord& b) {
    return StartOf(a) <= EndOf(b) && StartOf(b) <= EndOf(a);
}

// THighlightList ---------------------------------------------------------------------------------

THighlightList::THighlightList(const std::string& desktopFolder, TBookID book)
    : FFileName(HighlightFileName(desktopFolder, book)), FBookID(book) {
    // When this throws, the object was never completed, so the destructor with its Save does not
    // run and the file stays untouched.
    Load();
}

THighlightList::~THighlightList() {
    try {
        Save();
    } catch (const std::exception& e) {
        AddAppLog(e.what());
    }
}

const THighlightRecord& THighlightList::GetItem(int32_t n) const {
    return FItems.at(static_cast<size_t>(n));
}

void THighlightList::Set(int32_t i, const THighlightRecord& record) {
    FItems.at(static_cast<size_t>(i)) = record;
    // IndexOf, Insert and Apply search by halves and need the order. After the sort the record may
    // sit at another index than i.
    std::stable_sort(FItems.begin(), FItems.end(), ListLess);
}

void THighlightList::Delete(int32_t n) {
    FItems.erase(FItems.begin() + n);
}

// ListLess ranks two records equal exactly when SamePlace holds, so testing the one record found
// is enough. The pen plays no part.
int32_t THighlightList::IndexOf(const THighlightRecord& rec) const {
    auto it = std::lower_bound(FItems.begin(), FItems.end(), rec, ListLess);
    if (it == FItems.end() || !SamePlace(*it, rec)) return -1;
    return static_cast<int32_t>(it - FItems.begin());
}

void THighlightList::Insert(const THighlightRecord& rec) {
    FItems.insert(std::upper_bound(FItems.begin(), FItems.end(), rec, ListLess), rec);
}

bool THighlightList::Add(THighlightRecord rec) {
    const std::vector<THighlightRecord> before = FItems;
    const bool result = Apply(std::move(rec));
    try {
        Save();
    } catch (...) {
        FItems = before;
        throw;
    }
    return result;
}

// A range wholly inside the only record it touches of its pen is cut out of that record; otherwise
// it grows over all the collected records and replaces them. With a pen on words 3 to 6 and 10 to
// 15, adding 5 to 12 leaves one record, 3 to 15.
bool THighlightList::Apply(THighlightRecord rec) {
    // Every record that shares a word with Rec: the list is sorted by end, so a long one can
    // sit after shorter ones that end before Rec starts.
    THighlightRecord startKey = rec;
    // The smallest key that ends at Rec's first word, so lower_bound skips just the records that
    // end before Rec starts.
    startKey.EndPosition = rec.StartPosition;
    startKey.EndOffset = rec.StartOffset;
    startKey.StartPosition = INT32_MIN;
    startKey.StartOffset = 0;
    std::vector<THighlightRecord> collected;
    for (auto it = std::lower_bound(FItems.begin(), FItems.end(), startKey, ListLess);
         it != FItems.end(); ++it)
        if (PenMatches(*it, rec.Pen) && HighlightsOverlap(*it, rec)) collected.push_back(*it);

    bool result = true;
    // Equal ranges count as inside, so marking the same words twice with one pen clears them.
    if (collected.size() == 1 && Inside(rec, collected.front())) {
        Remove(rec);
        result = false;
    } else {
        for (THighlightRecord old : collected) {
            if (StartOf(old) < StartOf(rec)) {
                rec.StartPosition = old.StartPosition;
                rec.StartOffset = old.StartOffset;
            }
            if (EndOf(old) > EndOf(rec)) {
                rec.EndPosition = old.EndPosition;
                rec.EndOffset = old.EndOffset;
            }
            // With the eraser pen, Remove deletes whole records and puts nothing back.
            if (rec.Pen == kEraserPen) old.Pen = kEraserPen;
            Remove(old);
        }
        // A record of another pen at exactly these positions gives way to the new one, while other
        // pens that overlap only in part stay. The eraser's own range is not inserted.
        if (rec.Pen != kEraserPen) {
            if (const int32_t same = IndexOf(rec); same >= 0) {
                const uint8_t pen = FItems[static_cast<size_t>(same)].Pen;
                FItems.erase(FItems.begin() + same);
                if (pen != rec.Pen)
                    Insert(rec);
                else
                    result = false;
            } else {
                Insert(rec);
            }
        }
    }
    return result;
}

// Takes all overlapping records out before putting any piece back, since Apply changes FItems and
// could merge a piece with a record still waiting to be cut. Cutting words 5 to 7 from 3 to 10
// leaves 3 to 4 and 8 to 10.
bool THighlightList::Remove(const THighlightRecord& rec) {
    std::vector<THighlightRecord> taken;
    // Counts down, so an erase shifts only indexes already visited.
    for (int32_t i = GetCount() - 1; i >= 0; --i) {
        const THighlightRecord& r = FItems[static_cast<size_t>(i)];
        if (!PenMatches(r, rec.Pen) || !HighlightsOverlap(r, rec)) continue;
        taken.push_back(r);
        Delete(i);
    }
    if (rec.Pen == kEraserPen) return false;
    bool putBack = false;
    for (const THighlightRecord& old : taken) {
        if (StartOf(old) < StartOf(rec)) {
            THighlightRecord left = old;
            left.EndPosition = rec.StartPosition;
            // The offset is unsigned: 0 - 1 would wrap to 65535 and stretch the piece, so 0 is
            // kept.
            left.EndOffset = rec.StartOffset == 0 ? 0 : rec.StartOffset - 1;
            Apply(left);
            putBack = true;
        }
        if (EndOf(old) > EndOf(rec)) {
            THighlightRecord right = old;
            right.StartPosition = rec.EndPosition;
            right.StartOffset = static_cast<uint16_t>(rec.EndOffset + 1);
            Apply(right);
            putBack = true;
        }
    }
    return putBack;
}

// A missing file adds nothing. Of records with the same range the first is kept, whatever its pen,
// and the sort makes the binary searches work even when the file was out of order.
void THighlightList::Load() {
    std::string bytes;
    try {
        if (!platform::FileExists(FFileName)) return;
        bytes = platform::ReadWholeFile(FFileName);
    } catch (const platform::EFileError& e) {
        throw EHighlightFileError(FileMessage(FFileName, e.what()));
    }
    for (THighlightRecord& r : DecodeHighlightRecs(bytes, FFileName))
        if (std::none_of(FItems.begin(), FItems.end(),
                         [&](const THighlightRecord& o) { return SamePlace(o, r); }))
            FItems.push_back(std::move(r));
    std::stable_sort(FItems.begin(), FItems.end(), ListLess);
}

void THighlightList::Save() {
    try {
        // No records means no file, which HasHighlights relies on when it only tests for the file.
        if (FItems.empty()) {
            platform::RemoveFile(FFileName);
            return;
        }
        std::string bytes;
        bytes.reserve(FItems.size() * kHighlightRecSize);
        for (const THighlightRecord& r : FItems) bytes += EncodeHighlightRec(r);
        platform::WriteFileAtomic(FFileName, bytes);
    } catch (const platform::EFileError& e) {
        throw EHighlightFileError(FileMessage(FFileName, e.what()));
    }
}

// Turns "1-2.hlt" into "1-2.hlt.del". The new name is taken over last, so a failed rename leaves
// the list on its old file; after it, the save in the destructor cannot bring the ".hlt" file
// back.
void THighlightList::Retire() {
    const std::string retired = FFileName + kRetiredFileExt;
    if (platform::EntryExists(retired)) platform::RemoveFile(retired);
    if (platform::FileExists(FFileName)) {
        std::error_code ec;
        std::filesystem::rename(FFileName, retired, ec);
        if (ec) throw EHighlightFileError(FileMessage(FFileName, ec.message()));
    }
    FFileName = retired;
}

int32_t THighlightList::NextPosition() {
    if (FWalk >= GetCount()) return -1;
    return FItems[static_cast<size_t>(FWalk++)].StartPosition;
}

int32_t THighlightList::PreviousPosition() {
    if (FWalk <= 0) return -1;
    // After NextPosition has given the last record, the walk back begins with the one before it:
    // index 1 of three.
    if (FWalk >= GetCount()) FWalk = std::max(GetCount() - 2, 0);
    const int32_t result = FItems[static_cast<size_t>(FWalk)].StartPosition;
    if (FWalk > 0) --FWalk;
    return result;
}

// THighlightManager ------------------------------------------------------------------------------

THighlightManager::THighlightManager(std::function<std::string()> desktopFolder)
    : FDesktopFolder(std::move(desktopFolder)) {}

THighlightManager::~THighlightManager() = default;

THighlightListPtr THighlightManager::Find(TBookID book) const {
    for (const THighlightListPtr& list : FLists)
        if (list->BookID() == book) return list;
    return nullptr;
}

// The folder is asked for at each creation, so a list belongs to the desktop current at that
// moment. A throwing constructor leaves the cache unchanged.
THighlightListPtr THighlightManager::GetBookList(TBookID book) {
    if (THighlightListPtr list = Find(book)) return list;
    auto list = std::make_shared<THighlightList>(FDesktopFolder(), book);
    FLists.push_back(list);
    return list;
}

bool THighlightManager::HasHighlights(TBookID book) const {
    if (THighlightListPtr list = Find(book)) return list->GetCount() > 0;
    return platform::FileExists(HighlightFileName(FDesktopFolder(), book));
}

// A list that someone else still holds is saved later, and to its old folder, as its file name was
// fixed when it was made. Damaged books are tried again.
void THighlightManager::Reset() {
    FLists.clear();
    FDamaged.clear();
}

void THighlightManager::Forget(const THighlightListPtr& list) {
    std::erase(FLists, list);
}

// The book is noted as damaged before OnFileError runs, so a handler that asks for the list again
// gets null and no second message.
std::shared_ptr<IHighlightList> THighlightManager::GetList(TBookID book) {
    if (FDamaged.contains(book)) return nullptr;
    try {
        return GetBookList(book);
    } catch (const EHighlightFileError& e) {
        FDamaged.insert(book);
        if (OnFileError) OnFileError(e.what());
        return nullptr;
    }
}

// An uncached list is loaded first so that its file can be renamed. Once it is forgotten, the next
// request starts a new list under the normal name, while remaining holders save to the retired
// one.
void THighlightManager::Retire(TBookID book) {
    THighlightListPtr list = GetBookList(book);
    list->Retire();
    Forget(list);
}

}  // namespace orinthe
