// A folder of pages served by the loopback server, for orinthe_pageserver and the tests of its
// fixtures. Every file below the folder (links and hidden entries left out) is served at its
// relative path; the files are listed once, and only listed files are ever read. A file named
// "PAGE?QUERY" answers requests of PAGE whose query is QUERY or starts with QUERY followed by
// "&" (the longest such QUERY wins); the plain "PAGE" answers any other query, and a page
// without a plain file answers those with 404. Queries are compared as sent, still encoded.
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>

#include "support/LoopbackServer.h"

namespace orinthe::test {

// Serves the folder's files; the number of files served. A folder that cannot be read whole is
// reported to errors and served as far as it was read. A page named in delays ("/dir/page.asp")
// answers only after its delay, with 404 when the folder has no file for it.
int ServePageFolder(const std::filesystem::path& root, TLoopbackServer& server,
                    std::ostream& errors,
                    const std::map<std::string, std::chrono::milliseconds>& delays = {});

}  // namespace orinthe::test
