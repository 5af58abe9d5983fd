/*
 * Turns a folder tree into routes of the loopback server in two passes. The walk groups the files
 * by page path, so that a page's plain file and its query files end up in one TPage, each as a
 * reply naming the file to send. The second pass hands the pages to the server, as a fixed reply
 * when neither query nor delay matters, else as a handler that owns its TPage and so does not need
 * the local map.
 */
#include "support/PageFolders.h"

#include <cctype>
#include <chrono>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

namespace orinthe::test {

namespace {

namespace fs = std::filesystem;

// The replies of one page: the plain one, and those by query.
struct TPage {
    std::optional<TReply> Plain;
    std::map<std::string, TReply> ByQuery;

    // A query file matches only up to a parameter border: "id=1" answers "id=1&x=2" but not
    // "id=12", where the next character is "2".
    TReply Answer(const std::string& query) const {
        const TReply* best = nullptr;
        size_t bestLength = 0;
        for (const auto& [wanted, reply] : ByQuery) {
            const bool matches =
                query == wanted ||
                (query.size() > wanted.size() && query.compare(0, wanted.size(), wanted) == 0 &&
                 query[wanted.size()] == '&');
            // The map runs in text order, so lengths must be compared; without the test for no
            // best yet, an empty wanted query could never win.
            if (matches && (!best || wanted.size() > bestLength)) {
                best = &reply;
                bestLength = wanted.size();
            }
        }
        if (best) return *best;
        if (Plain) return *Plain;
        return TReply::Text("Not Found", 404);
    }
};

TReply FileReply(const fs::path& file, const std::string& page) {
    TReply reply;
    reply.File = file.string();
    // The page name is used because the file's own may end in a query: "list.html?id=1" has the
    // extension ".html?id=1".
    const std::string extension = fs::path(page).extension().string();
    // A server page ("PAGE.asp") that is an HTML page goes out as one, as a web server sends it.
    std::ifstream in(file, std::ios::binary);
    // A shorter file leaves zero bytes here, which match no letter of the tag.
    std::string start(6, '\0');
    in.read(start.data(), static_cast<std::streamsize>(start.size()));
    for (char& c : start) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension == ".html" || extension == ".htm" || start.compare(0, 5, "<html") == 0)
        reply.Headers = {{"Content-Type", "text/html; charset=utf-8"}};
    return reply;
}

}  // namespace

int ServePageFolder(const fs::path& root, TLoopbackServer& server, std::ostream& errors,
                    const std::map<std::string, std::chrono::milliseconds>& delays) {
    std::map<std::string, TPage> pages;
    int count = 0;
    std::error_code ec;
    fs::recursive_directory_iterator it(root, fs::directory_options::none, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!name.empty() && name.front() == '.') {
            // Skipping the entry alone would still let the iterator descend into the folder.
            if (it->is_directory()) it.disable_recursion_pending();
            continue;
        }
        // is_regular_file follows links, so links are ruled out first.
        if (it->is_symlink() || !it->is_regular_file()) continue;
        const std::string relative = it->path().lexically_relative(root).generic_string();
        // Only the file's own name may carry the query; a "?" in a folder name serves nothing.
        const size_t question = relative.find('?');
        if (question != std::string::npos && relative.find('/', question) != std::string::npos)
            continue;
        const std::string page = "/" + relative.substr(0, question);
        if (question == std::string::npos)
            pages[page].Plain = FileReply(it->path(), page);
        else
            pages[page].ByQuery[relative.substr(question + 1)] = FileReply(it->path(), page);
        ++count;
    }
    if (ec) errors << root << ": " << ec.message() << "\n";
    // A late page answers after its delay, with 404 when the folder does not hold it.
    for (const auto& [path, delay] : delays) pages[path];
    // A page with neither a plain file nor query files exists only through delays and takes the
    // first branch, so the plain reply is there when it is dereferenced.
    for (auto& [path, page] : pages) {
        if (const auto late = delays.find(path); late != delays.end())
            server.Serve(path, [page = std::move(page), delay = late->second](
                                   const TRecordedRequest& request) {
                std::this_thread::sleep_for(delay);
                return page.Answer(request.Query);
            });
        else if (page.ByQuery.empty())
            server.Serve(path, *page.Plain);
        else
            server.Serve(path, [page = std::move(page)](const TRecordedRequest& request) {
                return page.Answer(request.Query);
            });
    }
    return count;
}

}  // namespace orinthe::test
