// orinthe_pageserver: serves a folder on 127.0.0.1 over the tests' loopback server, for trying the
// program's downloads by hand or from a script under Xvfb.
//
//   orinthe_pageserver FOLDER [--port-file FILE]
//
// Every file below FOLDER (links and hidden entries left out) is served at its relative path;
// the files are listed once, at the start. The server's address ("http://127.0.0.1:PORT") goes to
// standard output and, with --port-file, its port to FILE. It runs until SIGINT or SIGTERM.
#include <signal.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <system_error>

#include "support/LoopbackServer.h"

namespace {

namespace fs = std::filesystem;

int ServeFolder(const fs::path& root, orinthe::test::TLoopbackServer& server) {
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
        orinthe::test::TReply reply;
        reply.File = it->path().string();
        if (it->path().extension() == ".html" || it->path().extension() == ".htm")
            reply.Headers = {{"Content-Type", "text/html; charset=utf-8"}};
        server.Serve("/" + it->path().lexically_relative(root).generic_string(), reply);
        ++count;
    }
    if (ec) std::cerr << "orinthe_pageserver: " << root << ": " << ec.message() << "\n";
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
