#include "maintenance/Library/Core/DownloadScanners.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <string_view>

#include "engine/Books/FileTypes.h"
#include "foundation/GlobalUtils.h"
#include "foundation/Logs/AppLogs.h"
#include "foundation/Logs/StartupLogs.h"
#include "foundation/Settings/CommandLines.h"
#include "foundation/Settings/MorvaPaths.h"
#include "reading/Pages/Core/MetaTags.h"

namespace orinthe {

TAuthor SplitAuthorText(const std::string& text) {
    const size_t comma = text.find(',');
    if (comma == std::string::npos) return TAuthor{Trimmed(text), ""};
    const std::string_view all(text);
    return TAuthor{Trimmed(all.substr(0, comma)), Trimmed(all.substr(comma + 1))};
}

TDownloadScanner::TDownloadScanner(std::string rootFolder,
                                   std::unique_ptr<IDownloadCategoryPaths> paths)
    : TLibraryScanner(std::move(rootFolder)), FPaths(std::move(paths)) {
    SetRecursive(true);
    if (!FPaths) FPaths = LoadDownloadCategoryPaths(nullptr);
}

TDownloadScanner::TDownloadScanner(std::string rootFolder, IDownloadCategoryPathsSource* source)
    : TDownloadScanner(std::move(rootFolder), LoadDownloadCategoryPaths(source)) {}

void TDownloadScanner::ProcessFile(const std::string& folder, const TScanEntry& entry,
                                   TLibraryBookList& books, TXRefBookList&) {
    if (!IsHTMLFileName(entry.Name)) return;
    if (TLibraryBookPtr book = ReadBookFile(folder + entry.Name)) books.Add(std::move(book));
}

TLibraryBookPtr TDownloadScanner::ReadBookFile(const std::string& fileName) {
    const auto start = std::chrono::steady_clock::now();
    const TDocumentInfo info = ReadDocumentInfoFile(fileName);
    if (HasSwitch("scanperf")) {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - start)
                            .count();
        StartupLog("[" + std::to_string(ms) + "] " + fileName);
    }
    if (info.Title.empty()) return nullptr;

    auto book = std::make_shared<TLibraryBook>();
    book->BookType = TBookType::btUnstructured;
    book->PubNum = -1;
    book->Origin = TBookOrigin::boDownload;
    book->Title = info.Title;
    book->Category = FPaths->CategoryPath(info.Set, info.Category);
    if (!Trimmed(info.Author).empty()) {
        const TAuthor author = SplitAuthorText(info.Author);
        book->AddAuthor(author.LastName, author.FirstName);
    }
    book->FileDate = FileDosDate(fileName);
    book->FileName = fileName;
    return book;
}

TLibraryBookPtr ReadDownloadedDocument(const std::string& fileName,
                                       IDownloadCategoryPathsSource* source) {
    try {
        TDownloadScanner scanner(GetMorvaPath(cpMyDownloads), source);
        return scanner.ReadBookFile(fileName);
    } catch (const std::exception& e) {
        AddAppLog(std::string("Downloaded document not read: ") + e.what() + " " + fileName);
        return nullptr;
    }
}

}  // namespace orinthe
