// The scanner of the downloads folder: every ".htm"/".html" document below it whose META
// information carries a title becomes a library book of origin boDownload (publisher -1,
// unstructured, numbered later by the library manager), filed under the community-library
// category path of its META set and category numbers. A document without a title is no book.
//
// Documents are read as bytes through the reader's linear tokenizer (no browser, no message
// pump). A file that cannot be read raises the platform's file error; the scan reports it and goes
// on. With the "scanperf" switch each file's reading time goes to the start-up log.
//
// Thread-safety: a scanner lives for one scan on one thread; its category paths are loaded once,
// on the thread that makes it.
#pragma once

#include <memory>
#include <string>

#include "engine/Library/LibraryScanners.h"
#include "maintenance/Downloads/Core/DownloadCategoryPaths.h"

namespace orinthe {

// A META author "Last, First": the text before the first comma is the last name, the rest the
// first name, both trimmed; without a comma the whole trimmed text is the last name.
TAuthor SplitAuthorText(const std::string& text);

class TDownloadScanner : public TLibraryScanner {
  public:
    // Empty category paths when none are given.
    explicit TDownloadScanner(std::string rootFolder,
                              std::unique_ptr<IDownloadCategoryPaths> paths = nullptr);
    // Category paths from LoadDownloadCategoryPaths(source).
    TDownloadScanner(std::string rootFolder, IDownloadCategoryPathsSource* source);

    TLibraryBookPtr ReadBookFile(const std::string& fileName) override;

  protected:
    void ProcessFile(const std::string& folder, const TScanEntry& entry, TLibraryBookList& books,
                     TXRefBookList& xrefBooks) override;

  private:
    std::unique_ptr<IDownloadCategoryPaths> FPaths;
};

// The book of one just-downloaded document, read by a scanner over the downloads folder with
// the source's paths; null when it is no book or cannot be read (logged).
TLibraryBookPtr ReadDownloadedDocument(const std::string& fileName,
                                       IDownloadCategoryPathsSource* source = nullptr);

}  // namespace orinthe
