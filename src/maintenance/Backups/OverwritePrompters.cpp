/*
 * Builds the overwrite question from a fixed text and a virtual caption, then limits the box's
 * answer to the known values.
 */
#include "maintenance/Backups/OverwritePrompters.h"

#include "foundation/Settings/DataPaths.h"

namespace orinthe {

std::string TOverwritePrompter::FileCaption(const std::string& fileName) {
    return ExtractFileNamePart(fileName);
}

std::string TOverwritePrompter::QuestionText(const std::string& fileName) {
    std::string text = kNewerFileText;
    // Overwrites the two characters of the placeholder, which kNewerFileText must contain.
    text.replace(text.find("%s"), 2, FileCaption(fileName));
    return text;
}

uint8_t TOverwritePrompter::Ask(const std::string& fileName) {
    const uint8_t answer = FBox ? FBox(QuestionText(fileName)) : oaKeep;
    return answer <= oaCancel ? answer : oaNone;
}

}  // namespace orinthe
