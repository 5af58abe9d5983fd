// Web addresses on the maker's first server (server 0 of ServerInfo), and opening web pages in
// the user's browser. A server entry without a scheme gets "http://"; one with a scheme
// ("https://host") keeps it. Only http and https addresses are handed to the browser.
//
// The browser itself is reached through an IURLOpener that the shell installs; without one
// nothing is opened. Address builders are safe from any thread; OpenURL and OpenProductPage run
// on the GUI thread.
#pragma once

#include <string>

namespace orinthe {

// "http://" + server 0 + "/or3/" + Page + ".asp" + Query (Query as given: empty or "?...").
std::string ProductPageURL(const std::string& page, const std::string& query = "");
// "http://" + server 0 + "/or3/" + Path + Query. ProductFileURL is for the update files; both
// give the same text.
std::string ProductURL(const std::string& path, const std::string& query = "");
std::string ProductFileURL(const std::string& path, const std::string& query = "");
// "http://" + server 0 + "/" + Path + Query.
std::string ServerURL(const std::string& path, const std::string& query = "");

// The program parameter appended to product pages the user opens ("prog=or" from the first
// start-up stage on; empty before).
inline constexpr const char* ProgramParameterText = "prog=or";
void SetProgramParameter(const std::string& parameter);
std::string ProgramParameter();

// What the shell does for OpenURL: the busy cursor, the browser, and the error box.
class IURLOpener {
  public:
    virtual ~IURLOpener() = default;
    virtual void BeginBusy() {}
    virtual void EndBusy() {}
    // Opens the address in the user's browser; on failure false with the system's error text.
    virtual bool OpenInBrowser(const std::string& url, std::string& errorText) = 0;
    // Shows an error text in the standard error box.
    virtual void ShowError(const std::string& errorText) = 0;
};
// Installs the opener (nullptr removes it). The caller keeps ownership.
void SetURLOpener(IURLOpener* opener);

// True when the address has a scheme followed by "//" and a host name.
bool IsWebLink(const std::string& url);
// Opens an http or https address with a host in the user's browser. False without opening
// anything for any other text (a local file name, another scheme); false after showing the
// error when the browser could not be started.
bool OpenURL(const std::string& url);
// Appends the program parameter to Query (after "&" when Query is not empty, else after "?")
// and opens ProductPageURL (Page, that query).
bool OpenProductPage(const std::string& page, const std::string& query = "");

}  // namespace orinthe
