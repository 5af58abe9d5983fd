/*
 * Turns a document's title and window parameters into a caption, the elements to scroll to and
 * whether to reload.
 */
#include "reading/Frames/Core/DocFrames.h"

namespace orinthe {

std::string DocumentCaption(std::string_view title) {
    const size_t cut = title.find_last_of("\\:/");
    return std::string(cut == std::string_view::npos ? title : title.substr(cut + 1));
}

std::string SectionElementName(std::string_view sec) {
    // Nine digits at most, so the number fits a 32-bit long and std::stol cannot overflow.
    if (sec.empty() || sec.size() > 9) return {};
    for (char c : sec)
        if (c < '0' || c > '9') return {};
    // Converting to a number drops leading zeros: "007" gives "fsxf7".
    return "fsxf" + std::to_string(std::stol(std::string(sec)));
}

std::string TDocHitState::StartLoad(const TParamLines& params) {
    FHitText = GetParamValue(params, "hl");
    return FHitText;
}

TDocParamsPlan TDocHitState::ApplyParams(const TParamLines& params) {
    TDocParamsPlan plan;
    if (std::string name = SectionElementName(GetParamValue(params, "sec")); !name.empty())
        plan.Elements.push_back(std::move(name));
    const std::string element = GetParamValue(params, "idview");
    if (!element.empty()) {
        // Compared with the hits of the last StartLoad; ApplyParams leaves them unchanged, so the
        // reload must call StartLoad.
        plan.Reload = GetParamValue(params, "hl") != FHitText;
        plan.Elements.push_back(element);
    }
    return plan;
}

}  // namespace orinthe
