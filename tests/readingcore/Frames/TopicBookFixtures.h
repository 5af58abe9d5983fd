// Word-indexed books for the topic view and topic search tests, written with the book and library
// writers: each topic is one text section of one unit (topic i of a book at position i, section
// i + 1) with a contents topic entry, so the headword list comes from the contents.
//
// TTopicLibrary holds, in library order:
//   "Dictionary A" (20-1, "DA", Dictionaries & Encyclopedias): Abel, Jerusalem, Jesus
//   "Nave Topics"  (21-1, "NT", Topics, an outline per topic):  Jericho, Jerusalem, Love
//   "Other Words"  (22-1, "OW", Word Studies):                   Jerusalem
//   "Dict Set" volumes 30-1, 30-2, 30-3 (set "DS", Dictionaries & Encyclopedias):
//       Aaron, Abba | Jeremiah, Jerusalem | Zion
//   "Stories"      (23-1, literature)
// Used by one test thread at a time.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bookwriter/BookWriter.h"
#include "bookwriter/LibraryWriter.h"
#include "engine/Books/FileOpeners.h"
#include "engine/Library/LibraryBuilders.h"
#include "engine/Library/LibraryManagers.h"
#include "engine/Library/LibrarySets.h"
#include "engine/LibraryFixtures.h"
#include "engine/Sets/SetReaders.h"

namespace orinthe::test {

// Topics as (name, page html); UTF-8.
inline TBookDesc TopicalBookText(int32_t pub, int32_t book,
                                 const std::vector<std::pair<std::string, std::string>>& topics) {
    TBookDesc desc;
    desc.Pub = pub;
    desc.Book = book;
    desc.BookType = TBookType::btWordIndexed;
    desc.UTF8 = true;
    THeadBlockDesc head;
    uint32_t position = 0;
    for (const auto& [name, html] : topics) {
        TTextBlockDesc block;
        TUnitDesc unit;
        unit.Html = html.empty() ? "<p>" + name + "</p>" : html;
        block.Units.push_back(std::move(unit));
        head.Blocks.push_back(std::move(block));
        desc.Contents.Entries.push_back({position++, 1, true, name, "", {}});
    }
    desc.HeadBlocks = {head};
    return desc;
}

// The outline pages of the topical book.
// The outline pages of the topical book; the verse links are the sample library's.
inline std::string NaveOutline(const std::string& topic) {
    const std::string verse = "http://library.orinthe.invalid/verse.asp?ref=";
    if (topic == "Jerusalem")
        return "<h3>Jerusalem</h3><ul><li>History</li><ul><li><a href=\"" + verse +
               "John+3:16\">John 3:16</a></li><li>Kings</li><ul><li><a href=\"" + verse +
               "John+3:17\">John 3:17</a></li></ul></ul><li>Tom &amp; Jerry &lt;&amp;"
               "</li><li>See <a href=\"http://library.orinthe.invalid/book.asp?pub=21&amp;"
               "book=1&amp;key=Love\">Love</a></li></ul>";
    if (topic == "Love") return "<ul><li>Love of God</li><li>Love of man</li></ul>";
    return "<ul><li>" + topic + " outline</li></ul>";
}

class TTopicLibrary {
  public:
    // With Global the library and file managers are the program's own.
    explicit TTopicLibrary(bool global = false) : FGlobal(global) {
        Add("dicta", 20, 1, "Dictionary A", "DA", "Dictionaries & Encyclopedias", "",
            {{"Abel", ""}, {"Jerusalem", ""}, {"Jesus", ""}});
        std::vector<std::pair<std::string, std::string>> nave;
        for (const char* t : {"Jericho", "Jerusalem", "Love"}) nave.push_back({t, NaveOutline(t)});
        NaveFile = Add("nave", 21, 1, "Nave Topics", "NT", "Topics", "bstTopics", nave);
        Add("other", 22, 1, "Other Words", "OW", "Word Studies", "", {{"Jerusalem", ""}});
        Add("vol0", 30, 1, "Dict Set 1", "DS1", "Dictionaries & Encyclopedias", "",
            {{"Aaron", ""}, {"Abba", ""}});
        Add("vol1", 30, 2, "Dict Set 2", "DS2", "Dictionaries & Encyclopedias", "",
            {{"Jeremiah", ""}, {"Jerusalem", ""}});
        Add("vol2", 30, 3, "Dict Set 3", "DS3", "Dictionaries & Encyclopedias", "", {{"Zion", ""}});
        TBookPropertiesDesc story;
        story.Pub = 23;
        story.Title = "Stories";
        TBookDesc storyText = TopicalBookText(23, 1, {{"Once", ""}});
        storyText.BookType = TBookType::btLiterature;
        WriteLibraryBook(Library.Lib + "stories", "stories", story, &storyText);
        TSetFileDesc set;
        set.Volumes = {{30, 1}, {30, 2}, {30, 3}};
        set.ShortName = "DS";
        set.LongName = "Dict Set";
        WriteSetFile(set, Library.Lib + kSetsFolderName + "/ds.set");
        if (FGlobal) {
            if (!FileManager()) CreateFileManager();
            Manager = &CreateLibraryManager(std::make_shared<TFixedPathSupplier>(Library.Folders()));
        } else {
            FOwn = std::make_unique<TLibraryManager>(
                std::make_shared<TFixedPathSupplier>(Library.Folders()));
            Manager = FOwn.get();
        }
        TLibraryBuilderOptions options;
        options.UKLocale = false;
        options.CacheFileName = Library.Dir.Folder() + "librarycache.dat";
        TLibraryBuilder builder(options);
        Manager->Rebuild(&builder, true);
    }
    ~TTopicLibrary() {
        if (FGlobal) FreeLibraryManager();
    }
    TTopicLibrary(const TTopicLibrary&) = delete;
    TTopicLibrary& operator=(const TTopicLibrary&) = delete;

    TFileOpenerFactory Openers() {
        return [this] { return NewFileOpener(Files); };
    }
    TLibraryBookPtr Book(TBookID id) const { return Manager->Books().FindByID(id); }

    TLibraryFixture Library;
    TFileManager Files;
    TLibraryManager* Manager = nullptr;
    std::string NaveFile;

  private:
    std::string Add(const std::string& folder, int32_t pub, int32_t book, const std::string& title,
                    const std::string& shortName, const std::string& category,
                    const std::string& subType,
                    const std::vector<std::pair<std::string, std::string>>& topics) {
        TBookPropertiesDesc p;
        p.Pub = pub;
        p.Book = book;
        p.BookType = "btWordIndexed";
        p.SubType = subType;
        p.Title = title;
        p.ShortName = shortName;
        p.Category = category;
        const TBookDesc text = TopicalBookText(pub, book, topics);
        return WriteLibraryBook(Library.Lib + folder, folder, p, &text);
    }

    bool FGlobal;
    std::unique_ptr<TLibraryManager> FOwn;
};

}  // namespace orinthe::test
