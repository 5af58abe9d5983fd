/*
 * Builds the support information lines from gathered facts, and runs the connection test into a
 * diagnostics report. RunConnectionTest opens the report's section and hands a shared run to
 * CheckNext, which starts one check at a time and is called again from each answer. When the
 * addresses are used up it closes the section and passes the end message on.
 */
#include "shell/Dialogs/Core/SupportInfos.h"

#include <algorithm>

namespace orinthe {

namespace {

std::string OrNotFound(const std::optional<int32_t>& value) {
    return value ? std::to_string(*value) : std::string("(not found)");
}

// The state of one test. The pending callback holds it by shared pointer, so the run and its
// report live until the last answer; Checker is not owned.
struct TConnectionRun {
    std::shared_ptr<TDiagnosticReport> Report;
    std::vector<std::string> Urls;
    size_t Next = 0;
    IConnectionChecker* Checker = nullptr;
    std::function<std::string()> Now;
    std::function<void(const std::string&)> Done;
};

void CheckNext(const std::shared_ptr<TConnectionRun>& run) {
    if (run->Next >= run->Urls.size()) {
        const std::string message = run->Report->End(run->Now());
        if (run->Done) run->Done(message);
        return;
    }
    // Next moves on before Check is called, because a checker may answer at once and so enter
    // CheckNext again from inside this call. The url is copied for the callback, which may run
    // much later.
    const std::string url = run->Urls[run->Next++];
    run->Checker->Check(url, [run, url](bool reached) {
        run->Report->Add("Attempting to connect to " + url + ": " + (reached ? "Pass" : "Fail"));
        CheckNext(run);
    });
}

}  // namespace

std::vector<std::string> SupportInfoLines(const TSupportFacts& f) {
    std::vector<std::string> lines = {
        f.ProgramFile + " " + f.Version,
        "Install ID = " + f.InstallID,
        "Exe path = " + f.ExePath,
        "Lib path = " + f.LibPath,
        "Shared path = " + f.SharedPath,
        "Catalog path = " + f.CatalogPath,
        "MyDocs path = " + f.MyDocsPath,
        "MyDlds path = " + f.MyDldsPath,
        "Expected catalog format = " + OrNotFound(f.ExpectedCatalogFormat),
        "Catalog format = " + OrNotFound(f.CatalogFormat),
        "Catalog revision = " + OrNotFound(f.CatalogRevision),
        "Interface: " + f.Interface,
        "------ System Information ------",
        "OS version = " + f.OSName,
        "OS extra = " + f.OSExtra,
    };
    // Whole megabytes, rounded down: 1572864 bytes print as 1 MB.
    if (f.FreeBytes)
        lines.push_back("Free space on " + f.FreeSpaceFolder + " = " +
                        std::to_string(*f.FreeBytes / 1048576) + " MB");
    return lines;
}

TDiagnosticReport::TDiagnosticReport(const std::string& version, const std::string& osName)
    : FLines{"Orinthe " + version, osName, ""} {}

std::string TDiagnosticReport::Text() const {
    std::string text;
    // Line breaks go between lines only, so the text does not end with an extra one.
    for (size_t i = 0; i < FLines.size(); ++i) {
        if (i) text += "\n";
        text += FLines[i];
    }
    return text;
}

void TDiagnosticReport::Add(const std::string& line, int32_t level) {
    // A negative level counts as 0, since the cast to an unsigned size would otherwise ask for a
    // huge string; level 2 indents by four spaces.
    FLines.push_back(std::string(static_cast<size_t>(std::max(level, 0)) * 2, ' ') + line);
}

void TDiagnosticReport::Begin(const std::string& name, const std::string& when) {
    // A non-empty FTest is what makes Running true, so the name must not be empty.
    FTest = name;
    Add("**** Begin: " + name + " - " + when + " ****");
    // Stays set after End, so a finished report can still be copied.
    FCopyEnabled = true;
}

std::string TDiagnosticReport::End(const std::string& when) {
    Add("**** End: " + FTest + " - " + when + " ****");
    Add("");
    // Made before FTest is cleared, as it needs the name.
    const std::string message = FTest + " complete.";
    FTest.clear();
    return message;
}

std::string ConnectionTypeName(uint8_t type) {
    switch (type) {
        case 0:
            return "Permanent";
        case 1:
            return "Dial-up";
        case 2:
            return "AOL";
        case 3:
            return "None";
        default:
            return "None";
    }
}

void RunConnectionTest(const std::shared_ptr<TDiagnosticReport>& report, uint8_t connectionType,
                       std::vector<std::string> urls, IConnectionChecker& checker,
                       std::function<std::string()> now,
                       std::function<void(const std::string& message)> done) {
    // Must come before now is moved into the run below.
    report->Begin(kConnectionTestName, now());
    report->Add("Connection Type: " + ConnectionTypeName(connectionType));
    auto run = std::make_shared<TConnectionRun>();
    run->Report = report;
    run->Urls = std::move(urls);
    run->Checker = &checker;
    run->Now = std::move(now);
    run->Done = std::move(done);
    // With no addresses the test ends here at once, and done is called before this function
    // returns.
    CheckNext(run);
}

}  // namespace orinthe
