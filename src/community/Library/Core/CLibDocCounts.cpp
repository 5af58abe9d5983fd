#include "community/Library/Core/CLibDocCounts.h"

#include <algorithm>
#include <filesystem>

#include "foundation/Containers/Registrations.h"
#include "foundation/GlobalUtils.h"
#include "foundation/Links/ExternalPages.h"
#include "foundation/Logs/AppLogs.h"
#include "foundation/Settings/DataPaths.h"
#include "maintenance/Connections/Core/GeneralConnections.h"
#include "maintenance/Downloads/Core/HTTPUtils.h"
#include "maintenance/Updates/Core/InternetUpdates.h"
#include "platform/Files.h"

namespace orinthe {

namespace {

void SetCounts(std::vector<std::string> lines) {
    if (TCommunityDocumentCounts* counts = TRegistered<TCommunityDocumentCounts>::Current())
        counts->Set(std::move(lines));
}

}  // namespace

void TCommunityDocumentCounts::Set(std::vector<std::string> lines) {
    std::sort(lines.begin(), lines.end());
    std::lock_guard<std::mutex> lock(FLock);
    FLines = std::move(lines);
}

std::vector<std::string> TCommunityDocumentCounts::Lines() const {
    std::lock_guard<std::mutex> lock(FLock);
    return FLines;
}

void UpdateCommunityDocumentCounts() {
    if (!EnsureInternetConnection(UpdateDocCountsReason, false)) return;
    std::vector<std::string> lines;
    THTTPDownloadResult result;
    try {
        HTTPGetStrings(ProductPageURL("catcounts"), lines, result);
    } catch (const std::exception& e) {
        AddAppLog(std::string("The community document counts could not be fetched: ") + e.what());
        return;
    }
    if (!result.Success || lines.empty()) return;
    std::sort(lines.begin(), lines.end());
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    const std::string fileName = GetUserDataFile(dfDiscussion, CommunityDocCountsFileName);
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(fileName).parent_path(), error);
    platform::WriteFileAtomic(fileName, text);
    SetCounts(std::move(lines));
}

void LoadCommunityDocumentCounts() {
    std::vector<std::string> lines;
    const std::string fileName = GetDataFile(dfDiscussion, CommunityDocCountsFileName);
    try {
        if (platform::FileExists(fileName)) lines = TextToLines(LoadFileString(fileName));
    } catch (const std::exception& e) {
        AddAppLog(std::string("The community document counts could not be read: ") + e.what());
    }
    SetCounts(std::move(lines));
}

std::vector<std::string> CommunityDocumentCounts() {
    const TCommunityDocumentCounts* counts = TRegistered<TCommunityDocumentCounts>::Current();
    return counts ? counts->Lines() : std::vector<std::string>{};
}

void InstallCommunityDocumentCounts(TInternetUpdateSteps& steps) {
    steps.CommunityCounts = UpdateCommunityDocumentCounts;
}

}  // namespace orinthe
