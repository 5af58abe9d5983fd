// orinthe_pageserver: serves a folder on 127.0.0.1 over the tests' loopback server, for trying the
// program's downloads by hand or from a script under Xvfb.
//
//   orinthe_pageserver FOLDER [--port-file FILE] [--publisher]
//
// The folder is served as tests/support/PageFolders.h says: each file at its relative path, and
// a file named "PAGE?QUERY" for that query of PAGE. The server's address
// ("http://127.0.0.1:PORT") goes to standard output and, with --port-file, its port to FILE. It
// runs until SIGINT or SIGTERM. With --publisher it also answers the publishing service
// ("/scripts/OR3Publisher.dll/SOAP/") as the tests' publisher stub does: every document is
// accepted, checked against its checksum and made public.
#include <signal.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "support/PageFolders.h"
#include "support/PublisherStub.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    std::string portFile;
    bool publisher = false;
    bool usage = argc < 2;
    for (int i = 2; i < argc && !usage; ++i) {
        const std::string arg = argv[i];
        if (arg == "--port-file" && i + 1 < argc)
            portFile = argv[++i];
        else if (arg == "--publisher")
            publisher = true;
        else
            usage = true;
    }
    if (usage) {
        std::cerr << "usage: orinthe_pageserver FOLDER [--port-file FILE] [--publisher]\n";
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
    const int count = orinthe::test::ServePageFolder(root, server, std::cerr);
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
