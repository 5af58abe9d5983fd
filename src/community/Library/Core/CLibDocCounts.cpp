/*
 * Keeps a sorted list of text lines that is fetched from the web server, saved to a user data file
 * and read back from a data file. Both the fetch and the load end in Set, which swaps in a whole
 * new list under the mutex, while Lines hands out a copy. The fetch writes the file before it
 * replaces the list, so an exception from the write leaves the list in memory unchanged.
 */
#include "community/Library/Core/CLibDocCounts.h"

#include <algorithm>
#include <filesystem>

#include "foundation/GlobalUtils.h"
#include "foundation/Links/ExternalPages.h"
#include "foundation/Logs/AppLogs.h"
#include "foundation/Settings/DataPaths.h"
#include "maintenance/Connections/Core/GeneralConnections.h"
#include "maintenance/Downloads/Core/HTTPUtils.h"
#include "maintenance/Updates/Core/InternetUpdates.h"
#include "platform/Files.h"

namespace orinthe {

void TCommunityDocumentCounts::Set(std::vector<std::string> lines) {
    // The sort works on the caller's own copy before the lock is taken, so readers wait only for
    // the move.
    std::sort(lines.begin(), lines.end());
    std::lock_guard<std::mutex> lock(FLock);
    FLines = std::move(lines);
}

std::vector<std::string> TCommunityDocumentCounts::Lines() const {
    std::lock_guard<std::mutex> lock(FLock);
    return FLines;
}

void UpdateCommunityDocumentCounts(TCommunityDocumentCounts& counts) {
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
    // The file is sorted too, so this has to come before the text is built.
    std::sort(lines.begin(), lines.end());
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    const std::string fileName = GetUserDataFile(dfDiscussion, CommunityDocCountsFileName);
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(fileName).parent_path(), error);
    platform::WriteFileAtomic(fileName, text);
    counts.Set(std::move(lines));
}

void LoadCommunityDocumentCounts(TCommunityDocumentCounts& counts) {
    std::vector<std::string> lines;
    const std::string fileName = GetDataFile(dfDiscussion, CommunityDocCountsFileName);
    try {
        if (platform::FileExists(fileName)) lines = TextToLines(LoadFileString(fileName));
    } catch (const std::exception& e) {
        AddAppLog(std::string("The community document counts could not be read: ") + e.what());
    }
    // After a failed read the lines are still empty, so this clears the list, where a failed fetch
    // keeps it.
    counts.Set(std::move(lines));
}

void InstallCommunityDocumentCounts(TInternetUpdateSteps& steps, TCommunityDocumentCounts& counts) {
    steps.CommunityCounts = [&counts] { UpdateCommunityDocumentCounts(counts); };
}

}  // namespace orinthe
