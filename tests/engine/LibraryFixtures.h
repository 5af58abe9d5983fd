// Real library folders for the library tests: a library folder of book properties files
// written with the library writer, a documents folder, a downloads folder, a shared folder and
// a user folder, all in a fresh temporary folder, with an environment that points the program's
// user folder and registry file there.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "bookwriter/LibraryWriter.h"
#include "engine/Library/LibraryBuilderIntf.h"
#include "engine/Library/LibraryManagers.h"
#include "platform/Environment.h"
#include "platform/Files.h"
#include "support/TempDir.h"

namespace orinthe::test {

class TLibraryFixture {
  public:
    TLibraryFixture();
    ~TLibraryFixture();
    TLibraryFixture(const TLibraryFixture&) = delete;
    TLibraryFixture& operator=(const TLibraryFixture&) = delete;

    // Library, verse lists (the documents folder), downloads, documents.
    TLibraryPathSet Folders() const;

    // Writes "<Lib><folder>/<folder>.mbp" with a one-unit text beside it; the full name of the
    // ".mbp" file.
    std::string AddBook(const std::string& folder, int32_t pub, int32_t book,
                        const std::string& title, const std::string& type = "btLiterature");
    std::string AddBook(const std::string& folder, const TBookPropertiesDesc& properties);
    std::string AddXRef(const std::string& relative, int32_t pub, int32_t book,
                        const std::string& title);
    void AddSet(const std::string& name, const std::vector<TBookID>& volumes,
                const std::string& shortName, const std::string& longName);
    // A file below the documents folder.
    std::string AddDocument(const std::string& relative, const std::string& html = "<p>x</p>");
    std::string AddDownload(const std::string& relative, const std::string& html = "<p>x</p>");

    std::string CacheFile() const;

    TTempDir Dir;
    std::string Lib, Docs, Downloads, Shared, User;
    platform::TFakeEnvironment Env;

  private:
    platform::TScopedEnvironment FScoped{Env};
};

// A path supplier over fixed folders.
class TFixedPathSupplier : public IPathSupplier {
  public:
    explicit TFixedPathSupplier(TLibraryPathSet folders) : FFolders(std::move(folders)) {}
    std::string GetPath(int32_t index) override {
        return index >= 0 && index < kBookOriginCount ? FFolders[static_cast<size_t>(index)]
                                                      : std::string();
    }

  private:
    TLibraryPathSet FFolders;
};

// Hands the library manager the same books and sets at every rebuild.
class TFixedLibraryBuilder : public ILibraryBuilder {
  public:
    void Build(TLibraryBookList& books, TXRefBookList& xrefBooks, bool, const TLibraryPathSet&,
               TLibrarySetList& sets) override {
        books.Clear();
        xrefBooks.Clear();
        sets.Clear();
        for (const TLibraryBookPtr& b : Books) books.Add(b);
        for (const TLibrarySetPtr& s : Sets) sets.Add(s);
    }
    bool AddsPlannerBook() override { return false; }

    std::vector<TLibraryBookPtr> Books;
    std::vector<TLibrarySetPtr> Sets;
};

// A time in local time, for file dates.
platform::TFileTime LocalTime(int year, unsigned month, unsigned day, int hour = 12);

}  // namespace orinthe::test
