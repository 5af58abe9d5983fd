// orinthe_pageserver: serves a folder on 127.0.0.1 over the tests' loopback server, for trying the
// program's downloads by hand or from a script under Xvfb.
//
//   orinthe_pageserver FOLDER [--port-file FILE] [--publisher] [--log FILE] [--slow PAGE MS]...
//
// The folder is served as tests/support/PageFolders.h says: each file at its relative path, and
// a file named "PAGE?QUERY" for that query of PAGE. The server's address
// ("http://127.0.0.1:PORT") goes to standard output and, with --port-file, its port to FILE. It
// runs until SIGINT or SIGTERM. With --publisher it also answers the publishing service
// ("/scripts/OR3Publisher.dll/SOAP/") as the tests' publisher stub does: every document is
// accepted, checked against its checksum and made public. With --log every request is appended
// to FILE as it arrives, one line each, flushed at once: the method, the path with its query as
// sent and, for a POST, its body (a backslash, CR and LF written as \\, \r and \n). With
// --slow the page at the path PAGE ("/or3/catalogs/catalogversion2.asp") answers only after MS
// milliseconds, with 404 when the folder has no file for it.
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>

#include "support/PageFolders.h"
#include "support/PublisherStub.h"

namespace fs = std::filesystem;

namespace {

// The request as one line of the log.
std::string LogLine(const orinthe::test::TRecordedRequest& r) {
    std::string line = r.Method + " " + r.Path + (r.Query.empty() ? "" : "?" + r.Query);
    if (r.Method == "POST") {
        line += " ";
        for (const char c : r.Body) {
            if (c == '\\')
                line += "\\\\";
            else if (c == '\r')
                line += "\\r";
            else if (c == '\n')
                line += "\\n";
            else
                line += c;
        }
    }
    return line + "\n";
}

}  // namespace

int main(int argc, char** argv) {
    std::string portFile;
    std::string logFile;
    bool publisher = false;
    std::map<std::string, std::chrono::milliseconds> delays;
    bool usage = argc < 2;
    for (int i = 2; i < argc && !usage; ++i) {
        const std::string arg = argv[i];
        if (arg == "--port-file" && i + 1 < argc)
            portFile = argv[++i];
        else if (arg == "--log" && i + 1 < argc)
            logFile = argv[++i];
        else if (arg == "--publisher")
            publisher = true;
        else if (arg == "--slow" && i + 2 < argc) {
            const std::string page = argv[++i];
            const std::string ms = argv[++i];
            if (page.empty() || page.front() != '/' || ms.empty() ||
                ms.find_first_not_of("0123456789") != std::string::npos || ms.size() > 7)
                usage = true;
            else
                delays[page] = std::chrono::milliseconds(std::stol(ms));
        } else
            usage = true;
    }
    if (usage) {
        std::cerr << "usage: orinthe_pageserver FOLDER [--port-file FILE] [--publisher] "
                     "[--log FILE] [--slow PAGE MS]...\n";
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

    std::FILE* log = nullptr;
    if (!logFile.empty()) {
        log = std::fopen(logFile.c_str(), "a");
        if (!log) {
            std::cerr << "orinthe_pageserver: " << logFile << " cannot be written\n";
            return 1;
        }
    }

    orinthe::test::TLoopbackServer server;
    if (log)
        server.OnRequest([log](const orinthe::test::TRecordedRequest& r) {
            const std::string line = LogLine(r);
            std::fwrite(line.data(), 1, line.size(), log);
            std::fflush(log);
        });
    const int count = orinthe::test::ServePageFolder(root, server, std::cerr, delays);
    orinthe::test::TPublisherStub stub;
    if (publisher)
        server.Serve(orinthe::test::kServicePath,
                     [&stub](const orinthe::test::TRecordedRequest& r) { return stub.Handle(r); });
    if (!portFile.empty()) {
        std::ofstream(portFile + ".new") << server.Port() << "\n";
        fs::rename(portFile + ".new", portFile);
    }
    std::printf("%s (%d files)\n", server.URL("").c_str(), count);
    std::fflush(stdout);
    int signal = 0;
    sigwait(&stop, &signal);
    return 0;
}
