// Desktops: named workspaces, each a folder of the desktops data folder (in the user folder)
// named like the desktop. The folder holds "options.ini" (sections [Settings] and
// [DefaultBooks]), the category files other parts open through the desktop ("<category>.ini"
// with one section of that name: "WindowState", "MainForm", "Queries", ...) and their own files
// (bookmarks, highlights, notes). Exactly one desktop is current; its name is "LastDesktop" in
// the section [Desktops] of the program's ini file.
//
// Names: a desktop name is one folder name. It must not be blank, hold any of \ / : * ? " < > |
// or a control character, or begin with "." (such a folder is never listed, and ".." is the data
// folder itself). A name finds its folder without regard to case, the exact spelling first, so a
// desktop keeps one folder whatever case it is asked for in.
//
// The current desktop belongs to a TDesktopSwitch that the shell's start-up owns and registers
// (TRegistered); the functions below act on the registered one. Switching asks for the load of
// the new desktop's state through the callback the main window installs
// (SetDesktopLoadRequest); this module knows no window.
//
// Thread-safety: GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Search/QueryDefinitions.h"
#include "foundation/Books/MorvaTypes.h"
#include "foundation/Containers/Registrations.h"
#include "foundation/Settings/PropertyStreamIntf.h"

namespace orinthe {

inline constexpr const char* kDefaultDesktopName = "My Desktop";
inline constexpr const char* kDesktopsSection = "Desktops";
inline constexpr const char* kLastDesktopKey = "LastDesktop";
inline constexpr const char* kDesktopOptionsFile = "options.ini";
inline constexpr const char* kDesktopSettingsSection = "Settings";
inline constexpr const char* kDefaultBooksSection = "DefaultBooks";

// Categories other parts keep per desktop.
inline constexpr const char* kWindowStateCategory = "WindowState";
inline constexpr const char* kMainFormCategory = "MainForm";
inline constexpr const char* kBookReadingCategory = "BookReading";
inline constexpr const char* kRemindersCategory = "Reminders";

// Default-book categories the desktop itself knows.
inline constexpr const char* kBiblesCategory = "Bibles";
inline constexpr const char* kMapsCategory = "Maps & Atlases";
// The atlas every desktop has as its default map book.
inline constexpr TBookID kDefaultAtlas{0, 46};
// The Bible meant when a desktop knows none.
inline constexpr TBookID kFallbackBible{0, 1};

// The [Settings] of "options.ini", with their defaults.
struct TDesktopOptions {
    bool AutoCloseLibrary = false;
    bool ShowTOC = false;
    bool ShowTOCLit = true;
    int32_t PreferredStrongsPub = 0;
    int32_t PreferredStrongsBook = 0;
    bool AutoArrange = true;
    bool AutoLink = true;
    // 1: two arranged windows one above the other; 0: side by side.
    int32_t Orientation = 0;
    // The highlight pen last chosen; -1 for none yet.
    int32_t HighlightColor = -1;
    std::string LastUser;
    bool ParagraphMode = true;
    bool RedWords = true;
    bool XRefs = false;
    bool Strongs = false;
    // Kept and written back; nothing acts on it.
    bool Notes = false;
    bool ReuseDGWindows = true;
    TRect MessageEditorPos;
    std::string LastContext;
    std::string LastStrongs;
    bool operator==(const TDesktopOptions&) const = default;
};

struct TDefaultBook {
    std::string Category;
    TBookID Book;
};

class TDesktop : public IDesktopSettings {
  public:
    // The desktop of that name (in the spelling of its folder when one exists, without regard to
    // case) with its options loaded. An invalid name raises EInternalException.
    explicit TDesktop(const std::string& Name);

    const std::string& Name() const { return FName; }
    TDesktopOptions& Options() { return FOptions; }
    const TDesktopOptions& Options() const { return FOptions; }

    // Reads both sections (missing keys give the defaults), keeps the default books with a
    // category and a book, then makes (0, 46) the default of "Maps & Atlases".
    void LoadSettings();
    // Creates the folder when missing, then rewrites both sections. An "options.ini" that could
    // not be read is left as it is (its trouble was reported when it was opened). Raises
    // EIniFileError when "options.ini" cannot be written, or std::filesystem::filesystem_error
    // when the folder cannot be made.
    void SaveSettings();

    // While an update is open the setters below do not save; EndUpdate does not save either.
    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate() {
        if (FUpdateCount > 0) --FUpdateCount;
    }
    int32_t UpdateCount() const { return FUpdateCount; }

    // Categories compare without regard to case; (0,0) when the category has no default.
    TBookID GetDefaultBook(const std::string& Category) const;
    // Sets or adds the category's default, then saves unless an update is open. A save that
    // fails is reported (ReportPropertyStreamError) and the value kept for this run: SetLastBible
    // likewise.
    void SetDefaultBook(const std::string& Category, TBookID Book);
    size_t DefaultBookCount() const { return FDefaultBooks.size(); }
    const TDefaultBook& DefaultBookAt(size_t Index) const { return FDefaultBooks.at(Index); }

    TBookID LastBible() const { return FLastBible; }
    // Stores a different Bible and saves unless an update is open.
    void SetLastBible(TBookID Book);
    // The default "Bibles" book, else the last Bible, else (0, 1). True when the answer is the
    // fallback (0, 1): no Bible is known for this desktop.
    bool GetDefaultBible(TBookID& Book) const;

    // The section named Category of "<Category>.ini" in the folder (a file of that name in
    // another case is taken when there is no exact one). A category that is no plain file name
    // raises EInternalException.
    std::shared_ptr<IPropertyCategory> OpenCategory(const std::string& Category) override;
    // The category's "key=value" lines, in file order (to bound what a reader takes from it).
    std::vector<std::string> CategoryValues(const std::string& Category);
    // The folder followed by the name part of FileName.
    std::string GetFilePath(const std::string& FileName) const;
    // The desktop folder, ending in "/".
    std::string GetFolder() const override;
    std::string GetOptionsFileName() const;

  private:
    void SaveUnlessUpdating();
    std::shared_ptr<IPropertyStream> OpenCategoryStream(const std::string& Category);

    std::string FName;
    TDesktopOptions FOptions;
    std::vector<TDefaultBook> FDefaultBooks;
    TBookID FLastBible = kFallbackBible;
    int32_t FUpdateCount = 0;
};

// Holds a desktop's saving back for its lifetime.
class TDesktopUpdate {
  public:
    explicit TDesktopUpdate(TDesktop& Desktop) : FDesktop(Desktop) { FDesktop.BeginUpdate(); }
    ~TDesktopUpdate() { FDesktop.EndUpdate(); }
    TDesktopUpdate(const TDesktopUpdate&) = delete;
    TDesktopUpdate& operator=(const TDesktopUpdate&) = delete;

  private:
    TDesktop& FDesktop;
};

// How a switch asks the main window to load the new desktop's state.
using TDesktopLoadRequest = std::function<void()>;

// The current desktop and the switch to another one.
class TDesktopSwitch {
  public:
    TDesktop* Current() const { return FCurrent.get(); }
    // See LoadLastDesktop, SetDesktopLoadRequest and SwitchDesktop.
    void LoadLast();
    void SetLoadRequest(TDesktopLoadRequest Request) { FLoadRequest = std::move(Request); }
    void Switch(const std::string& Name);

  private:
    std::unique_ptr<TDesktop> FCurrent;
    TDesktopLoadRequest FLoadRequest;
};

// The current desktop of the registered switch; null before LoadLastDesktop, and while no switch
// is registered.
TDesktop* CurrentDesktop();
// Makes the desktop named by "LastDesktop" current ("My Desktop" when it is missing or no valid
// name) and saves it at once, so its folder and "options.ini" exist. A save that fails is
// reported (ReportPropertyStreamError) and the desktop stays current. Without a registered
// switch it raises EInternalException.
void LoadLastDesktop();
void SetDesktopLoadRequest(TDesktopLoadRequest Request);
// Makes the named desktop current, stores its name as "LastDesktop" and asks for one load. An
// invalid name raises EInternalException and the current desktop stays; so does a missing
// switch.
void SwitchDesktop(const std::string& Name);

// The desktops folder, ending in "/".
std::string GetDesktopsFolder();
// Appends the desktop names (sub-folders not beginning with "."), sorted without regard to case.
void ListDesktops(std::vector<std::string>& List);
// The name of the entry of Folder (ending in "/") equal to Name, exactly or else without regard
// to case, that is a folder (WantFolder) or a file; empty when there is none.
std::string FindFolderEntry(const std::string& Folder, const std::string& Name, bool WantFolder);
// The folder name of the desktop: an existing folder equal to Name (exactly first, then without
// regard to case), else Name itself.
std::string FindDesktopFolderName(const std::string& Name);
std::string GetDesktopOptionsFileName(const std::string& Name);
// Copies every file (not the sub-folders) of one desktop folder into the other, creating it and
// replacing files of the same name. Raises platform::EFileError; invalid names raise
// EInternalException.
void CopyDesktop(const std::string& FromName, const std::string& ToName);

// Desktop names ----------------------------------------------------------------------------------

// The characters a desktop name must not hold.
inline constexpr std::string_view kForbiddenDesktopNameChars = "\\/:*?\"<>|";
// True for a name that can be a desktop folder (see the top of this file).
bool IsValidDesktopName(std::string_view Name);
// The name dialog's check: trims blanks from both ends of Name (in place), then gives the message
// that refuses it, or an empty text. ExistingNames, when given, are compared without regard to
// case.
std::string ValidateDesktopName(std::string& Name, const std::vector<std::string>* ExistingNames);
// Whether the manage dialog may delete the desktop: a name that is neither "My Desktop" nor the
// current desktop, without regard to case.
bool CanDeleteDesktop(const std::string& Name, const std::string& CurrentName);
// Deletes the desktop folder with everything in it; true when it is gone afterwards. An invalid
// name deletes nothing and gives false.
bool DeleteDesktop(const std::string& Name);

}  // namespace orinthe
