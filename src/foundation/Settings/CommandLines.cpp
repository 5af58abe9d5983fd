/*
 * Keeps the parameters in one process-wide list and answers each query by scanning it from the
 * front. Nothing is parsed ahead or cached, so replacing the list, as TScopedCommandLine does,
 * takes effect with the next query. For flags and values the first matching parameter decides and
 * later ones are not looked at.
 */
#include "foundation/Settings/CommandLines.h"

#include <string_view>

#include "foundation/GlobalUtils.h"

namespace orinthe {
namespace {

// GetCommandLineParams hands out a reference to this vector, so its holders see the contents
// change when parameters are set again.
std::vector<std::string> gParams;

bool IsSwitch(std::string_view param) {
    return param.size() >= 2 && param.front() == '-';
}

// The parameter with one leading "-" dropped, when it is longer than one character.
std::string_view WithoutPrefix(std::string_view param) {
    if (param.size() > 1 && param.front() == '-') param.remove_prefix(1);
    return param;
}

}  // namespace

void SetCommandLine(int argc, const char* const* argv) {
    std::vector<std::string> params;
    for (int i = 1; i < argc; ++i) params.emplace_back(argv[i]);
    SetCommandLineParams(std::move(params));
}

void SetCommandLineParams(std::vector<std::string> Params) {
    gParams = std::move(Params);
}

const std::vector<std::string>& GetCommandLineParams() {
    return gParams;
}

bool GetSwitchFlag(const std::string& Name, bool Default) {
    for (const std::string& param : gParams) {
        if (!IsSwitch(param)) continue;
        std::string_view body = std::string_view(param).substr(1);
        // A prefix match: for the name "restart", "-restart+" leaves the suffix "+", and
        // "-restartnow" leaves "now". The size test keeps shorter parameters out.
        if (body.size() < Name.size() || !SameTextNoCase(body.substr(0, Name.size()), Name))
            continue;
        std::string_view suffix = body.substr(Name.size());
        if (suffix.empty()) return Default;
        return suffix == "+";
    }
    return Default;
}

std::string GetSwitchValue(const std::string& Name, const std::string& Default) {
    for (const std::string& param : gParams) {
        std::string_view body = WithoutPrefix(param);
        // Splits at the first "=", so the value may hold further ones: "-filter=a=b" gives "a=b".
        size_t eq = body.find('=');
        if (eq == std::string_view::npos || !SameTextNoCase(body.substr(0, eq), Name)) continue;
        std::string_view value = body.substr(eq + 1);
        return value.empty() ? Default : std::string(value);
    }
    return Default;
}

bool HasSwitch(const std::string& Name) {
    for (const std::string& param : gParams)
        if (SameTextNoCase(WithoutPrefix(param), Name)) return true;
    return false;
}

// FSaved copies the current list before the body replaces it. Guards can therefore nest, as long
// as they end in the reverse order of their creation.
TScopedCommandLine::TScopedCommandLine(std::vector<std::string> Params) : FSaved(gParams) {
    SetCommandLineParams(std::move(Params));
}

TScopedCommandLine::~TScopedCommandLine() {
    SetCommandLineParams(std::move(FSaved));
}

}  // namespace orinthe
