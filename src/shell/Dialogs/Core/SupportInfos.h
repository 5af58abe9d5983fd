// The texts support staff ask for, without a window: the lines of "Support Information" over a
// struct of facts the caller gathers, and the diagnostics report with its Internet connection
// test over an injected connection checker. The dialogs are shell/Dialogs/AppDialogs.
//
// The connection test never blocks: each check answers through its callback (the checker times
// out by itself), and the next check starts from there.
//
// Thread-safety: GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orinthe {

struct TSupportFacts {
    std::string ProgramFile;  // the file name without folder
    std::string Version;
    std::string InstallID;
    std::string ExePath, LibPath, SharedPath, CatalogPath, MyDocsPath, MyDldsPath;
    // Unknown values print "(not found)": a missing catalogue does not hide the rest.
    std::optional<int32_t> ExpectedCatalogFormat, CatalogFormat, CatalogRevision;
    std::string Interface;  // the resource folder's name
    std::string OSName;     // GetOSName
    std::string OSExtra;    // the distribution
    std::string FreeSpaceFolder;
    std::optional<uint64_t> FreeBytes;  // left out when unknown
};

std::vector<std::string> SupportInfoLines(const TSupportFacts& facts);

// The product catalogue's numbers for the support information, from the layer that reads the
// catalogue; an unknown one is none.
struct TCatalogVersions {
    std::optional<int32_t> Expected, Format, Revision;
};
using TCatalogVersionsSource = std::function<TCatalogVersions()>;

inline constexpr const char* kTextCopiedMessage = "Text has been copied to the clipboard.";
inline constexpr const char* kDiagnosticsCopiedMessage =
    "Diagnostic results have been copied to the clipboard.";
inline constexpr const char* kConnectionTestName = "Internet Connection Test";

// Answers whether a connection to the address can be made; Done is called exactly once, later or
// at once.
class IConnectionChecker {
  public:
    virtual ~IConnectionChecker() = default;
    virtual void Check(const std::string& url, std::function<void(bool reached)> done) = 0;
};

class TDiagnosticReport {
  public:
    // "Orinthe <version>", the system's name, an empty line.
    TDiagnosticReport(const std::string& version, const std::string& osName);

    const std::vector<std::string>& Lines() const { return FLines; }
    std::string Text() const;
    // Two spaces per level.
    void Add(const std::string& line, int32_t level = 0);
    void Begin(const std::string& name, const std::string& when);
    // The message the dialog shows: the name and " complete.".
    std::string End(const std::string& when);
    bool CopyEnabled() const { return FCopyEnabled; }
    bool Running() const { return !FTest.empty(); }

  private:
    std::vector<std::string> FLines;
    std::string FTest;
    bool FCopyEnabled = false;
};

// "Permanent", "Dial-up", "AOL", "None" for 0 to 3.
std::string ConnectionTypeName(uint8_t type);

// Runs the connection test into the report: the connection type, then each address in turn
// ("Attempting to connect to <address>: Pass" or "Fail"), then the end. There is no dial-up here:
// every connection type goes on as connected. Now gives the date and time texts; Done gets the
// end's message. The checker must outlive the test.
void RunConnectionTest(const std::shared_ptr<TDiagnosticReport>& report, uint8_t connectionType,
                       std::vector<std::string> urls, IConnectionChecker& checker,
                       std::function<std::string()> now,
                       std::function<void(const std::string& message)> done);

}  // namespace orinthe
