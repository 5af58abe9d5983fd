// News and start-page updates for one brand: asks the server which news broadcast and which
// start-page version are current, compares them with the numbers stored in the brand's folder
// below the user folder ("brandverions.ini", section "Versions"), and fetches what is newer into
// that folder's "startup/".
//
// A news fetch that fails keeps the old page, sets no news-arrived flag and answers
// nsIncomplete; the new broadcast number is stored all the same, so the news is not fetched
// again before the next broadcast. A start page that fails keeps its stored version, so the next
// run tries again. No answer from the server counts as nothing newer.
//
// Thread-safety: blocks for the transfers; run it off the GUI thread. The brand's flag is set on
// that thread; the caller reads it once the run is done.
#pragma once

#include <cstdint>
#include <string>

namespace orinthe {

class IUpdatePrompts;
struct TBrand;

inline constexpr const char* kBrandVersionsFileName = "brandverions.ini";
inline constexpr const char* kBrandVersionsSection = "Versions";
inline constexpr const char* kNewsReasonText = "Orinthe is ready to check for news updates.";

struct TBrandVersions {
    int32_t NewsChannel = 0;
    int32_t Broadcast = 0;
    std::string NewsFileName;
    int32_t DawnpageChannel = 0;
    int32_t DawnpageVersion = 0;
    std::string DawnpageFileName;
};

enum TNewsStatus : uint8_t { nsUpdated, nsUpToDate, nsIncomplete };

// "nsUpdated", ...
std::string NewsStatusName(TNewsStatus status);
// The brand's folder below the user folder, ending with "/".
std::string BrandUserFolder(const TBrand& brand);

class TNewsUpdater {
  public:
    TNewsUpdater(TBrand& brand, IUpdatePrompts& prompts);
    TNewsStatus Run();
    const TBrandVersions& Remote() const { return FRemote; }

  private:
    void QueryServer();
    bool FetchNews(const std::string& startup);
    bool FetchDawnpage(const std::string& startup);
    void StoreVersion(const char* key, int32_t value);

    TBrand& FBrand;
    IUpdatePrompts& FPrompts;
    TBrandVersions FRemote;
    int32_t FLocalBroadcast = 0;
    int32_t FLocalDawnpageVersion = 0;
};

TNewsStatus RunNewsUpdate(TBrand& brand, IUpdatePrompts& prompts);
// The brand's "startup/news.html", else "startup/news.htm": the user's copy first, then the one
// that ships in the program folder; empty when there is none.
std::string GetBrandNewsPage(const TBrand& brand);

}  // namespace orinthe
