/*
 * Turns the text under a right click into a search word, picks the books that a menu entry covers,
 * and joins both into a query definition. The word from ContextSearchWord and the list from
 * QuickSearchBooks meet in MakeQuickSearch, while the IDs from StrongsBibleEntries come back as
 * the named book of qtStrongsBible. No state is kept between the calls, so the caller holds the
 * word until an entry is chosen.
 */
#include "reading/Pages/Core/QuickSearches.h"

#include <charconv>

#include "engine/Library/LibraryManagers.h"
#include "engine/Library/SetUtils.h"
#include "engine/Readers/Readers.h"
#include "foundation/GlobalUtils.h"
#include "foundation/Text/Unicode.h"
#include "reading/Pages/Core/DocUtils.h"

namespace orinthe {

namespace {

// Judges by the length and by the first and last characters: "G25" passes, while "g25" and a lone
// "G" do not.
bool IsStrongsNumber(const std::string& word) {
    return word.size() >= 2 && (word.front() == 'G' || word.front() == 'H') && word.back() >= '0' &&
           word.back() <= '9';
}

std::string UpperAscii(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

void AddBookOrVolumes(const TLibraryManager& library, const TLibraryBookPtr& book,
                      TLibraryBookList& books) {
    if (!book) return;
    if (book->SetIndex < 0) {
        books.Add(book);
        return;
    }
    ForEachBookVolume(library, book, [&](const TLibraryBookPtr& volume) {
        books.Add(volume);
        return false;
    });
}

}  // namespace

std::string TSearchWord::Query() const {
    if (Enabled && Word.find(' ') != std::string::npos) return "\"" + Word + "\"";
    return Word;
}

TSearchWord ContextSearchWord(const TContextText& context) {
    TSearchWord result;
    const TPageText* range = &context.Range;
    std::string text = std::string(TrimBlanksAndNoBreakSpaces(range->Text));
    // The neighbour replaces the range as a whole, so its HTML and parent value are used below as
    // well. With the click on a ">" right after "G25", Before supplies the number.
    if (!text.empty() && (text.front() == ')' || text.front() == '>'))
        range = &context.Before;
    else if (!text.empty() && (text.front() == '(' || text.front() == '<'))
        range = &context.After;
    if (range != &context.Range) text = std::string(TrimBlanksAndNoBreakSpaces(range->Text));
    if (text.empty()) return result;
    std::string word = StripStrongsNumbers(range->Html);
    // The element's value wins over the HTML and is put in capitals, since IsStrongsNumber refuses
    // a small "g" or "h".
    if (LowerCaseAsciiText(range->ParentClass) == "fsstrongsnum")
        word = UpperAscii(range->ParentValue);
    result.Strongs = IsStrongsNumber(word);
    // The brackets are written as entities because HTMLToText runs next and would take bare ones
    // for a tag.
    if (result.Strongs) word = "&lt;" + word + "&gt;";
    word = std::string(TrimBlanksAndNoBreakSpaces(HTMLToText(word)));
    for (char& c : word)
        if (c == '-') c = ' ';
    // A dash at either end has just become a blank, so "well-" needs this second trim to give
    // "well".
    result.Word = TrimBlanksAndNoBreakSpaces(word);
    // Counts code points, not bytes, so an accented letter need not weigh more than a plain one;
    // 21 pass and 22 do not, with the brackets of a Strong's number counted in.
    result.Enabled = static_cast<int32_t>(Utf8ToUtf32(result.Word).size()) < kSearchWordLimit;
    return result;
}

std::string StrongsBibleEntryName(TBookID id) {
    return "A" + std::to_string(id.Pub) + "A" + std::to_string(id.Book);
}

std::optional<TBookID> StrongsBibleEntryID(std::string_view name) {
    if (name.size() < 4 || name.front() != 'A') return std::nullopt;
    const std::size_t second = name.find('A', 1);
    if (second == std::string_view::npos) return std::nullopt;
    TBookID id;
    auto read = [](std::string_view digits, int32_t& value) {
        const auto [end, error] =
            std::from_chars(digits.data(), digits.data() + digits.size(), value);
        // from_chars stops at the first character that does not fit, so the end is compared too:
        // "A1A2x" is refused, and so is "AA12" for its empty first part.
        return !digits.empty() && error == std::errc() && end == digits.data() + digits.size();
    };
    if (!read(name.substr(1, second - 1), id.Pub) || !read(name.substr(second + 1), id.Book))
        return std::nullopt;
    return id;
}

std::vector<TStrongsBibleEntry> StrongsBibleEntries(const TLibraryManager& library) {
    std::vector<TStrongsBibleEntry> entries;
    for (const TLibraryBookPtr& book : library.Books()) {
        // A listed Bible without its file has nothing to search.
        if (book->BookType != TBookType::btBible || !book->HasStrongs || book->FileName.empty())
            continue;
        entries.push_back(
            {book->GetBookID(), book->GetSetShortName(), StrongsBibleEntryName(book->GetBookID())});
    }
    return entries;
}

TLibraryBookList QuickSearchBooks(const TLibraryManager& library, const TLibraryBookPtr& shown,
                                  int32_t tag, TBookID named, const TLibraryBookList& openBooks) {
    TLibraryBookList books;
    switch (tag) {
        case qtThisBook:
            AddBookOrVolumes(library, shown, books);
            break;
        case qtCategory:
            if (!shown) break;
            for (const TLibraryBookPtr& book : library.Books())
                if (book->Category == shown->Category) books.Add(book);
            break;
        case qtLibrary:
            for (const TLibraryBookPtr& book : library.Books())
                // The reading planner stands in the library without a book file.
                if (!book->FileName.empty() && book->FileName != kPlannerFileName &&
                    book->Origin != TBookOrigin::boVerseList)
                    books.Add(book);
            break;
        case qtOpenBooks:
            for (const TLibraryBookPtr& book : openBooks) books.Add(book);
            break;
        case qtStrongsBible:
            AddBookOrVolumes(library, library.Books().FindByID(named), books);
            break;
        default:
            break;
    }
    // Goes backwards so that Delete does not shift entries still to be checked, and runs after the
    // switch so that the rule holds for every tag, the shown book included.
    for (int32_t i = books.Count() - 1; i >= 0; --i)
        if (books[i]->BookType == TBookType::btCrossReference) books.Delete(i);
    return books;
}

TQueryDefinitionPtr MakeQuickSearch(const TSearchWord& word, const TLibraryBookList& books) {
    auto definition = std::make_shared<TQueryDefinition>();
    definition->Text = word.Query();
    definition->SetBooks(books);
    return definition;
}

}  // namespace orinthe
