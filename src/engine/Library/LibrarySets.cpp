/*
 * Turns the text of a set file into a set of volume identifiers and answers which set lists a
 * given book. Loading reads the count first and checks it against the text, and only then makes
 * the set and fills its volumes by index. The list keeps its sets in the order they were added,
 * and its lookup relies on that order and on no entry being null.
 */
#include "engine/Library/LibrarySets.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <unordered_map>

#include "foundation/Containers/GlobalTypes.h"
#include "foundation/GlobalUtils.h"
#include "foundation/Settings/IniFiles.h"
#include "platform/Files.h"

namespace orinthe {

namespace {

std::string ReadText(const TIniFile& ini, const char* section, const std::string& key) {
    return std::string(TrimSpacesAndTabs(ini.ReadValue(section, key).value_or("")));
}

// The value as a decimal integer, or 0 when it is none.
int32_t ReadCount(const TIniFile& ini) {
    const std::string text = ReadText(ini, kSetContentsSection, kSetCountKey);
    std::string_view digits = text;
    // from_chars takes no leading plus, so it is cut off here: "+3" gives 3.
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    int32_t value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The whole text must be the number: "3x" stops before the end and gives 0, as does a value
    // too large for 32 bits.
    if (ec != std::errc() || end != digits.data() + digits.size() || digits.empty()) return 0;
    return value;
}

int64_t LineCount(std::string_view text) {
    if (text.empty()) return 0;
    const auto breaks = std::count(text.begin(), text.end(), '\n');
    // A last line without a line break counts too: "a\nb" has one break and gives 2, and "a\nb\n"
    // also gives 2.
    return breaks + (text.back() == '\n' ? 0 : 1);
}

std::string NameOnly(const std::string& fileName) {
    const size_t slash = fileName.rfind('/');
    return slash == std::string::npos ? fileName : fileName.substr(slash + 1);
}

}  // namespace

TBookID TLibrarySet::GetBook(int32_t i) const {
    if (i < 0 || i >= GetBookCount())
        throw EInternalException("LibrarySets: volume index " + std::to_string(i) +
                                 " out of range");
    return Books[static_cast<size_t>(i)];
}

int32_t TLibrarySet::IndexOfID(TBookID id) const {
    for (size_t i = 0; i < Books.size(); ++i)
        if (Books[i] == id) return static_cast<int32_t>(i);
    return -1;
}

const TLibrarySetPtr& TLibrarySetList::GetSet(int32_t i) const {
    if (i < 0 || i >= Count())
        throw EInternalException("LibrarySets: list index out of bounds (" + std::to_string(i) +
                                 ")");
    // The reference points into the vector, so a later Add or Clear can leave it dangling; copy
    // the pointer to keep the set.
    return FItems[static_cast<size_t>(i)];
}

int32_t TLibrarySetList::Add(TLibrarySetPtr set) {
    // FindSetOfBook dereferences every item unchecked, so a null must not get in.
    if (!set) throw EInternalException("LibrarySets: a null set cannot be listed");
    FItems.push_back(std::move(set));
    return Count() - 1;
}

TLibrarySetPtr TLibrarySetList::FindSetOfBook(TBookID id) const {
    for (const auto& set : FItems)
        if (set->ContainsID(id)) return set;
    return nullptr;
}

TLibrarySetPtr LoadLibrarySet(const std::string& fileName) {
    return LoadLibrarySetFromText(platform::ReadWholeFile(fileName), fileName);
}

TLibrarySetPtr LoadLibrarySetFromText(const std::string& text, const std::string& fileName) {
    const TIniFile ini(text);
    const int32_t count = ReadCount(ini);
    if (count <= 0) return nullptr;
    // Every volume needs a line of its own.
    const int64_t lines = LineCount(text);
    // Checked before the resize below, so that a huge count in a small file cannot claim memory
    // for volumes it does not hold. A count of 5 in a text of 4 lines raises.
    if (count > lines)
        throw ELibrarySetError("The set file " + fileName + " lists " + std::to_string(count) +
                               " volumes, more than its " + std::to_string(lines) +
                               " lines can hold. Reinstall the set.");

    auto set = std::make_shared<TLibrarySet>();
    set->FileName = NameOnly(fileName);
    set->LongName = ReadText(ini, kSetPropertiesSection, kSetLongNameKey);
    set->ShortName = ReadText(ini, kSetPropertiesSection, kSetShortNameKey);
    set->Category = ReadText(ini, kSetPropertiesSection, kSetCategoryKey);
    // The section is read once: a set of many volumes stays linear. Keys compare without case
    // and the first of a name wins, as the ini reader has it.
    std::unordered_map<std::string, std::string> contents;
    // try_emplace leaves an existing entry alone, so of "Book0" and a later "book0" the first
    // keeps its value.
    for (auto& [key, value] : ini.SectionValues(kSetContentsSection))
        contents.try_emplace(LowerCaseAsciiText(key), std::move(value));
    const std::string prefix = LowerCaseAsciiText(kSetBookKeyPrefix);
    set->Books.resize(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        // The index is matched as plain decimal text: "book1" is found for volume 1, "book01" is
        // not. A missing key still fills its slot, so the volumes after it keep their index.
        const auto found = contents.find(prefix + std::to_string(i));
        const std::string value =
            found == contents.end() ? std::string() : std::string(TrimSpacesAndTabs(found->second));
        const TNumberPair pair = ParseNumberPair(value);
        set->Books[static_cast<size_t>(i)] = TBookID{pair.First, pair.Second};
    }
    return set;
}

}  // namespace orinthe
