// The page producer of the program's page templates: every tag "<#Name params>" of a template is
// replaced by what the handler answers for it. Names are handed over as written; handlers compare
// them without regard to case (SameTextNoCase). Parameters are blank-separated name=value pairs,
// a value optionally in double quotes; a parameter without "=" has an empty value.
//
// A "<#" without a closing ">" is copied as it stands; the producer is linear in the template.
//
// Thread-safety: any thread; nothing is shared.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orinthe {

using TTagParams = std::vector<std::pair<std::string, std::string>>;
using TTagHandler = std::function<std::string(const std::string& tag, const TTagParams& params)>;

std::string ProducePage(std::string_view templateText, const TTagHandler& handler);

// The value of a parameter (name without regard to case); empty when it is missing.
std::string TagParam(const TTagParams& params, std::string_view name);

}  // namespace orinthe
