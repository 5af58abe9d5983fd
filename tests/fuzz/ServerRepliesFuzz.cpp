// libFuzzer target for the short name=value replies of the servers: the discussion status page
// "dgstatus", the brand's news reply "brands/brandinfo" and the catalogue's version page, as
// arbitrary bytes. Both line splitters give lines without line breaks or zero bytes that split
// again to themselves; a value found belongs to the first line of its name; a number read
// writes back as the same text.
// Run: fuzz_ServerRepliesFuzz -max_total_time=60
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "community/Discussion/Core/DiscussionFiles.h"
#include "foundation/GlobalUtils.h"
#include "maintenance/Downloads/Core/HTTPForms.h"

namespace {

using namespace orinthe;
using fuzz::Check;

constexpr const char* kNames[] = {
    "version",       "status",          "revision", "NewsChannel",      "Broadcast",
    "NewsFileName2", "DawnpageChannel", "Version",  "DawnpageFileName", "filename"};

void CheckLines(const std::vector<std::string>& lines, bool withEmpty) {
    std::string joined;
    for (const std::string& line : lines) {
        Check(line.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos);
        Check(withEmpty || !line.empty());
        joined += line + "\r\n";
    }
    if (withEmpty) {
        Check(TextToLines(joined) == lines);
    } else {
        std::vector<std::string> again;
        Check(SplitLines(joined, again) == static_cast<int32_t>(lines.size()) && again == lines);
    }
}

void CheckValues(const std::vector<std::string>& lines) {
    for (const char* name : kNames) {
        const auto value = LineValue(lines, name);
        if (!value) continue;
        bool first = false;
        for (const std::string& line : lines) {
            const size_t equals = line.find('=');
            if (equals == std::string::npos ||
                !SameTextNoCase(std::string_view(line).substr(0, equals), name))
                continue;
            first = line.substr(equals + 1) == *value;
            break;
        }
        Check(first);
        if (const auto number = ParseInt32(*value)) {
            Check(ParseInt32(std::to_string(*number)) == number);
            Check(*value == std::to_string(*number) || value->front() == '0' ||
                  value->starts_with("-0"));
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> lines = TextToLines(input);
    CheckLines(lines, true);
    CheckValues(lines);
    std::vector<std::string> reply;
    SplitLines(input, reply);
    CheckLines(reply, false);
    CheckValues(reply);
    return 0;
}
