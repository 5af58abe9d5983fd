/*
 * Brings one brand's news and start page up to date by comparing version numbers from the server
 * with those in the brand's ini file. TNewsUpdater::Run asks the server first, reads the local
 * numbers next and then handles news and start page independently, each with its own fetch and
 * stored number. Fetched content goes to "startup/" below the brand's user folder, where
 * GetBrandNewsPage looks first. A fetch that fails is turned into a status, while errors in
 * creating folders or writing files can leave Run as exceptions.
 */
#include "maintenance/Updates/Core/NewsUpdates.h"

#include <filesystem>

#include "foundation/GlobalUtils.h"
#include "foundation/Links/ExternalPages.h"
#include "foundation/Program/Brands.h"
#include "foundation/Program/BrandTypes.h"
#include "foundation/Settings/DataPaths.h"
#include "foundation/Settings/IniFiles.h"
#include "maintenance/Downloads/Core/FileDownloaders.h"
#include "maintenance/Downloads/Core/HTTPForms.h"
#include "maintenance/Downloads/Core/HTTPUtils.h"
#include "maintenance/Updates/Core/UpdrellGlobals.h"
#include "platform/Files.h"

namespace orinthe {

namespace {

// Nine digits at most keep the sum inside int32_t: 999999999 fits, while ten digits could
// overflow. Empty, signed or otherwise non-numeric text gives 0, the lowest version there is.
int32_t NumberOr0(const std::string& text) {
    if (text.empty() || text.size() > 9) return 0;
    int32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return 0;
        value = value * 10 + (c - '0');
    }
    return value;
}

int32_t ReadNumber(const TIniFile& ini, const char* key) {
    return NumberOr0(ini.ReadValue(kBrandVersionsSection, key).value_or(""));
}

// A file name the server gives must stay one name in the channel's folder.
bool IsPlainFileName(const std::string& name) {
    // Slashes would lead out of the folder, and "?", "#" and "%" have a meaning of their own in a
    // URL, where the name is inserted unescaped.
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\?#%") == std::string::npos;
}

// The server's newer package replaces what the folder holds, whatever the files' dates.
bool DownloadReplacing(const std::string& url, const std::string& folder,
                       const std::string& caption, IFileDownloadProgress& progress) {
    TFileDownloadWork work;
    work.AddItem(url, folder, caption, dfCopyAlways);
    // Exactly one item was added, so index 0 holds its outcome; result codes up to rfNoneNeeded
    // count as success.
    return work.Execute(progress) && work.Items()[0].ResultCode <= rfNoneNeeded;
}

}  // namespace

// The names are indexed by the enum value, so their order must follow TNewsStatus; a value beyond
// nsIncomplete gives an empty text.
std::string NewsStatusName(TNewsStatus status) {
    static const char* const names[] = {"nsUpdated", "nsUpToDate", "nsIncomplete"};
    return status <= nsIncomplete ? names[status] : "";
}

// The closing slash matters, since callers append file and folder names directly.
std::string BrandUserFolder(const TBrand& brand) {
    return platform::WithTrailingSlash(GetUserFolder() + brand.Path);
}

// Brand and prompts are kept as references and must outlive the updater; Run sets NewsArrived on
// the caller's brand itself.
TNewsUpdater::TNewsUpdater(TBrand& brand, IUpdatePrompts& prompts)
    : FBrand(brand), FPrompts(prompts) {}

void TNewsUpdater::QueryServer() {
    THTTPForm form;
    form.SetURL(ProductPageURL("brands/brandinfo"));
    form.SetFields({"brand"}, {std::to_string(FBrand.ID)});
    FPrompts.BeginBusy("Getting news info...");
    try {
        form.Post(kNewsReasonText);
    } catch (const std::exception&) {
        // No reply: nothing is newer.
    }
    // Placed after the handler so that the busy display also ends when the post has thrown.
    FPrompts.EndBusy();
    // A number that cannot be read becomes 0, and as the local numbers are never negative, 0 never
    // passes as newer in Run.
    FRemote.NewsChannel = NumberOr0(form.ReplyValue("NewsChannel"));
    FRemote.Broadcast = NumberOr0(form.ReplyValue("Broadcast"));
    FRemote.NewsFileName = form.ReplyValue("NewsFileName2");
    FRemote.DawnpageChannel = NumberOr0(form.ReplyValue("DawnpageChannel"));
    FRemote.DawnpageVersion = NumberOr0(form.ReplyValue("Version"));
    FRemote.DawnpageFileName = form.ReplyValue("DawnpageFileName");
}

// The file is read afresh for each store, so storing the start-page version does not undo the
// broadcast number written just before it.
void TNewsUpdater::StoreVersion(const char* key, int32_t value) {
    const std::string file = BrandUserFolder(FBrand) + kBrandVersionsFileName;
    TIniFile ini(platform::FileExists(file) ? platform::ReadWholeFile(file) : "");
    ini.WriteValue(kBrandVersionsSection, key, std::to_string(value));
    platform::WriteFileAtomic(file, ini.Text());
}

bool TNewsUpdater::FetchNews(const std::string& startup) {
    if (!IsPlainFileName(FRemote.NewsFileName)) return false;
    const std::string url = ProductURL("brands/news/ch" + std::to_string(FRemote.NewsChannel) +
                                       "/" + FRemote.NewsFileName);
    // Anything but a zip is taken as the page itself and saved as "news.html" whatever its server
    // name, since GetBrandNewsPage looks for fixed names. A zip goes through the download work
    // instead.
    if (!HasFileExt(FRemote.NewsFileName, ".zip")) {
        FPrompts.BeginBusy("Downloading news...");
        std::vector<std::string> lines;
        THTTPDownloadResult result;
        try {
            HTTPGetStrings(url, lines, result);
        } catch (const std::exception&) {
            result.Success = false;
        }
        FPrompts.EndBusy();
        // Leaving before the write keeps the previous page in place when the transfer failed.
        if (!result.Success) return false;
        std::string page;
        for (const auto& line : lines) page += line + "\r\n";
        platform::WriteFileAtomic(startup + "news.html", page);
        return true;
    }
    TUpdateDownloadProgress progress(FPrompts);
    return DownloadReplacing(url, startup, "", progress);
}

bool TNewsUpdater::FetchDawnpage(const std::string& startup) {
    if (!IsPlainFileName(FRemote.DawnpageFileName)) return false;
    const std::string url = ProductURL("brands/dawnpage/ch" +
                                       std::to_string(FRemote.DawnpageChannel) + "/" +
                                       FRemote.DawnpageFileName);
    TUpdateDownloadProgress progress(FPrompts);
    return DownloadReplacing(url, startup, "Downloading new Dawnpage", progress);
}

TNewsStatus TNewsUpdater::Run() {
    QueryServer();
    const std::string folder = BrandUserFolder(FBrand);
    const std::string file = folder + kBrandVersionsFileName;
    const TIniFile ini(platform::FileExists(file) ? platform::ReadWholeFile(file) : "");
    FLocalBroadcast = ReadNumber(ini, "NewsBroadcast");
    FLocalDawnpageVersion = ReadNumber(ini, "DawnpageVersion");

    const std::string startup = folder + "startup/";
    TNewsStatus result = nsUpToDate;
    bool failed = false;
    // With 4 stored and 5 on the server the news is fetched and 5 is stored; the next run compares
    // 5 with 5 and leaves it alone.
    if (FLocalBroadcast < FRemote.Broadcast) {
        // This overload throws when the folder cannot be made, which ends Run before the broadcast
        // number is stored.
        std::filesystem::create_directories(startup);
        if (FetchNews(startup)) {
            FBrand.NewsArrived = true;
            result = nsUpdated;
        } else {
            failed = true;
        }
        StoreVersion("NewsBroadcast", FRemote.Broadcast);
    }
    if (FLocalDawnpageVersion < FRemote.DawnpageVersion) {
        std::filesystem::create_directories(startup);
        if (FetchDawnpage(startup)) {
            // Stored only after success, in contrast to the broadcast number above.
            StoreVersion("DawnpageVersion", FRemote.DawnpageVersion);
            result = nsUpdated;
        } else {
            failed = true;
        }
    }
    // One failure outranks the other part's success: news that arrived beside a failed start page
    // gives nsIncomplete with NewsArrived set, so callers need to look at the flag too.
    return failed ? nsIncomplete : result;
}

TNewsStatus RunNewsUpdate(TBrand& brand, IUpdatePrompts& prompts) {
    TNewsUpdater updater(brand, prompts);
    return updater.Run();
}

std::string GetBrandNewsPage(const TBrand& brand) {
    // The folder is the outer loop, so a "news.htm" in the user's folder wins over a "news.html"
    // in the program folder.
    for (const std::string& folder :
         {BrandUserFolder(brand), platform::WithTrailingSlash(BrandFolder(&brand))})
        for (const char* name : {"news.html", "news.htm"})
            if (platform::FileExists(folder + "startup/" + name)) return folder + "startup/" + name;
    return "";
}

}  // namespace orinthe
