/*
 * Builds the question around a virtual caption, so a subclass changes only the file's naming.
 */
#include "maintenance/Backups/Core/OverwritePrompters.h"

#include "foundation/GlobalUtils.h"
#include "foundation/Settings/DataPaths.h"

namespace orinthe {

std::string TOverwritePrompter::FileCaption(const std::string& fileName) {
    return ExtractFileNamePart(fileName);
}

std::string TOverwritePrompter::QuestionText(const std::string& fileName) {
    return FormatText(kNewerFileText, FileCaption(fileName));
}

uint8_t TOverwritePrompter::Ask(const std::string& fileName) {
    // Without a box, the newer file is kept.
    const uint8_t answer = FBox ? FBox(QuestionText(fileName)) : oaKeep;
    // An answer above 5, say 7, becomes oaNone.
    return answer <= oaCancel ? answer : oaNone;
}

}  // namespace orinthe
