/*
 * Decides what a start page's link asks for and keeps the position among the pages.
 */
#include "shell/Startup/Core/StartScreenModels.h"

#include <algorithm>

namespace orinthe {

std::optional<std::string> StartScreenLinkCommand(const std::string& href) {
    if (href.find("javascript") != std::string::npos &&
        href.find("AboutBrowse") != std::string::npos)
        return "shop";
    // Only the first "!" splits: "x!open=a!b" gives "open=a!b", and a "!" at the end gives an
    // empty command, not nullopt.
    if (const size_t bang = href.find('!'); bang != std::string::npos) return href.substr(bang + 1);
    return std::nullopt;
}

// With no pages the index is 0 and neither step moves.
TStartPageStepper::TStartPageStepper(int32_t pageCount, int32_t index)
    : FCount(std::max(pageCount, 0)), FIndex(FCount ? std::clamp(index, 0, FCount - 1) : 0) {}

bool TStartPageStepper::Previous() {
    if (FIndex <= 0) return false;
    --FIndex;
    FChanged = true;
    return true;
}

bool TStartPageStepper::Next() {
    if (FIndex >= FCount - 1) return false;
    ++FIndex;
    FChanged = true;
    return true;
}

}  // namespace orinthe
