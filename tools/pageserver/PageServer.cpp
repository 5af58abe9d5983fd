// orinthe_pageserver: serves a folder on 127.0.0.1 over the tests' loopback server, for trying the
// program's downloads by hand or from a script under Xvfb.
//
//   orinthe_pageserver FOLDER [--port-file FILE]
//
// Every file below FOLDER (links and hidden entries left out) is served at its relative path;
// the files are listed once, at the start, and only listed files are ever read. A file named
// "PAGE?QUERY" answers requests of PAGE whose query is QUERY or starts with QUERY followed by
// "&" (the longest such QUERY wins); the plain "PAGE" answers any other query. Queries are
// compared as sent, still encoded. The server's address ("http://127.0.0.1:PORT") goes to
// standard output and, with --port-file, its port to FILE. It runs until SIGINT or SIGTERM.
#include <signal.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <system_error>

#include "support/LoopbackServer.h"

namespace {

namespace fs = std::filesystem;
using orinthe::test::TRecordedRequest;
using orinthe::test::TReply;

// The replies of one page: the plain one, and those by query.
struct TPage {
    std::optional<TReply> Plain;
    std::map<std::string, TReply> ByQuery;

    TReply Answer(const std::string& query) const {
        const TReply* best = nullptr;
        size_t bestLength = 0;
        for (const auto& [wanted, reply] : ByQuery) {
            const bool matches =
                query == wanted ||
                (query.size() > wanted.size() && query.compare(0, wanted.size(), wanted) == 0 &&
                 query[wanted.size()] == '&');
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
    const std::string extension = fs::path(page).extension().string();
    if (extension == ".html" || extension == ".htm")
        reply.Headers = {{"Content-Type", "text/html; charset=utf-8"}};
    return reply;
}

int ServeFolder(const fs::path& root, orinthe::test::TLoopbackServer& server) {
    std::map<std::string, TPage> pages;
    int count = 0;
    std::error_code ec;
    fs::recursive_directory_iterator it(root, fs::directory_options::none, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!name.empty() && name.front() == '.') {
            if (it->is_directory()) it.disable_recursion_pending();
            continue;
        }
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
    if (ec) std::cerr << "orinthe_pageserver: " << root << ": " << ec.message() << "\n";
    for (auto& [path, page] : pages) {
        if (page.ByQuery.empty())
            server.Serve(path, *page.Plain);
        else
            server.Serve(path, [page = std::move(page)](const TRecordedRequest& request) {
                return page.Answer(request.Query);
            });
    }
    return count;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && !(argc == 4 && std::string(argv[2]) == "--port-file")) {
        std::cerr << "usage: orinthe_pageserver FOLDER [--port-file FILE]\n";
        return 2;
    }
    const fs::path root = argv[1];
    if (!fs::is_directory(root)) {
        std::cerr << "orinthe_pageserver: " << root << " is no folder\n";
        return 1;
    }
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);

    orinthe::test::TLoopbackServer server;
    const int count = ServeFolder(root, server);
    if (argc == 4) {
        const std::string portFile = argv[3];
        std::ofstream(portFile + ".new") << server.Port() << "\n";
        fs::rename(portFile + ".new", portFile);
    }
    std::printf("%s (%d files)\n", server.URL("").c_str(), count);
    std::fflush(stdout);
    int signal = 0;
    sigwait(&stop, &signal);
    return 0;
}
