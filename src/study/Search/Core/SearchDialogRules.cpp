#include "study/Search/Core/SearchDialogRules.h"

#include <algorithm>
#include <charconv>

#include "engine/Search/Queries.h"
#include "foundation/GlobalUtils.h"
#include "foundation/Scripture/BibleRefs.h"
#include "foundation/Scripture/BibleUtils.h"

namespace orinthe {

namespace {

bool IsParenthesis(char c) {
    return c == '(' || c == ')';
}

size_t At(int32_t offset) {
    return static_cast<size_t>(offset);
}

// Where the query token that begins at text[start] ends: a parenthesis, a phrase to its
// closing quote, a word or operator to the next blank or parenthesis.
int32_t TokenEnd(const std::string& text, int32_t start) {
    const auto length = static_cast<int32_t>(text.size());
    if (start >= length) return length;
    const char c = text[At(start)];
    if (IsParenthesis(c)) return start + 1;
    if (c == '"') {
        const size_t close = text.find('"', At(start) + 1);
        return close == std::string::npos ? length : static_cast<int32_t>(close) + 1;
    }
    int32_t end = start;
    while (end < length && !IsBlankChar(text[At(end)]) && !IsParenthesis(text[At(end)])) ++end;
    return end;
}

// One of the engine's operator words, compared in upper case.
bool IsOperatorWord(std::u16string_view word) {
    return std::ranges::any_of(kQueryOperatorWords, [&](const TQueryOperatorWord& op) {
        return std::equal(word.begin(), word.end(), op.Word.begin(), op.Word.end(),
                          [](char16_t a, char b) {
                              if (a >= u'a' && a <= u'z') a = static_cast<char16_t>(a - 32);
                              return a == static_cast<unsigned char>(b);
                          });
    });
}

// The first reference or range of the text, as a saved search reads its range.
bool FirstRange(const std::string& text, TVerseRange& range) {
    return FindRefRange(text, 0, false, range);
}

}  // namespace

bool RangeNamesBook(const std::string& rangeText) {
    TVerseRange range;
    return FirstRange(rangeText, range) && VerseRefBook(range.Start) != 0;
}

std::string ReversedRangeMessage(const std::string& rangeText) {
    // The range reader takes a stop before the start for no stop at all: it reads only the
    // start, so the stop is read here on its own.
    TVerseRange range;
    if (!FirstRange(rangeText, range) || VerseRefBook(range.Start) == 0 || range.Stop != 0)
        return {};
    const size_t dash = rangeText.find('-');
    if (dash == std::string::npos) return {};
    TVerseRange before;
    if (!FirstRange(rangeText.substr(0, dash), before) || before.Start != range.Start) return {};
    size_t from = dash + 1;
    while (from < rangeText.size() && IsBlankChar(rangeText[from])) ++from;
    const TVerseRef stop = ParseVerseRefIn(std::string_view(rangeText).substr(from), range.Start);
    constexpr TVerseRef kPlace = 0xFFFFFF;  // book, chapter and verse
    if (VerseRefBook(stop) == 0 || (stop & kPlace) >= (range.Start & kPlace)) return {};
    return kReversedRangeMessage;
}

bool StrongsNumberValid(const std::string& text, bool greek) {
    int32_t number = 0;
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, number);
    if (text.empty() || result.ec != std::errc() || result.ptr != end || text.front() == '-')
        return false;
    return number >= 1 && number <= (greek ? kMaxGreekStrongs : kMaxHebrewStrongs);
}

bool SearchEnabled(const TSearchDialogValues& values, int32_t checkedBookCount) {
    if (checkedBookCount <= 0) return false;
    if (values.Page == spStrongs) return StrongsNumberValid(values.StrongsText, values.Greek);
    return !values.QueryText.empty() && RangeNamesBook(values.RangeText) &&
           (values.SearchInText || values.SearchInHeadings) &&
           (values.SearchInBooks || values.SearchInNotes);
}

void KeepOneChecked(bool checked, bool& partner) {
    if (!checked) partner = true;
}

bool QueryKeyAccepted(char32_t key) {
    return key != U'<' && key != U'>';
}

TStrongsKeyEffect StrongsKeyAction(char32_t key) {
    if (key == U'G' || key == U'g') return TStrongsKeyEffect::skSelectGreek;
    if (key == U'H' || key == U'h') return TStrongsKeyEffect::skSelectHebrew;
    if ((key >= U'0' && key <= U'9') || key == U'\b') return TStrongsKeyEffect::skAccept;
    return TStrongsKeyEffect::skDrop;
}

int32_t InsertionPointAfterKey(int32_t selectionStart, int32_t selectionLength) {
    return selectionStart + selectionLength + 1;
}

TOperatorInsertion InsertOperator(const std::u16string& text, int32_t insertionPoint,
                                  const std::u16string& op) {
    const auto length = static_cast<int32_t>(text.size());
    // A point kept from an older, longer text (a saved query loaded since) means the end.
    if (insertionPoint <= 0 || insertionPoint > length + 1) insertionPoint = length + 1;
    const auto split = static_cast<size_t>(insertionPoint - 1);
    std::u16string before = text.substr(0, split);
    std::u16string after = text.substr(split);

    const size_t lastBlank = before.rfind(u' ');
    const std::u16string_view lastWord = lastBlank == std::u16string::npos
                                             ? std::u16string_view(before)
                                             : std::u16string_view(before).substr(lastBlank + 1);
    const std::u16string_view firstWord = std::u16string_view(after).substr(0, after.find(u' '));

    TOperatorInsertion result;
    if (lastWord.empty() || IsOperatorWord(lastWord) || IsOperatorWord(firstWord)) {
        result.Text = text;
        result.Caret = static_cast<int32_t>(split);
        result.InsertionPoint = insertionPoint;
        return result;
    }
    if (before.back() != u' ') before += u' ';
    before += op;
    // The blank behind the operator belongs to the new Before: the caret goes after it.
    if (after.empty() || after.front() != u' ') before += u' ';
    result.Inserted = true;
    result.Text = before + after;
    result.Caret = static_cast<int32_t>(before.size());
    result.InsertionPoint = result.Caret + 1;
    return result;
}

std::string SearchTextOf(const TSearchDialogValues& values) {
    if (values.Page == spStrongs)
        return std::string("<") + (values.Greek ? "G" : "H") + values.StrongsText + ">";
    return values.QueryText;
}

TQueryTextCheck CheckQueryText(const std::string& text) {
    TQuery query(nullptr);
    query.SetText(text);
    TQueryTextCheck check;
    check.Valid = query.IsValid();
    if (check.Valid) return check;
    const auto length = static_cast<int32_t>(text.size());
    // The parser's offsets count from the first character that is no blank.
    int32_t skipped = 0;
    while (skipped < length &&
           static_cast<unsigned char>(text[static_cast<size_t>(skipped)]) <= ' ')
        ++skipped;
    int32_t start =
        std::clamp(query.ErrorStart() < 0 ? 0 : query.ErrorStart() + skipped, 0, length);
    // A phrase's node stands after its quote.
    if (start > skipped && query.ErrorStart() == query.ErrorEnd() && text[At(start - 1)] == '"')
        --start;
    // Past the last token (an operator or group left open): that last token.
    int32_t rest = start;
    while (rest < length && IsBlankChar(text[At(rest)])) ++rest;
    if (rest == length) {
        start = length;
        while (start > skipped && IsBlankChar(text[At(start - 1)])) --start;
        if (start > skipped && IsParenthesis(text[At(start - 1)])) {
            --start;
        } else {
            while (start > skipped && !IsBlankChar(text[At(start - 1)]) &&
                   !IsParenthesis(text[At(start - 1)]))
                --start;
        }
    }
    // An open phrase runs to the end; any other error selects the whole word, phrase or
    // operator it stands at.
    const int32_t end = query.ErrorCode() == kQueryErrorUnterminatedPhrase
                            ? length
                            : std::max(TokenEnd(text, start), query.ErrorEnd() + skipped);
    check.ErrorStart = start;
    check.ErrorEnd = std::clamp(end, check.ErrorStart, length);
    // An empty text is no query either; the parser has no code for it.
    const int32_t code = query.ErrorCode() != 0 ? query.ErrorCode() : kQueryErrorSyntax;
    check.Message = TQuery::GetErrorText(code);
    check.HelpContext = TQuery::GetHelpContext(code);
    return check;
}

void FillQueryDefinition(TQueryDefinition& definition, const TSearchDialogValues& values,
                         const TLibraryBookList& books) {
    definition.Text = SearchTextOf(values);
    TSearchFlags flags;
    flags.Set(TSearchFlag::sfNormalText, values.SearchInText);
    flags.Set(TSearchFlag::sfTitleText, values.SearchInHeadings);
    definition.Flags = flags;
    TSearchScopeFlags scope;
    scope.Set(TSearchScopeFlag::scfBooks, values.SearchInBooks);
    scope.Set(TSearchScopeFlag::scfNotes, values.SearchInNotes);
    definition.Scope = scope;
    definition.BibleRangePreset = values.PresetName;
    TVerseRange range;
    FirstRange(values.RangeText, range);
    definition.BibleRange = range;
    definition.NearRange = static_cast<uint16_t>(values.NearVerses);
    definition.SetBooks(books);
}

TLoadedQuery LoadQueryDefinition(const TQueryDefinition& definition,
                                 const std::vector<std::string>& presetNames) {
    TLoadedQuery loaded;
    loaded.QueryText = definition.Text;
    loaded.SearchInText = definition.Flags.Has(TSearchFlag::sfNormalText);
    loaded.SearchInHeadings = definition.Flags.Has(TSearchFlag::sfTitleText);
    loaded.SearchInBooks = definition.Scope.Has(TSearchScopeFlag::scfBooks);
    loaded.SearchInNotes = definition.Scope.Has(TSearchScopeFlag::scfNotes);
    if (definition.BibleRangePreset.empty()) {
        loaded.PresetIndex = 0;
    } else {
        const auto found =
            std::find(presetNames.begin(), presetNames.end(), definition.BibleRangePreset);
        loaded.PresetIndex =
            found == presetNames.end() ? -1 : static_cast<int32_t>(found - presetNames.begin());
    }
    // A stored range without a book has no text.
    if (VerseRefBook(definition.BibleRange.Start) != 0)
        loaded.RangeText = RangeToText(definition.BibleRange, kSearchRangeNameForm, false);
    loaded.NearVerses = definition.NearRange;
    for (const TBookRecord& record : definition.Books())
        loaded.Books.push_back(TBookID{record.Pub, record.Book});
    return loaded;
}

std::string PresetRangeText(TVerseRef start, TVerseRef stop) {
    return VerseRefToText(start, kSearchRangeNameForm, false) + " - " +
           VerseRefToText(stop, kSearchRangeNameForm, false);
}

TQueryDefinitionPtr FileQueryDefinition(TQueryList& list, int32_t selectedQuery,
                                        const TSearchDialogValues& values,
                                        const TLibraryBookList& books) {
    // Filled apart first, so that a failure leaves the saved definitions as they were.
    auto filled = std::make_shared<TQueryDefinition>();
    FillQueryDefinition(*filled, values, books);
    if (selectedQuery >= 0 && selectedQuery < list.GetCount()) {
        const TQueryDefinitionPtr& saved = list.GetItem(selectedQuery);
        if (saved->Text == filled->Text) {
            TQueryDefinitionPtr kept = saved;
            *kept = *filled;
            list.MoveToFront(selectedQuery);
            return kept;
        }
    }
    list.Insert(filled);
    return filled;
}

}  // namespace orinthe
