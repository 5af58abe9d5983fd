// F1 in every window: each top-level window and dialog class of the program (every class over
// QDialog, the base wizard, QMainWindow, or a QWidget made as a window or tool window) sets its
// help context in its constructor to a page of the help other than the contents, unless the
// short list below says why not. The classes are found in the sources, so that a new window
// cannot be left out.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "shell/Dialogs/Core/HelpPages.h"
#include "shell/MainWindow/Core/MainCommands.h"

namespace orinthe {
namespace {

const std::filesystem::path kSources = std::filesystem::path(ORINTHE_SOURCE_DATA_DIR) / "../src";
const std::string kHelpFolder = std::string(ORINTHE_SOURCE_DATA_DIR) + "Help/";

// Windows whose F1 names no page of their own.
const std::map<std::string, std::string> kWithoutPage = {
    {"TMainForm", "F1 gives the page of the active frame window (the contents with none)"},
    {"THelpWindow", "the help itself: F1 there does nothing"},
    {"TBaseWizard", "the base of the wizards; each sets its own"},
    {"TStartupScreen", "the start screen: F1 gives the contents"},
    {"TVideoHelpDlg", "the video tutorials, help of their own"},
    {"TMiniBrowser", "the maker's news page"},
    {"TReminderDlg", "a message: F1 gives the page of the window that shows it"},
    {"THTMLMessageDlg", "a message: F1 gives the page of the window that shows it"},
};

struct TSourceFile {
    std::string Path;
    std::string Text;
};

std::vector<TSourceFile> Sources() {
    std::vector<TSourceFile> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(kSources)) {
        const std::string ext = entry.path().extension().string();
        if (ext != ".h" && ext != ".cpp") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        files.push_back({entry.path().lexically_relative(kSources).string(), text.str()});
    }
    return files;
}

// The window classes: name and the file that declares it.
std::map<std::string, std::string> WindowClasses(const std::vector<TSourceFile>& files) {
    static const std::regex declared(R"(\nclass (T\w+)(?: final)? :([^{;]*)\{)");
    static const std::regex windowBase(R"(public (QDialog|TBaseWizard|QMainWindow)\b)");
    static const std::regex widgetBase(R"(public QWidget\b)");
    // Widgets made as windows of their own: a constructor that hands QWidget a window's flags.
    static const std::regex asWindow(
        R"((T\w+)\([^)]*\)\s*:\s*QWidget\(\w+, Qt::(Window|Tool|Dialog)\b)");
    std::set<std::string> madeAsWindows;
    for (const TSourceFile& file : files)
        for (auto it = std::sregex_iterator(file.Text.begin(), file.Text.end(), asWindow);
             it != std::sregex_iterator(); ++it)
            madeAsWindows.insert((*it)[1]);
    std::map<std::string, std::string> classes;
    for (const TSourceFile& file : files)
        for (auto it = std::sregex_iterator(file.Text.begin(), file.Text.end(), declared);
             it != std::sregex_iterator(); ++it) {
            const std::string name = (*it)[1];
            const std::string bases = (*it)[2];
            if (std::regex_search(bases, windowBase) ||
                (std::regex_search(bases, widgetBase) && madeAsWindows.count(name)))
                classes[name] = file.Path;
        }
    return classes;
}

// The help context constants of the sources, by name.
std::map<std::string, int> ContextConstants(const std::vector<TSourceFile>& files) {
    static const std::regex constant(R"(constexpr int32_t (k\w*HelpContext) = (\d+);)");
    std::map<std::string, int> values;
    for (const TSourceFile& file : files)
        for (auto it = std::sregex_iterator(file.Text.begin(), file.Text.end(), constant);
             it != std::sregex_iterator(); ++it)
            values[(*it)[1]] = std::stoi((*it)[2]);
    return values;
}

// The contexts the class's constructors set (out of line, or inline in the class).
std::set<std::string> ContextsSet(const std::string& name, const std::vector<TSourceFile>& files) {
    static const std::regex set(R"(setProperty\(kHelpContextProperty, (\w+)\))");
    std::set<std::string> found;
    const auto scan = [&](const std::string& body) {
        for (auto it = std::sregex_iterator(body.begin(), body.end(), set);
             it != std::sregex_iterator(); ++it)
            found.insert((*it)[1]);
    };
    for (const TSourceFile& file : files) {
        const std::string& t = file.Text;
        for (size_t at = t.find("\n" + name + "::" + name + "("); at != std::string::npos;
             at = t.find("\n" + name + "::" + name + "(", at + 1))
            scan(t.substr(at, t.find("\n}\n", at) - at));
        const std::string inlineCtor = "\n    " + name + "(";
        const std::string explicitCtor = "\n    explicit " + name + "(";
        for (const std::string& head : {inlineCtor, explicitCtor})
            for (size_t at = t.find(head); at != std::string::npos; at = t.find(head, at + 1)) {
                const size_t end = t.find("\n    }\n", at);
                const size_t declarationEnd = t.find(";\n", at);
                if (end != std::string::npos &&
                    (declarationEnd == std::string::npos || t.find('{', at) < declarationEnd))
                    scan(t.substr(at, end - at));
            }
    }
    return found;
}

TEST(HelpContexts, EveryWindowAndDialogClassNamesAPageOfItsOwnForF1) {
    const std::vector<TSourceFile> files = Sources();
    const std::map<std::string, std::string> classes = WindowClasses(files);
    const std::map<std::string, int> constants = ContextConstants(files);
    // The walk finds the windows it is meant to.
    for (const char* known : {"TMainForm", "TBRPWizard", "TBackupWizard", "TAddBookmarkDlg",
                              "TBookInfoDlg", "TMessageEditor", "TRestoringDataWindow"})
        EXPECT_TRUE(classes.count(known)) << known << " not found";
    for (const auto& [name, file] : classes) {
        if (kWithoutPage.count(name)) continue;
        const std::set<std::string> contexts = ContextsSet(name, files);
        if (contexts.empty()) {
            ADD_FAILURE() << name << " (" << file << ") sets no help context";
            continue;
        }
        for (const std::string& context : contexts) {
            const auto value = constants.find(context);
            if (value == constants.end()) {
                ADD_FAILURE() << name << ": " << context << " is no help context constant";
                continue;
            }
            EXPECT_GT(value->second, 0) << name;
            const std::string page = kHelpFolder + HelpPageName(value->second);
            EXPECT_TRUE(std::filesystem::is_regular_file(page)) << name << ": no " << page;
        }
    }
    for (const auto& [name, why] : kWithoutPage)
        EXPECT_TRUE(classes.count(name))
            << name << " is listed but no longer a window (" << why << ")";
}

TEST(HelpContexts, EveryContextOfTheSourcesHasItsPageInTheContents) {
    std::set<int> listed;
    for (const THelpPage& page : HelpPages()) listed.insert(page.Context);
    for (const auto& [name, value] : ContextConstants(Sources()))
        EXPECT_TRUE(listed.count(value)) << name << " = " << value;
}

}  // namespace
}  // namespace orinthe
