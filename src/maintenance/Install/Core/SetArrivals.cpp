/*
 * Decides whether a set definition may join the library by comparing its volumes with a snapshot
 * of the books already there. The constructor builds two maps in one pass: the titles of the
 * listed books, and for the installed ones the set each belongs to. RefusalOfText and
 * RefusalOfFile parse a definition and pass the result to Refusal, which answers with a message,
 * or with an empty string when nothing stands in the way. Hold updates the same map that Refusal
 * reads.
 */
#include "maintenance/Install/Core/SetArrivals.h"

#include <filesystem>
#include <system_error>

#include "engine/Library/LibraryManagers.h"
#include "foundation/Books/MorvaUtils.h"
#include "platform/Files.h"

namespace orinthe {
namespace {

std::string IDText(TBookID id) {
    return std::to_string(id.Pub) + "-" + std::to_string(id.Book);
}

std::string NameOf(const TLibrarySet& set) {
    return set.LongName.empty() ? set.ShortName : set.LongName;
}

// A set without a name shows its file name in both places: for "a.set" the text is "a.set"
// (a.set).
std::string SetTitle(const std::string& name, const std::string& fileName) {
    return "\"" + (name.empty() ? fileName : name) + "\" (" + fileName + ")";
}

}  // namespace

TSetArrivalCheck::TSetArrivalCheck(const TLibraryManager& library) {
    const TLibrarySetList& sets = library.Sets();
    for (const TLibraryBookPtr& book : library.Books()) {
        // emplace keeps an entry that is already there, so of two books listed under one ID the
        // first one's title stays.
        FTitles.emplace(book->GetBookID(), book->Title);
        // Books the library only lists (not installed) may still be claimed by a set.
        if (book->FileName.empty()) continue;
        THeld held;
        held.Title = book->Title;
        // An index outside the list leaves SetFile empty, which Refusal reads as a book of its
        // own.
        if (book->SetIndex >= 0 && book->SetIndex < sets.Count()) {
            const TLibrarySetPtr& set = sets.GetSet(book->SetIndex);
            held.SetFile = set->FileName;
            held.SetName = NameOf(*set);
        }
        FHeld.emplace(book->GetBookID(), std::move(held));
    }
}

TSetArrivalCheck TSetArrivalCheck::OfLibrary() {
    const TLibraryManager* library = LibraryManager();
    return library ? TSetArrivalCheck(*library) : TSetArrivalCheck();
}

// Stops at the first volume in conflict and names only that one. If the library holds book 1-20
// under "a.set", a "b.set" that lists 1-20 is refused, while a newer "a.set" passes.
std::string TSetArrivalCheck::Refusal(const TLibrarySet& set, TBookID own) const {
    for (const TBookID& volume : set.Books) {
        if (!IsValidBookID(volume) || volume == own) continue;
        const auto it = FHeld.find(volume);
        // Sets are told apart by file name, not by their displayed name.
        if (it == FHeld.end() || it->second.SetFile == set.FileName) continue;
        const THeld& held = it->second;
        const std::string where =
            held.SetFile.empty() ? "as a book of its own"
                                 : "in the set " + SetTitle(held.SetName, held.SetFile);
        const std::string book = held.Title.empty()
                                     ? "the book " + IDText(volume)
                                     : "\"" + held.Title + "\" (" + IDText(volume) + ")";
        return "The set " + SetTitle(NameOf(set), set.FileName) + " lists " + book +
               ", which the library holds " + where + "; the set is not installed.";
    }
    return "";
}

std::string TSetArrivalCheck::RefusalOfText(const std::string& text, const std::string& fileName,
                                            TBookID own) const {
    TLibrarySetPtr set;
    try {
        set = LoadLibrarySetFromText(text, fileName);
    } catch (const std::exception& e) {
        return e.what();
    }
    return set ? Refusal(*set, own) : "";
}

std::string TSetArrivalCheck::RefusalOfFile(const std::string& path, TBookID own,
                                            TLibrarySetPtr* set) const {
    // Cleared first, so that no early return leaves the caller with an old set.
    if (set) *set = nullptr;
    const std::string name = std::filesystem::path(path).filename().string();
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) return "The set file \"" + name + "\" cannot be read.";
    // Checked before reading, so that an oversized file is not loaded into memory. A file of
    // exactly 1,048,576 bytes still passes.
    if (size > kSetFileByteLimit)
        return "The set file \"" + name + "\" is larger than a set file can be.";
    TLibrarySetPtr loaded;
    try {
        loaded = LoadLibrarySetFromText(platform::ReadWholeFile(path), name);
    } catch (const std::exception& e) {
        return e.what();
    }
    if (!loaded) return "";
    std::string refusal = Refusal(*loaded, own);
    // A refused set is not handed over: the caller gets the message and a null pointer.
    if (set && refusal.empty()) *set = std::move(loaded);
    return refusal;
}

void TSetArrivalCheck::Hold(const TLibrarySet& set) {
    for (const TBookID& volume : set.Books) {
        if (!IsValidBookID(volume)) continue;
        // Creates the record if the volume was not held yet; otherwise the existing record moves
        // to this set.
        THeld& held = FHeld[volume];
        // A title already known stays. If neither map has one, it remains empty and Refusal names
        // the book by its ID.
        if (held.Title.empty())
            if (const auto title = FTitles.find(volume); title != FTitles.end())
                held.Title = title->second;
        held.SetFile = set.FileName;
        held.SetName = NameOf(set);
    }
}

}  // namespace orinthe
