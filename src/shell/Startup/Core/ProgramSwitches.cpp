/*
 * Answers the command line's information requests and builds the texts for them from the version
 * constants and one table of switches. FindInfoRequest only picks the request; printing and ending
 * the program are left to the caller. VersionLine and UsageText both take the number from
 * ProgramVersionNumber, and UsageText walks the table of ProgramSwitches, so a new switch needs
 * only a new row there.
 */
#include "shell/Startup/Core/ProgramSwitches.h"

#include <cstdio>

#include "foundation/Program/ProgramVersion.h"

namespace orinthe {

// The first match in the list decides: "--help --version" gives irHelp. The comparison is exact,
// so "--Version" is no request, and other parameters are passed over.
TInfoRequest FindInfoRequest(const std::vector<std::string>& Params) {
    for (const std::string& p : Params) {
        if (p == "--version") return TInfoRequest::irVersion;
        if (p == "--help" || p == "-h") return TInfoRequest::irHelp;
    }
    return TInfoRequest::irNone;
}

std::string ProgramVersionNumber() {
    // Four 32-bit numbers take at most 11 characters each, 47 with the three dots, so the text and
    // its end mark fit.
    char text[64];
    std::snprintf(text, sizeof text, "%d.%d.%d.%d", ProgramVersionMajor, ProgramVersionMinor,
                  ProgramVersionRelease, ProgramVersionBuild);
    return text;
}

std::string VersionLine() {
    return "orinthe " + ProgramVersionNumber();
}

const std::vector<TSwitchHelp>& ProgramSwitches() {
    // Built at the first call and kept until the program ends, so callers may hold the reference.
    static const std::vector<TSwitchHelp> switches = {
        {"-r=<folder>",
         "the toolbar resource folder, below the program folder (default resources)"},
        {"-brand=<id>", "start with the brand of this number"},
        {"-restart+", "started again after a program update"},
        {"-ns", "show no start screen"},
        {"-nsc", "do not test the connection to the server"},
        {"-generic", "the caption shows only the desktop's name; the stock program icon"},
        {"-nodups", "do not ask about duplicate books in the library"},
        {"-<service>=<name>", "another name for a web service (GroupManager, UserManager3, ...)"},
        {"-dev+", "developer aids: the page source in a page's menu, range warnings"},
        {"-iemenu+", "the browser's own page menu with Ctrl"},
        {"-authoring", "Ctrl+click copies the contents link under the pointer"},
        {"-hd", "Ctrl+F7 and Ctrl+F8 step through the highlights of a page"},
        {"-savecache", "write every page shown to a file"},
        {"-searchlog", "log every search"},
        {"-scanperf", "log the time of each downloaded file's scan"},
        {"-dgmaint", "open the discussion groups during server maintenance"},
        {"-eurekalog", "the About command raises a test error (crash report)"},
        {"--version", "print the version and end"},
        {"--help, -h", "print this text and end"},
    };
    return switches;
}

std::string UsageText() {
    std::string text = "Usage: orinthe [switch...]\n\nOrinthe " + ProgramVersionNumber() +
                       ", a Bible study program. Switches (names in any case):\n";
    for (const TSwitchHelp& s : ProgramSwitches()) {
        std::string form = s.Form;
        // Short forms are padded to 20 characters so that the meanings line up; a longer form
        // would stay whole, with the one space after it.
        if (form.size() < 20) form.resize(20, ' ');
        text += "  " + form + " " + s.Meaning + "\n";
    }
    text +=
        "\nEnvironment: ORINTHE_REGISTRY (the registry file of the library folders),\n"
        "ORINTHE_USER_HOME (the user folder), ORINTHE_HOME (the program folder).\n"
        "Without a library in the registry file the library that ships with the program serves.\n";
    return text;
}

}  // namespace orinthe
