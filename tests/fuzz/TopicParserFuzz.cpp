// libFuzzer target for the topic outline parser: arbitrary bytes as an outline. The parse ends,
// every node's parent is the node that holds it, and the tree is freed.
// Run: fuzz_TopicParserFuzz -max_total_time=60
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/Documents/TopicNodes.h"
#include "engine/Documents/TopicParser.h"

namespace {

using namespace orinthe;

void Check(bool Condition) {
    if (!Condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    std::string_view input(reinterpret_cast<const char*>(Data), Size);
    TTopicNode root;
    ParseTopicOutline(input, root);
    Check(root.Caption == "ROOT" && root.Parent() == nullptr);

    size_t nodes = 0;
    std::vector<const TTopicNode*> pending{&root};
    while (!pending.empty()) {
        const TTopicNode* node = pending.back();
        pending.pop_back();
        for (int32_t i = 0; i < node->GetChildCount(); ++i) {
            const TTopicNode* child = node->GetChild(i);
            Check(child->Parent() == node);
            Check(child->Link.empty() || child->Link == child->Target);
            pending.push_back(child);
            ++nodes;
        }
    }
    // Every node comes from an "li" or an "a" tag of its own.
    Check(nodes <= Size / 3);
    return 0;
}
