/*
 * Keeps the settings of a desktop in its folder and moves the program from one desktop to another.
 * A TDesktop finds its folder, loads its options and default books from the options file, and
 * writes the whole file again when a setter changes something, unless an update is open. The
 * switch owns the current desktop: it builds the new one, drops the old one, stores the name for
 * the next start and then asks for the load. The free functions work on the registered switch or
 * directly on the desktops folder, and the name checks guard the places where a name becomes a
 * path.
 */
#include "shell/Desktops/Core/Desktops.h"

#include <algorithm>
#include <filesystem>
#include <variant>

#include "foundation/Containers/GlobalTypes.h"
#include "foundation/GlobalUtils.h"
#include "foundation/Settings/DataPaths.h"
#include "foundation/Text/Unicode.h"
#include "platform/Files.h"

namespace orinthe {
namespace {

// For calls that make no sense without a switch; CurrentDesktop looks it up itself, because there
// a missing switch means null and not an exception.
TDesktopSwitch& RegisteredSwitch() {
    TDesktopSwitch* desktops = TRegistered<TDesktopSwitch>::Current();
    if (!desktops) throw EInternalException("Desktops: no desktop switch");
    return *desktops;
}

// The [Settings] keys in the order they are written, with the option each holds.
using TOptionField = std::variant<bool TDesktopOptions::*, int32_t TDesktopOptions::*,
                                  std::string TDesktopOptions::*, TRect TDesktopOptions::*>;
// The member pointer's type picks the read and write call, so a new option of one of these four
// types needs just a row in the table below.
struct TOptionKey {
    const char* Key;
    TOptionField Field;
};
// Loading and saving both walk this table. An option without a row is neither read nor kept, and a
// value stored under a renamed key is lost at the next save, which clears the section.
const TOptionKey kOptionKeys[] = {
    {"AutoCloseLibrary", &TDesktopOptions::AutoCloseLibrary},
    {"ShowTOC", &TDesktopOptions::ShowTOC},
    {"ShowTOCLit", &TDesktopOptions::ShowTOCLit},
    {"PreferredStrongsPub", &TDesktopOptions::PreferredStrongsPub},
    {"PreferredStrongsBook", &TDesktopOptions::PreferredStrongsBook},
    {"AutoArrange", &TDesktopOptions::AutoArrange},
    {"AutoLink", &TDesktopOptions::AutoLink},
    {"Orientation", &TDesktopOptions::Orientation},
    {"HighlightColor", &TDesktopOptions::HighlightColor},
    {"LastUser", &TDesktopOptions::LastUser},
    {"ParagraphMode", &TDesktopOptions::ParagraphMode},
    {"RedWords", &TDesktopOptions::RedWords},
    {"XRefs", &TDesktopOptions::XRefs},
    {"Strongs", &TDesktopOptions::Strongs},
    {"Notes", &TDesktopOptions::Notes},
    {"ReuseDGWindows", &TDesktopOptions::ReuseDGWindows},
    {"MessageEditorPos", &TDesktopOptions::MessageEditorPos},
    {"LastContext", &TDesktopOptions::LastContext},
    {"LastStrongs", &TDesktopOptions::LastStrongs},
};

// Joins the lambdas into one callable, from which std::visit picks the one for the held member
// pointer type. These types do not convert into each other, so a type added to TOptionField
// without a lambda fails to compile.
template <class... F>
struct TOverload : F... {
    using F::operator()...;
};
// clang 14 deduces no aggregate template arguments.
template <class... F>
TOverload(F...) -> TOverload<F...>;

void ReadOption(IPropertyCategory& c, const TOptionKey& k, TDesktopOptions& o) {
    // The fallback comes from a fresh object and not from o, so a missing key gives the default
    // whatever o held before.
    const TDesktopOptions defaults;
    std::visit(
        TOverload{
            [&](bool TDesktopOptions::*f) { o.*f = c.ReadBool(k.Key, defaults.*f); },
            [&](int32_t TDesktopOptions::*f) { o.*f = c.ReadInteger(k.Key, defaults.*f); },
            [&](std::string TDesktopOptions::*f) { o.*f = c.ReadString(k.Key, defaults.*f); },
            [&](TRect TDesktopOptions::*f) { o.*f = c.ReadRect(k.Key); },
        },
        k.Field);
}

void WriteOption(IPropertyCategory& c, const TOptionKey& k, const TDesktopOptions& o) {
    std::visit(TOverload{
                   [&](bool TDesktopOptions::*f) { c.WriteBool(k.Key, o.*f); },
                   [&](int32_t TDesktopOptions::*f) { c.WriteInteger(k.Key, o.*f); },
                   [&](std::string TDesktopOptions::*f) { c.WriteString(k.Key, o.*f); },
                   [&](TRect TDesktopOptions::*f) { c.WriteRect(k.Key, o.*f); },
               },
               k.Field);
}

// Numbering starts at 0: Numbered("DefBookCat", 2) names the third entry, "DefBookCat2".
std::string Numbered(const char* key, size_t i) {
    return key + std::to_string(i);
}

// Both parts must be 0: the atlas (0, 46) has publisher 0 and is still a book.
bool IsNullBook(TBookID book) {
    return book.Pub == 0 && book.Book == 0;
}

void CheckDesktopName(const std::string& name) {
    if (!IsValidDesktopName(name))
        throw EInternalException("Desktops: \"" + name + "\" is not a valid desktop name");
}

// Runs after the switch is made, so a failure is reported and not raised: the new desktop stays
// current, and what suffers is the name read at the next start.
void StoreLastDesktop(const std::string& name) {
    try {
        std::shared_ptr<IPropertyStream> settings = OpenProgramSettings();
        settings->GetCategory(kDesktopsSection)->WriteString(kLastDesktopKey, name);
        settings->Flush();
    } catch (const std::exception& e) {
        ReportPropertyStreamError(ProgramSettingsFileName(), e.what());
    }
}

}  // namespace

// ---- TDesktop ----

TDesktop::TDesktop(const std::string& Name) {
    CheckDesktopName(Name);
    // Must come before LoadSettings, which builds its path from FName. Asked for "my desktop"
    // while the folder "My Desktop" exists, FName becomes "My Desktop".
    FName = FindDesktopFolderName(Name);
    LoadSettings();
}

void TDesktop::LoadSettings() {
    // Without the hold, the SetDefaultBook at the end would save, and merely loading a desktop
    // would write its file.
    TDesktopUpdate hold(*this);

    // Everything is reset first, so loading again after the file has gone gives the defaults and
    // not the values from before.
    FOptions = TDesktopOptions();
    FDefaultBooks.clear();
    FLastBible = kFallbackBible;
    // A desktop without its file has the defaults; reading creates nothing.
    if (platform::FileExists(GetOptionsFileName())) {
        std::shared_ptr<IPropertyStream> stream = CreatePropertyStream(GetOptionsFileName());
        std::shared_ptr<IPropertyCategory> settings = stream->GetCategory(kDesktopSettingsSection);
        for (const TOptionKey& key : kOptionKeys) ReadOption(*settings, key, FOptions);

        std::shared_ptr<IPropertyCategory> books = stream->GetCategory(kDefaultBooksSection);
        // A count beyond the lines of the section can name nothing more.
        std::vector<std::string> lines;
        stream->GetValues(kDefaultBooksSection, lines);
        // The lines of the whole section are the bound, which is generous but finite. Two saved
        // books make 9 lines (the count, 3 for each book, 2 for the last Bible), so a count of
        // 5000 gives 9 rounds; rounds 2 to 8 find no category and are dropped. A negative count
        // becomes 0.
        const int32_t count = std::clamp<int32_t>(books->ReadInteger("DefBookCount", 0), 0,
                                                  static_cast<int32_t>(lines.size()));
        for (size_t i = 0; i < static_cast<size_t>(count); ++i) {
            TDefaultBook entry{books->ReadString(Numbered("DefBookCat", i), ""),
                               {books->ReadInteger(Numbered("DefBookPub", i), 0),
                                books->ReadInteger(Numbered("DefBookBook", i), 0)}};
            // Skipped entries leave no gap, since the next save numbers the kept ones from 0
            // again.
            if (!entry.Category.empty() && !IsNullBook(entry.Book))
                FDefaultBooks.push_back(std::move(entry));
        }
        FLastBible = {books->ReadInteger("LastBiblePub", kFallbackBible.Pub),
                      books->ReadInteger("LastBibleBook", kFallbackBible.Book)};
    }
    // Comes after the reading on purpose: it replaces a map book stored in the file, and also
    // serves a desktop that has no file.
    SetDefaultBook(kMapsCategory, kDefaultAtlas);
}

void TDesktop::SaveSettings() {
    // A folder that cannot be made (a full disk) is said by the write below, as a settings file.
    std::error_code error;
    std::filesystem::create_directories(GetFolder(), error);
    std::shared_ptr<IPropertyStream> stream = CreatePropertyStream(GetOptionsFileName());
    // The file is left as it is: the user was told so when it could not be read, and the
    // options hold for this run.
    if (!stream->LoadError().empty()) return;
    std::shared_ptr<IPropertyCategory> settings = stream->GetCategory(kDesktopSettingsSection);
    // Clearing removes keys that the table no longer names.
    settings->Clear();
    for (const TOptionKey& key : kOptionKeys) WriteOption(*settings, key, FOptions);

    std::shared_ptr<IPropertyCategory> books = stream->GetCategory(kDefaultBooksSection);
    // Without this, going from three books to two would leave the "DefBookCat2" group behind in
    // the file.
    books->Clear();
    books->WriteInteger("DefBookCount", static_cast<int32_t>(FDefaultBooks.size()));
    for (size_t i = 0; i < FDefaultBooks.size(); ++i) {
        books->WriteString(Numbered("DefBookCat", i), FDefaultBooks[i].Category);
        books->WriteInteger(Numbered("DefBookPub", i), FDefaultBooks[i].Book.Pub);
        books->WriteInteger(Numbered("DefBookBook", i), FDefaultBooks[i].Book.Book);
    }
    books->WriteInteger("LastBiblePub", FLastBible.Pub);
    books->WriteInteger("LastBibleBook", FLastBible.Book);
    stream->Flush();
}

void TDesktop::SaveUnlessUpdating() {
    // A save skipped here is not made up for when the update ends; the change reaches the file
    // with the next save.
    if (FUpdateCount > 0) return;
    // What set the value (a book window opening, a menu command) goes on without the file: the
    // value holds for this run, and the file's trouble is told once for the file.
    try {
        SaveSettings();
    } catch (const std::exception& e) {
        ReportPropertyStreamError(GetOptionsFileName(), e.what());
    }
}

TBookID TDesktop::GetDefaultBook(const std::string& Category) const {
    for (const TDefaultBook& entry : FDefaultBooks)
        if (SameTextNoCase(entry.Category, Category)) return entry.Book;
    return {};
}

void TDesktop::SetDefaultBook(const std::string& Category, TBookID Book) {
    // This and GetDefaultBook both take the first match, so even if the file names a category
    // twice, what is set here is what is read back. A (0, 0) book is stored as well, counts as no
    // default, and is dropped at the next load.
    auto it = std::find_if(FDefaultBooks.begin(), FDefaultBooks.end(), [&](const auto& entry) {
        return SameTextNoCase(entry.Category, Category);
    });
    if (it != FDefaultBooks.end())
        it->Book = Book;
    else
        FDefaultBooks.push_back({Category, Book});
    SaveUnlessUpdating();
}

void TDesktop::SetLastBible(TBookID Book) {
    // Opening the same Bible again costs no write of the file.
    if (Book == FLastBible) return;
    FLastBible = Book;
    SaveUnlessUpdating();
}

bool TDesktop::GetDefaultBible(TBookID& Book) const {
    Book = GetDefaultBook(kBiblesCategory);
    if (IsNullBook(Book)) Book = FLastBible;
    if (IsNullBook(Book)) Book = kFallbackBible;
    // The result compares values, so a stored (0, 1) gives true as well. With no "Bibles" entry
    // and a last Bible of (0, 12), Book becomes (0, 12) and the result is false.
    return Book == kFallbackBible;
}

std::shared_ptr<IPropertyStream> TDesktop::OpenCategoryStream(const std::string& Category) {
    // The category becomes a file name, so a "/" could lead out of the desktop folder. The length
    // 2 is needed for the search to include the NUL character, at which a plain literal would end.
    if (Category.empty() || Category == "." || Category == ".." ||
        Category.find_first_of(std::string_view("/\0", 2)) != std::string::npos)
        throw EInternalException("Desktops: \"" + Category + "\" is not a valid category");
    const std::string fileName = Category + ".ini";
    // Asked for "queries", this opens an existing "Queries.ini" and does not start a second file
    // beside it.
    std::string found = FindFolderEntry(GetFolder(), fileName, false);
    return CreatePropertyStream(GetFolder() + (found.empty() ? fileName : found));
}

std::shared_ptr<IPropertyCategory> TDesktop::OpenCategory(const std::string& Category) {
    return OpenCategoryStream(Category)->GetCategory(Category);
}

std::vector<std::string> TDesktop::CategoryValues(const std::string& Category) {
    std::vector<std::string> lines;
    OpenCategoryStream(Category)->GetValues(Category, lines);
    return lines;
}

std::string TDesktop::GetFilePath(const std::string& FileName) const {
    return GetFolder() + ExtractFileNamePart(FileName);
}

std::string TDesktop::GetFolder() const {
    return GetDesktopsFolder() + FName + "/";
}

std::string TDesktop::GetOptionsFileName() const {
    return GetFolder() + kDesktopOptionsFile;
}

// ---- the current desktop ----

void TDesktopSwitch::LoadLast() {
    std::string name = OpenProgramSettings()
                           ->GetCategory(kDesktopsSection)
                           ->ReadString(kLastDesktopKey, kDefaultDesktopName);
    // A name damaged in the ini file must not stop the start-up, as the TDesktop constructor would
    // raise on it.
    if (!IsValidDesktopName(name)) name = kDefaultDesktopName;
    // Unlike in Switch, the old desktop goes first, so CurrentDesktop gives null while the new one
    // is being built.
    FCurrent.reset();
    FCurrent = std::make_unique<TDesktop>(name);
    try {
        FCurrent->SaveSettings();
    } catch (const std::exception& e) {
        ReportPropertyStreamError(FCurrent->GetOptionsFileName(), e.what());
    }
}

void TDesktopSwitch::Switch(const std::string& Name) {
    CheckDesktopName(Name);
    // Built before the old desktop is let go: if the constructor raises, the current desktop is
    // untouched.
    auto next = std::make_unique<TDesktop>(Name);
    // Destroys the old desktop, so pointers taken from CurrentDesktop before this are dead and
    // must be fetched again.
    FCurrent = std::move(next);
    // Takes the name from the new desktop and not from the parameter: that gives the folder's
    // spelling, and Name may refer to a string of the desktop just destroyed.
    StoreLastDesktop(FCurrent->Name());
    // Comes last, so that the callback already finds the new desktop as the current one.
    if (FLoadRequest) FLoadRequest();
}

TDesktop* CurrentDesktop() {
    TDesktopSwitch* desktops = TRegistered<TDesktopSwitch>::Current();
    return desktops ? desktops->Current() : nullptr;
}

void LoadLastDesktop() {
    RegisteredSwitch().LoadLast();
}

void SetDesktopLoadRequest(TDesktopLoadRequest Request) {
    RegisteredSwitch().SetLoadRequest(std::move(Request));
}

void SwitchDesktop(const std::string& Name) {
    RegisteredSwitch().Switch(Name);
}

// ---- the desktops folder ----

std::string FindFolderEntry(const std::string& Folder, const std::string& Name, bool WantFolder) {
    auto fits = [&](const std::string& path) {
        return WantFolder ? platform::FolderExists(path) : platform::FileExists(path);
    };
    if (fits(Folder + Name)) return Name;
    if (!platform::FolderExists(Folder)) return {};
    // Reached when the exact spelling is absent or of the wrong kind. Of several entries that
    // differ only in case, the first one listed wins.
    for (const platform::TFolderEntry& entry : platform::ListFolder(Folder))
        if (SameTextFolded(entry.Name, Name) && fits(Folder + entry.Name)) return entry.Name;
    return {};
}

std::string GetDesktopsFolder() {
    return GetDataFolder(dfDesktops);
}

void ListDesktops(std::vector<std::string>& List) {
    const std::string folder = GetDesktopsFolder();
    if (!platform::FolderExists(folder)) return;
    std::vector<std::string> names;
    for (const platform::TFolderEntry& entry : platform::ListFolder(folder))
        if (!entry.Name.starts_with('.') && platform::FolderExists(folder + entry.Name))
            names.push_back(entry.Name);
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return CompareTextNoCase(a, b) < 0;
    });
    // Sorting took place in a separate list, so the names the caller already had stay in front, in
    // their own order.
    List.insert(List.end(), names.begin(), names.end());
}

std::string FindDesktopFolderName(const std::string& Name) {
    std::string found = FindFolderEntry(GetDesktopsFolder(), Name, true);
    return found.empty() ? Name : found;
}

std::string GetDesktopOptionsFileName(const std::string& Name) {
    return GetDesktopsFolder() + FindDesktopFolderName(Name) + "/" + kDesktopOptionsFile;
}

void CopyDesktop(const std::string& FromName, const std::string& ToName) {
    CheckDesktopName(FromName);
    CheckDesktopName(ToName);
    const std::string from = GetDesktopsFolder() + FindDesktopFolderName(FromName) + "/";
    const std::string to = GetDesktopsFolder() + FindDesktopFolderName(ToName) + "/";
    std::error_code error;
    std::filesystem::create_directories(to, error);
    if (error)
        throw platform::EFileError("Cannot create the folder " + to + ": " + error.message(), to,
                                   error.value());
    // Files that only the target has are kept. An error part-way leaves the files copied so far in
    // place.
    for (const platform::TFolderEntry& entry : platform::ListFolder(from))
        if (entry.Kind == platform::TEntryKind::File)
            platform::CopyFileAtomic(from + entry.Name, to + entry.Name, true);
}

// ---- desktop names ----

bool IsValidDesktopName(std::string_view Name) {
    if (Name.empty() || Name.front() == '.') return false;
    // The cast matters where char is signed: the bytes of a non-ASCII UTF-8 letter would be
    // negative, hence below 0x20, and the name would be refused.
    for (char c : Name)
        if (static_cast<unsigned char>(c) < 0x20 ||
            kForbiddenDesktopNameChars.find(c) != std::string_view::npos)
            return false;
    return !IsBlankChar(Name.front()) && !IsBlankChar(Name.back());
}

std::string ValidateDesktopName(std::string& Name, const std::vector<std::string>* ExistingNames) {
    // For "  Work " first stops at 2 and last at 6, which leaves "Work". With nothing but blanks
    // the two meet, and the empty text gets the first message below.
    size_t first = 0, last = Name.size();
    while (first < last && IsBlankChar(Name[first])) ++first;
    while (last > first && IsBlankChar(Name[last - 1])) --last;
    Name = Name.substr(first, last - first);

    if (Name.empty()) return "The desktop name cannot be blank";
    if (Name.find_first_of(kForbiddenDesktopNameChars) != std::string::npos) {
        std::string list;
        for (char c : kForbiddenDesktopNameChars) list += std::string(1, c) + " ";
        return "The desktop name cannot contain any of the following characters:\r\n" + list;
    }
    if (Name.front() == '.') return "The desktop name cannot begin with a period.";
    // Blank names, forbidden characters, a leading period and outer blanks are dealt with by now,
    // so a control character is the one cause left. A new rule in IsValidDesktopName needs its own
    // message before this line.
    if (!IsValidDesktopName(Name)) return "The desktop name cannot contain control characters.";
    if (ExistingNames)
        for (const std::string& existing : *ExistingNames)
            if (SameTextFolded(existing, Name))
                return "The desktop name you've entered is already in use.";
    return {};
}

bool CanDeleteDesktop(const std::string& Name, const std::string& CurrentName) {
    // Case is ignored because names that differ only in case find the same folder.
    return !Name.empty() && !SameTextFolded(Name, kDefaultDesktopName) &&
           !SameTextFolded(Name, CurrentName);
}

bool DeleteDesktop(const std::string& Name) {
    // Must precede the path: an empty name would mean the desktops folder itself, and ".." its
    // parent. Whether the desktop is current is not looked at here; CanDeleteDesktop answers that
    // for the caller.
    if (!IsValidDesktopName(Name)) return false;
    const std::string folder = GetDesktopsFolder() + FindDesktopFolderName(Name);
    if (platform::EntryExists(folder)) ShellDeleteFiles(folder);
    // Looks at the disk again, so a desktop that had no folder gives true and a deletion that left
    // the folder gives false.
    return !platform::EntryExists(folder);
}

}  // namespace orinthe
