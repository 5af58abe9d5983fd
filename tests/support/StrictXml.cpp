/*
 * Runs the checks from the plain text tests to the outside tool; the first that fails gives the
 * result, with its reason.
 */
#include "support/StrictXml.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace orinthe::test {

::testing::AssertionResult IsStrictXml(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    if (!in) return ::testing::AssertionFailure() << fileName << " cannot be read";
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const std::string text = bytes.str();
    // Nothing may come before the declaration, not even a blank or a byte order mark.
    if (!text.starts_with("<?xml "))
        return ::testing::AssertionFailure() << fileName << " does not open with a declaration";
    if (text.find("<?xml", 1) != std::string::npos)
        return ::testing::AssertionFailure() << fileName << " holds a second declaration:\n"
                                             << text;
    // Only the first xmllint found is asked; with none in these folders, the text checks decide
    // alone.
    for (const char* folder : {"/usr/bin/", "/bin/", "/usr/local/bin/"}) {
        const std::string tool = std::string(folder) + "xmllint";
        if (!std::filesystem::exists(tool)) continue;
        // The name must hold no single quote, which would end the quoting.
        const std::string command = tool + " --noout '" + fileName + "' 2>/dev/null";
        if (std::system(command.c_str()) != 0)
            return ::testing::AssertionFailure() << "xmllint refuses " << fileName << ":\n" << text;
        break;
    }
    return ::testing::AssertionSuccess();
}

}  // namespace orinthe::test
