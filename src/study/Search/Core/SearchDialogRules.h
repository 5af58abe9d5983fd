// The rules of the search dialog, apart from its widgets: when Search is enabled, the pairs of
// check boxes that always keep one box checked, the key filters of the query and Strong's
// fields, the insertion of the AND, OR and NEAR operators, the check of the query text, and the
// way the dialog's values become a saved search (TQueryDefinition) and come back from one.
//
// The dialog keeps its values in a TSearchDialogValues; the functions here are pure, except
// FileQueryDefinition, which files the result in the list of saved searches.
//
// Thread-safety: GUI thread only (the query list belongs to it).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Library/LibraryBooks.h"
#include "engine/Search/QueryDefinitions.h"
#include "foundation/Books/MorvaTypes.h"
#include "foundation/Scripture/BibleTypes.h"

namespace orinthe {

// The highest Strong's numbers of the two languages.
inline constexpr int32_t kMaxGreekStrongs = 5877;
inline constexpr int32_t kMaxHebrewStrongs = 8853;
// The Strong's field takes at most this many characters.
inline constexpr int32_t kStrongsEditMaxLength = 4;
// The book names of a range shown in the range field ("Ge 1:1 - Re 22:21").
inline constexpr int32_t kSearchRangeNameForm = 2;
inline constexpr int32_t kSearchDialogHelpContext = 3200;

inline constexpr const char* kCustomRangePreset = "Custom range";
inline constexpr const char* kOperatorHelpMessage =
    "Use \"And\", \"Or\" and \"Near\" between search words.  For example: \"Law AND stranger\"";

// The two pages of the dialog.
enum TSearchPage : int32_t { spBooksAndNotes = 0, spStrongs = 1 };

// What the dialog shows, as plain values.
struct TSearchDialogValues {
    int32_t Page = spBooksAndNotes;
    // The query field's text (UTF-8).
    std::string QueryText;
    // The Strong's number as typed, and its language.
    std::string StrongsText;
    bool Greek = false;
    std::string RangeText;
    // The chosen preset's name; empty for "Custom range" or no preset at all.
    std::string PresetName;
    bool SearchInText = true;
    bool SearchInHeadings = true;
    bool SearchInBooks = true;
    bool SearchInNotes = false;
    int32_t NearVerses = kDefaultNearRange;
};

// True when the range text holds a scripture range whose start names a book.
bool RangeNamesBook(const std::string& rangeText);
inline constexpr const char* kReversedRangeMessage =
    "The search range ends before it starts, so no verse lies in it. Give its first verse "
    "first, as in \"Ge 1:1 - Re 22:21\".";
// The message for a range whose stop comes before its start ("Re 22 - Ge 1"), which would
// search nothing; empty for any other range text.
std::string ReversedRangeMessage(const std::string& rangeText);
// True when the text is a decimal number from 1 to the language's highest number.
bool StrongsNumberValid(const std::string& text, bool greek);
// Whether Search is enabled for the values with that many books checked.
bool SearchEnabled(const TSearchDialogValues& values, int32_t checkedBookCount);

// A box of a pair was clicked and is now Checked: when it was unchecked, its partner is checked,
// so that a pair never has both boxes unchecked.
void KeepOneChecked(bool checked, bool& partner);

// The query field drops "<" and ">": they belong to the Strong's form.
bool QueryKeyAccepted(char32_t key);

enum class TStrongsKeyEffect : uint8_t { skDrop, skAccept, skSelectGreek, skSelectHebrew };
// What a key typed into the Strong's field does: a digit or backspace reaches the field, "G"
// and "H" (either case) pick the language, anything else is dropped.
TStrongsKeyEffect StrongsKeyAction(char32_t key);

// The insertion point the query field keeps: the position after the selection plus 1, 0 while
// the user has not typed.
int32_t InsertionPointAfterKey(int32_t selectionStart, int32_t selectionLength);

struct TOperatorInsertion {
    // False when the operator does not fit there: the operator help message is shown instead.
    bool Inserted = false;
    // The new text (unchanged when not inserted).
    std::u16string Text;
    // The cursor position afterwards (0-based).
    int32_t Caret = 0;
    // The insertion point to keep afterwards.
    int32_t InsertionPoint = 0;
};

// Inserts the operator word (one of kQueryOperatorWords) at the insertion point (0: the end). A
// point past the end of the text counts as the end. Words are split at single blanks; the word
// before the point must be a word that is no operator, and the word after it no operator.
TOperatorInsertion InsertOperator(const std::u16string& text, int32_t insertionPoint,
                                  const std::u16string& op);

// The text a search of the values runs: the query text, or on the Strong's page "<G123>" or
// "<H123>".
std::string SearchTextOf(const TSearchDialogValues& values);

struct TQueryTextCheck {
    bool Valid = false;
    // The part where the parser stopped, as byte offsets into the text (End is the text's end
    // when the parser gave none).
    int32_t ErrorStart = 0;
    int32_t ErrorEnd = 0;
    std::string Message;
    int32_t HelpContext = 0;
};

// Parses the text as a query.
TQueryTextCheck CheckQueryText(const std::string& text);

// Fills the definition from the values: text, flags, scope, preset, range, NEAR distance, then
// the books (the range decides their whole-book flags).
void FillQueryDefinition(TQueryDefinition& definition, const TSearchDialogValues& values,
                         const TLibraryBookList& books);

// What loading a saved definition puts into the dialog.
struct TLoadedQuery {
    // Page and the Strong's fields are left alone: only these are loaded.
    std::string QueryText;
    bool SearchInText = true;
    bool SearchInHeadings = true;
    bool SearchInBooks = true;
    bool SearchInNotes = false;
    // The preset entry: 0 "Custom range" for an empty name, the entry of that name, or -1
    // (no entry) when the name is no longer among the presets.
    int32_t PresetIndex = 0;
    std::string RangeText;
    int32_t NearVerses = kDefaultNearRange;
    std::vector<TBookID> Books;
};

// presetNames lists the preset entries as the preset list shows them ("Custom range" first).
TLoadedQuery LoadQueryDefinition(const TQueryDefinition& definition,
                                 const std::vector<std::string>& presetNames);

// The range field's text of a preset range: "<start> - <stop>".
std::string PresetRangeText(TVerseRef start, TVerseRef stop);

// Fills and files the dialog's search in the list. The saved definition at selectedQuery (-1
// for none) is changed in place and moved to the front only when its text stays the same;
// otherwise a new definition is inserted at the front, so that a saved search is never given
// another text. When filling fails nothing in the list changes and the error passes on.
TQueryDefinitionPtr FileQueryDefinition(TQueryList& list, int32_t selectedQuery,
                                        const TSearchDialogValues& values,
                                        const TLibraryBookList& books);

}  // namespace orinthe
