/*
 * Converts the finaliser's status to and from its wire name and fills a registration from a file
 * on disk, leaving the user, the texts and the category to the caller.
 */
#include "community/Publishing/Core/PublishingTypes.h"

#include "platform/DosDateTimes.h"
#include "platform/Files.h"

#include <filesystem>
#include <limits>
#include <system_error>

namespace orinthe {

std::string FinalizerStatusName(TFinalizerStatus status) {
    return status == TFinalizerStatus::fsSuccess ? "fsSuccess" : "fsChecksumError";
}

// The match is exact, case included; an unknown name gives nullopt, so the caller decides how to
// fail.
std::optional<TFinalizerStatus> FinalizerStatusFromName(std::string_view name) {
    if (name == "fsSuccess") return TFinalizerStatus::fsSuccess;
    if (name == "fsChecksumError") return TFinalizerStatus::fsChecksumError;
    return std::nullopt;
}

TDocumentRegistration RegistrationForFile(const std::string& fileName) {
    TDocumentRegistration reg;
    std::filesystem::path path(fileName);
    reg.FileName = path.filename().string();
    std::error_code error;
    auto size = std::filesystem::file_size(path, error);
    auto date = platform::FileDate(fileName);
    // Size and time are set together or not at all: a file over 2,147,483,647 bytes keeps -1 and
    // 0, just like a missing one.
    if (!error && date && size <= static_cast<uintmax_t>(std::numeric_limits<int32_t>::max())) {
        reg.FileSize = static_cast<int32_t>(size);
        reg.FileTime = platform::DateTimeToDosDateTime(*date);
    }
    return reg;
}

}  // namespace orinthe
