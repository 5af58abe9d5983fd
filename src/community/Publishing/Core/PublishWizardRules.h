// The publishing wizard's page rules: which buttons are live on which page, Next's caption, and
// the check of the info page before the run starts.
//
// Thread-safety: plain functions.
#pragma once

#include <cstdint>
#include <string>

namespace orinthe {

enum class TPublishPage : uint8_t { ppIntro, ppCategory, ppInfo, ppStatus };

struct TPublishButtons {
    bool Back = false;
    bool Next = false;
    std::string NextCaption;
};

// categoryChosen: a leaf category is selected on the category page.
TPublishButtons PublishButtons(TPublishPage page, bool categoryChosen);
// The page Next leads to (ppStatus starts the run); Back the page before. The status page stays.
TPublishPage NextPublishPage(TPublishPage page);
TPublishPage PreviousPublishPage(TPublishPage page);
// The message that keeps the info page; empty when the run may start. Only an empty field is
// refused: a summary of spaces passes.
std::string PublishInfoProblem(const std::string& summary, const std::string& keywords);

}  // namespace orinthe
