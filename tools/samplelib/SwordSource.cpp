/*
 * Picks a SWORD module by its configuration and copies its raw entries out in one pass from the
 * first key to the last. Find runs the predicate of the wanted kind over the loaded modules, and
 * the public methods then drive the module it returns. The module is its own cursor and stays
 * loaded in TImpl, so position and walk settings outlast a call, and each reader sets its start
 * itself. Verse walks go through StartVerseWalk first, then turn each key into book, chapter and
 * verse numbers, where book 0 means there is no place for the text.
 */
#include "samplelib/SwordSource.h"

#include <swkey.h>
#include <swmgr.h>
#include <swmodule.h>
#include <versekey.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string_view>

#include "engine/Books/MapFiles.h"
#include "foundation/Scripture/BibleUtils.h"
#include "samplelib/SampleMarkup.h"

namespace orinthe::samplelib {
namespace {

// Compared whole with what getType returns, so the wording must match libsword's category names
// exactly.
constexpr std::string_view kBibleType = "Biblical Texts";
constexpr std::string_view kCommentaryType = "Commentaries";
constexpr std::string_view kLexiconType = "Lexicons / Dictionaries";

// An absent entry comes back from libsword as null, which must not reach the std::string
// constructor. It reads as empty here, and the predicates give empty values a meaning of their
// own.
std::string Entry(const sword::SWModule& m, const char* key) {
    const char* value = m.getConfigEntry(key);
    return value ? value : "";
}

bool HasFeature(const sword::SWModule& m, std::string_view feature) {
    const auto& config = m.getConfig();
    // A configuration may repeat "Feature", one value to a line, so the whole range of equal keys
    // is searched and not just the first.
    const auto range = config.equal_range("Feature");
    for (auto it = range.first; it != range.second; ++it)
        if (std::string_view(it->second.c_str()) == feature) return true;
    return false;
}

bool Contains(const std::string& text, std::string_view part) {
    return text.find(part) != std::string::npos;
}

// Expects a pointer that is not null. An empty string is blank; an entry holding nothing but
// markup is not, since only the four whitespace characters are passed over.
bool IsBlank(const char* text) {
    for (; *text; ++text)
        if (*text != ' ' && *text != '\t' && *text != '\r' && *text != '\n') return false;
    return true;
}

// The size of one record of a verse-keyed module's index files (".bzv"), or 0 when unknown.
size_t VerseIndexRecordSize(const std::filesystem::path& folder) {
    size_t result = 0;
    for (const char* name : {"ot.bzv", "nt.bzv"}) {
        std::error_code error;
        const auto size = std::filesystem::file_size(folder / name, error);
        // A module may hold one testament only; the file that exists then decides alone.
        if (error) continue;
        // For example 130 bytes give 10, 125 bytes give 0, and 120 bytes, which fit both sizes,
        // give 12 because it is tried first. A result of 12 leaves the declared driver in place.
        const size_t fits = size % 12 == 0 ? 12 : size % 10 == 0 ? 10 : 0;
        // One file that fits neither size, or two files that disagree, make the answer unknown.
        if (fits == 0 || (result != 0 && result != fits)) return 0;
        result = fits;
    }
    return result;
}

// Reads a commentary declared "zCom4" whose index has "zCom" records with "zCom".
class TFittingMgr : public sword::SWMgr {
  public:
    // The first false holds back loading: during the base constructor a virtual call would reach
    // SWMgr::createModule and not the override below. TImpl therefore calls load() once this
    // object is complete. The last false keeps the modules of the user's home folder out.
    explicit TFittingMgr(const char* path) : SWMgr(path, false, nullptr, false, false) {}

  protected:
    sword::SWModule* createModule(const char* name, const char* driver,
                                  sword::ConfigEntMap& section) override {
        // prefixPath is tested because a path cannot be built from a null pointer. Without it, or
        // with any other driver, the module is created as declared.
        if (driver && std::string_view(driver) == "zCom4" && prefixPath) {
            const std::filesystem::path data =
                std::filesystem::path(prefixPath) / section["DataPath"].c_str();
            // Four-byte sizes make 12-byte records; two-byte sizes make 10-byte ones.
            if (VerseIndexRecordSize(data) == 10) return SWMgr::createModule(name, "zCom", section);
        }
        return SWMgr::createModule(name, driver, section);
    }
};

// Our number of the key's book; 0 outside books 1-66 and for module and testament
// introductions, which have no book (libsword has no name for book 0).
int32_t BookOf(const sword::VerseKey& key) {
    if (key.getTestament() < 1 || key.getBook() < 1) return 0;
    return OsisBookNumber(key.getOSISBookName());
}

// Prepares a walk over every verse: linked verses are visited one by one, and book and chapter
// introductions too (chapter 0, verse 0).
void StartVerseWalk(sword::SWModule& m) {
    m.setSkipConsecutiveLinks(false);
    // A module with another kind of key is passed over silently here; CurrentVerseKey raises the
    // error at its first entry.
    if (auto* key = dynamic_cast<sword::VerseKey*>(m.getKey())) key->setIntros(true);
}

// The reference is to the module's own key, which moves with every increment. Copy the numbers, or
// clone the key, to keep a position beyond the current step.
const sword::VerseKey& CurrentVerseKey(sword::SWModule& m) {
    const auto* key = dynamic_cast<const sword::VerseKey*>(m.getKey());
    if (!key) throw std::runtime_error(std::string(m.getName()) + " is not keyed by verse");
    return *key;
}

using TModulePredicate = std::function<bool(const sword::SWModule&)>;

// The returned predicates capture by value, so they carry their own copies of the two helpers
// below and stay usable after this function returns. A new module kind needs a case here and a row
// in kKindNames.
TModulePredicate PredicateOf(TSampleModule module) {
    auto type = [](const sword::SWModule& m) { return std::string_view(m.getType()); };
    auto english = [](const sword::SWModule& m) {
        const std::string lang = Entry(m, "Lang");
        // A module that declares no language counts as English.
        return lang.empty() || lang == "en";
    };
    switch (module) {
        case TSampleModule::smKJV:
            return [=](const sword::SWModule& m) {
                // No versification entry means KJV numbering. Any other numbering rules the module
                // out, whatever its title says.
                const std::string v11n = Entry(m, "Versification");
                return type(m) == kBibleType && english(m) && HasFeature(m, "StrongsNumbers") &&
                       (v11n.empty() || v11n == "KJV") &&
                       (Entry(m, "Abbreviation") == "KJV" ||
                        Contains(m.getDescription(), "King James"));
            };
        case TSampleModule::smWEB:
            return [=](const sword::SWModule& m) {
                return type(m) == kBibleType && english(m) &&
                       (Entry(m, "Abbreviation") == "WEB" ||
                        Contains(m.getDescription(), "World English Bible"));
            };
        case TSampleModule::smMHCC:
            return [=](const sword::SWModule& m) {
                const std::string d = m.getDescription();
                return type(m) == kCommentaryType && english(m) && Contains(d, "Matthew Henry") &&
                       Contains(d, "Concise");
            };
        case TSampleModule::smStrongsGreek:
            return [=](const sword::SWModule& m) {
                // The feature alone tells the Greek dictionary from the Hebrew one; neither title
                // nor language is looked at.
                return type(m) == kLexiconType && HasFeature(m, "GreekDef");
            };
        case TSampleModule::smStrongsHebrew:
            return [=](const sword::SWModule& m) {
                return type(m) == kLexiconType && HasFeature(m, "HebrewDef");
            };
        case TSampleModule::smNave:
            return [=](const sword::SWModule& m) {
                return type(m) == kLexiconType && english(m) &&
                       Contains(m.getDescription(), "Nave");
            };
    }
    throw std::invalid_argument("sample library: unknown module kind");
}

// What the errors call each module kind, and the Debian package that ships it.
struct TKindNames {
    TSampleModule Module;
    const char* Kind;
    const char* Package;
};

constexpr TKindNames kKindNames[] = {
    {TSampleModule::smKJV, "King James Version", "sword-text-kjv"},
    {TSampleModule::smWEB, "World English Bible", "sword-text-web"},
    {TSampleModule::smMHCC, "Matthew Henry's Concise Commentary", "sword-comm-mhcc"},
    {TSampleModule::smStrongsGreek, "Strong's Greek dictionary", "sword-dict-strongs-greek"},
    {TSampleModule::smStrongsHebrew, "Strong's Hebrew dictionary", "sword-dict-strongs-hebrew"},
    {TSampleModule::smNave, "Nave's Topical Bible", "sword-dict-naves"},
};

const TKindNames* NamesOf(TSampleModule module) {
    for (const TKindNames& names : kKindNames)
        if (names.Module == module) return &names;
    return nullptr;
}

const char* KindName(TSampleModule module) {
    const TKindNames* names = NamesOf(module);
    // Empty and not null for a kind without a row, because Find appends the result to a
    // std::string.
    return names ? names->Kind : "";
}

}  // namespace

const char* ModulePackage(TSampleModule module) {
    const TKindNames* names = NamesOf(module);
    return names ? names->Package : "";
}

class TSwordSource::TImpl {
  public:
    explicit TImpl(const std::string& folder) : FFolder(folder), FMgr(folder.c_str()) {
        // Constructing the manager has loaded no modules yet, so a wrong folder is reported before
        // load() runs.
        if (!std::filesystem::is_directory(std::filesystem::path(folder) / "mods.d"))
            throw std::runtime_error("no SWORD module folder at " + folder +
                                     " (it needs a \"mods.d\" folder)");
        FMgr.load();
    }

    // When several modules fit, the first one wins. The reference belongs to FMgr and lives as
    // long as the source; asking again for the same kind gives the same object, wherever the last
    // walk left it.
    sword::SWModule& Find(TSampleModule module) {
        const TModulePredicate fits = PredicateOf(module);
        // Modules in name order, so that the choice does not depend on the order of the files.
        for (auto& [name, m] : FMgr.getModules())
            if (m && fits(*m)) return *m;
        throw std::runtime_error(std::string("no SWORD module of the ") + KindName(module) +
                                 " below " + FFolder + "; install the Debian package " +
                                 ModulePackage(module));
    }

    std::string FFolder;
    TFittingMgr FMgr;
};

TSwordSource::TSwordSource(const std::string& folder) : FImpl(std::make_unique<TImpl>(folder)) {}

// Defined here because unique_ptr can only delete TImpl where the class is complete.
TSwordSource::~TSwordSource() = default;

TModuleInfo TSwordSource::Info(TSampleModule module) const {
    sword::SWModule& m = FImpl->Find(module);
    TModuleInfo info;
    info.Name = m.getName();
    info.Description = m.getDescription();
    info.About = Entry(m, "About");
    info.Version = Entry(m, "Version");
    info.Language = Entry(m, "Lang");
    info.Copyright = Entry(m, "ShortCopyright");
    if (info.Copyright.empty()) info.Copyright = Entry(m, "DistributionLicense");
    // libsword adds this entry itself while loading, so it is a full path, unlike the "DataPath"
    // written in the configuration.
    info.DataPath = Entry(m, "AbsoluteDataPath");
    return info;
}

TBibleVerses TSwordSource::ReadBible(TSampleModule module, TBibleReadStats* stats) const {
    sword::SWModule& m = FImpl->Find(module);
    TBibleReadStats counts;
    TBibleVerses verses;
    StartVerseWalk(m);
    // Stepping past the last entry sets the error that popError reads and clears. That ends the
    // loop and leaves no stale error for the next walk.
    for (m.setPosition(sword::TOP); !m.popError(); m.increment()) {
        const sword::VerseKey& key = CurrentVerseKey(m);
        const int32_t book = BookOf(key);
        int32_t chapter = key.getChapter();
        int32_t verse = key.getVerse();
        if (book == 0) {
            // Introductions also arrive with book 0; only real verses of a foreign book are
            // counted.
            if (key.getTestament() > 0 && key.getBook() > 0 && chapter > 0 && verse > 0)
                ++counts.OutsideCanon;
            continue;
        }
        // Psalm 151 ends here, as 151 is more than our 150 chapters. The text has not been read
        // yet, so blank verses count as well.
        if (chapter > ChapterCount(book)) {
            ++counts.OutsideCanon;
            continue;
        }
        const char* text = m.getRawEntry();
        if (IsBlank(text)) continue;
        if (chapter == 0) {
            // Book introductions share one reference, and VerseCount is not asked about a chapter
            // 0.
            verse = 0;
        } else if (verse > VerseCount(book, chapter)) {
            // A module that divides 3 John into 15 verses shows the case: we have 14, so verse 15
            // becomes 14 and its text follows verse 14's in the same slot, after a space. The walk
            // runs in verse order, so verse 14 is already there.
            verse = VerseCount(book, chapter);
            ++counts.Joined;
        }
        // A new slot starts empty, so text found in it means verses are being joined. Linked
        // verses are visited singly, and each gets its own copy of the shared text.
        std::string& slot = verses[MakeRef24(book, chapter, verse)];
        if (!slot.empty()) slot += ' ';
        slot += text;
    }
    if (stats) *stats = counts;
    return verses;
}

// Grows the last entry verse by verse. With text at verse 1, blanks at 2 to 8 and new text at 9,
// the first entry covers 1-8 and the second starts at 9.
std::vector<TCommentaryEntry> TSwordSource::ReadCommentary(TSampleModule module) const {
    sword::SWModule& m = FImpl->Find(module);
    std::vector<TCommentaryEntry> entries;
    std::unique_ptr<sword::SWKey> previous;
    // True only after an entry was added, which is what makes entries.back() valid below.
    bool open = false;  // the last entry may still grow by linked verses
    std::string intro;  // the introductions of a book or chapter, given to its next entry
    int32_t introBook = 0;
    StartVerseWalk(m);
    for (m.setPosition(sword::TOP); !m.popError(); m.increment()) {
        const sword::VerseKey& key = CurrentVerseKey(m);
        const int32_t book = BookOf(key);
        const int32_t chapter = key.getChapter();
        const int32_t verse = key.getVerse();
        if (book == 0 || chapter > ChapterCount(book) ||
            (chapter > 0 && verse > VerseCount(book, chapter))) {
            // A position outside our canon ends the range, so that no entry stretches across the
            // gap.
            open = false;
            previous.reset();
            continue;
        }
        if (chapter == 0 || verse == 0) {
            if (const char* text = m.getRawEntry(); !IsBlank(text)) {
                // An introduction that no entry of its own book took up is dropped. Within a book
                // they add up: the book's and the first chapter's both precede the first entry.
                if (introBook != book) intro.clear();
                introBook = book;
                intro += text;
                intro += ' ';
            }
            open = false;
            previous.reset();
            continue;
        }
        const uint32_t ref = MakeRef24(book, chapter, verse);
        // The link test must come before the text test: a linked verse returns the shared text
        // again and would otherwise open a duplicate entry.
        if (open && previous && m.isLinked(previous.get(), &key)) {
            entries.back().Last = ref;
        } else if (const char* text = m.getRawEntry(); !IsBlank(text)) {
            entries.push_back({ref, ref, introBook == book ? intro + text : std::string(text)});
            intro.clear();
            open = true;
        } else if (open && Ref24Book(entries.back().Last) == book &&
                   Ref24Chapter(entries.back().Last) == chapter) {
            // An entry's text may run on over the empty verses behind it ("Verses 9-21" kept
            // in the entry of verse 1).
            entries.back().Last = ref;
        } else {
            // Blank verses with no entry to extend, such as those before a chapter's first text,
            // stay uncovered.
            open = false;
        }
        // Cloned because increment moves the module's key in place, and the next link test needs
        // the old position.
        previous.reset(key.clone());
    }
    return entries;
}

// Dictionary keys are plain strings, so no verse settings are needed. They are handed on as the
// module spells them, without any conversion.
std::vector<TLexiconEntry> TSwordSource::ReadLexicon(TSampleModule module) const {
    sword::SWModule& m = FImpl->Find(module);
    std::vector<TLexiconEntry> entries;
    for (m.setPosition(sword::TOP); !m.popError(); m.increment()) {
        const char* text = m.getRawEntry();
        if (IsBlank(text)) continue;
        entries.push_back({m.getKeyText(), text});
    }
    return entries;
}

}  // namespace orinthe::samplelib
