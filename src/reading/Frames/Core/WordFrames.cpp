/*
 * Translates between words and positions in a word book. A word is split into a prefix and a
 * headword; FindSyncGroup turns the prefix into a group and the contents turn the headword into a
 * position, with WordStartPosition trying one source after another. CurrentWord and WordCombosAt
 * go the other way, from what is on screen to the word or rows to show. Nothing is kept between
 * calls, and a negative number means that nothing was found.
 */
#include "reading/Frames/Core/WordFrames.h"

#include "foundation/Containers/GlobalTypes.h"
#include "foundation/GlobalUtils.h"
#include "foundation/Scripture/StrongsUtils.h"

namespace orinthe {

namespace {

// Bytes outside A-Z, those of multi-byte UTF-8 letters included, come back unchanged, whatever the
// locale.
char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The entry's position by the contents, -1 for no entry.
int32_t EntryPosition(ITOCReader& toc, int32_t entry) {
    return entry < 0 ? -1 : static_cast<int32_t>(toc.GetItem(entry).Position);
}

}  // namespace

int32_t FindSyncGroup(ITOCReader& toc, std::string_view prefix) {
    if (prefix.empty()) return -1;
    const int32_t count = toc.GetGroupCount();
    // Whole names are tried over all groups first: with the groups "Hebrew" and "H", the prefix
    // "H" gives 1, not 0.
    for (int32_t g = 0; g < count; ++g)
        if (SameTextNoCase(toc.GetGroup(g).Name, prefix)) return g;
    // The length is in bytes, so a UTF-8 letter outside ASCII can match only as a whole name.
    if (prefix.size() != 1) return -1;
    for (int32_t g = 0; g < count; ++g) {
        const std::string_view name = toc.GetGroup(g).Name;
        if (!name.empty() && AsciiLower(name.front()) == AsciiLower(prefix.front())) return g;
    }
    return -1;
}

int32_t FindStrongsPosition(IBookReader& reader, bool strongsCompatible, const std::string& text,
                            int32_t current) {
    if (text.size() < 2)
        throw EInternalException("A Strong's text of fewer than 2 characters (WordContentFrames)");
    if (strongsCompatible) {
        auto toc = reader.GetTOCReader();
        if (!toc) return -1;
        const int32_t group = FindSyncGroup(*toc, text.substr(0, 1));
        if (group < 0) return -1;
        const int32_t entry = toc->FindByName(text.substr(1), group, true);
        // Returning current ends the search in WordStartPosition when it is a real position, so an
        // unknown number in a known group leaves the view where it was.
        return entry < 0 ? current : EntryPosition(*toc, entry);
    }
    IStrongsReader* strongs = reader.Feature<IStrongsReader>();
    if (!strongs || strongs->GetStrongsCount() < 1) return -1;
    std::vector<int32_t> positions;
    if (!strongs->FindStrongsPositions(text, positions) || positions.empty()) return -1;
    return positions.front();
}

int32_t WordStartPosition(IBookReader& reader, const TWordStartInput& in) {
    int32_t p = in.BasePosition;
    std::string prefix = in.Prefix;
    if (in.Strongs.size() > 1) {
        // The result replaces the base position even when it is -1; without a key, the linked word
        // and then the first headword get their turn.
        p = FindStrongsPosition(reader, in.StrongsCompatible, in.Strongs, in.CurrentPosition);
        if (p >= 0) return p;
    }
    std::string key = StripQuotes(in.Key);
    // "H430" becomes prefix "H" and key "430". A base position or a key keeps the linked word out.
    if (p == -1 && key.empty() && in.Linked && in.SyncWord.size() >= 2) {
        prefix = in.SyncWord.substr(0, 1);
        key = in.SyncWord.substr(1);
    }
    auto toc = reader.GetTOCReader();
    const int32_t groups = toc ? toc->GetGroupCount() : 0;
    if (p == -1 && key.empty()) {
        // groups is above 0 only when toc exists, so toc needs no check here.
        if (groups > 0) prefix = std::string(toc->GetGroup(0).Name);
        key = in.FirstItem;
    }
    // A key is looked up even when p is already a position, and wins if found; otherwise p stands.
    if (key.empty() || !toc) return p;
    const int32_t group = groups > 0 ? FindSyncGroup(*toc, prefix) : -1;
    auto topics = reader.GetMainTopics();
    if (!topics || !topics->IsFromContents()) return p;
    const int32_t entry = toc->FindByName(key, group, true);
    return entry < 0 ? p : EntryPosition(*toc, entry);
}

std::string CurrentWord(IBookReader& reader, bool strongsCompatible, const std::string& groupName,
                        const std::string& headword, int32_t topPosition) {
    if (strongsCompatible) {
        if (headword.empty()) return {};
        // "Hebrew" and "430" give "H430", which FindStrongsPosition splits the same way.
        return groupName.empty() ? headword : groupName.substr(0, 1) + headword;
    }
    IStrongsReader* strongs = reader.Feature<IStrongsReader>();
    if (!strongs || strongs->GetStrongsCount() < 1 || topPosition < 0) return {};
    const TStrongsSectionArray numbers = strongs->GetSectionStrongs(topPosition);
    return numbers.empty() ? std::string() : StrongsNumberToText(numbers.front());
}

TWordCombos WordCombosAt(IBookReader& reader, int32_t position, int32_t currentGroup) {
    TWordCombos combos;
    auto topics = reader.GetMainTopics();
    if (!topics || position < 0) return combos;
    const auto fromList = [&] {
        int32_t group = currentGroup;
        const int32_t topic = topics->FindByPosition(position, group);
        // FindByPosition can change group; only a real group other than the current one is passed
        // on, so a combo that is already right is left alone.
        if (topics->GetGroupCount() > 0 && group >= 0 && group != currentGroup)
            combos.Group = group;
        combos.Topic = topic;
    };
    if (!topics->IsFromContents()) {
        fromList();
        return combos;
    }
    auto toc = reader.GetTOCReader();
    if (!toc) return combos;
    int32_t entry = toc->FindByPosition(position, true);
    if (entry < 0) return combos;
    const int32_t groups = toc->GetGroupCount();
    for (int32_t g = 0; g < groups; ++g)
        if (static_cast<int32_t>(toc->GetGroup(g).FirstEntry) == entry) {
            // A position on a group's first entry counts as the entry after it: in a group
            // starting at entry 10, 10 becomes 11. The last entry of the contents has no successor
            // and stays.
            if (entry + 1 < toc->GetCount()) ++entry;
            break;
        }
    if (toc->GetEntry(entry).IsTopic()) {
        fromList();
    } else {
        int32_t at = entry;
        // Climbs to the nearest topic, so a level 3 entry under a level 2 topic shows that topic's
        // caption. The guard ends the climb if the parents form a loop.
        for (int guard = 0; guard < 256; ++guard) {
            const TContentsEntry e = toc->GetEntry(at);
            if (e.IsTopic() || e.Level < 2 || e.IsTopLevel()) break;
            at = static_cast<int32_t>(e.Parent);
        }
        combos.SetText = true;
        // When the climb meets no topic, SetText with an empty text clears the headword box.
        combos.Text = toc->GetEntry(at).IsTopic() ? toc->GetCaption(at) : std::string();
    }
    for (int32_t g = 0; g < groups; ++g) {
        const TTOCGroup group = toc->GetGroup(g);
        if (static_cast<int32_t>(group.FirstEntry) <= entry &&
            entry <= static_cast<int32_t>(group.LastEntry)) {
            if (g != currentGroup) combos.Group = g;
            break;
        }
    }
    return combos;
}

}  // namespace orinthe
