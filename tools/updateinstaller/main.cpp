// orinthe-updateinstaller <updateinstaller.ini>: puts the verified files of a program update in
// place once the program has ended, then starts it again.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "maintenance/Updates/Core/UpdateInstalls.h"
#include "maintenance/Updates/Core/UpdrellGlobals.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: orinthe-updateinstaller <updateinstaller.ini>\n");
        return 64;
    }
    const std::string ini = argv[1];
    // The log lies beside the instructions, in the user folder of the program that wrote them.
    orinthe::SetUpdrellLogFileName(
        (std::filesystem::path(ini).parent_path() / orinthe::kUpdrellLogName).string());
    return orinthe::RunUpdateInstaller(ini, std::chrono::seconds(60));
}
