// The types of the publishing service's contract: the registration of a document and the
// finaliser's answer, sent by name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orinthe {

struct TDocumentRegistration {
    int32_t UserID = 0;
    std::string Author;
    std::string Title;
    int32_t Category = 0;
    std::string Summary;    // at most SummaryLimit characters
    std::string Keywords;   // at most KeywordsLimit characters
    std::string FileName;   // without folder
    int32_t FileSize = -1;  // -1 when the file is not found
    int32_t FileTime = 0;   // packed DOS date-time; 0 when not found
};

inline constexpr int32_t SummaryLimit = 120;
inline constexpr int32_t KeywordsLimit = 100;

enum class TFinalizerStatus { fsChecksumError, fsSuccess };

std::string FinalizerStatusName(TFinalizerStatus status);
std::optional<TFinalizerStatus> FinalizerStatusFromName(std::string_view name);

// The registration of a file: name, size and date from its directory entry.
TDocumentRegistration RegistrationForFile(const std::string& fileName);

}  // namespace orinthe
