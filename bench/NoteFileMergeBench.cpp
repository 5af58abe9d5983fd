// One note typed into a pane merged into a "bible.html" of 5,000 notes that another pane saved:
// both documents cut into notes, the file's notes taken, the result put together.
#include <benchmark/benchmark.h>

#include <set>
#include <string>

#include "platform/Files.h"
#include "study/Notes/Core/NoteFileMerge.h"
#include "study/Notes/Core/NoteUtils.h"

namespace {

using namespace orinthe;

constexpr uint32_t kNotes = 5000;

// Builds a complete note file from the template. Two files made with different arguments differ
// only in note 2500, which holds the typed text.
std::string NoteFile(const std::string& typed) {
    std::string html =
        platform::ReadWholeFile(std::string(ORINTHE_SOURCE_DATA_DIR) + kNoteTemplateFile);
    std::string body = "<body>\n";
    for (uint32_t i = 1; i <= kNotes; ++i) {
        // Keys go up in steps of 256, so the low byte stays zero: note 1 has 0x01010200, note 2500
        // has 0x010AC500.
        const uint32_t key = 0x01010100u + i * 256;
        const std::string text = key == 0x01010100u + 2500 * 256
                                     ? typed
                                     : "<p>In the beginning was the Word, note " +
                                           std::to_string(i) + ".</p>";
        body += CreateNoteElement(key, text, "Jn 3:" + std::to_string(i)) + "\n";
    }
    // 13 is the length of "<body></body>". The template must contain exactly that text, otherwise
    // find gives npos and replace throws.
    html.replace(html.find("<body></body>"), 13, body + "</body>");
    return html;
}

void BM_MergeOneNoteIntoAFileOf5000(benchmark::State& state) {
    const std::string disk = NoteFile("<p>the other pane's text</p>");
    const std::string mine = NoteFile("<p>typed here</p>");
    // This key must be the one NoteFile gives the typed text, as it tells the merge which note to
    // take from this pane.
    const std::set<uint32_t> changed{0x01010100u + 2500 * 256};
    for (auto _ : state) {
        std::string merged = MergeNoteFile(mine, disk, changed);
        benchmark::DoNotOptimize(merged);
    }
    state.counters["bytes"] = static_cast<double>(disk.size());
}
BENCHMARK(BM_MergeOneNoteIntoAFileOf5000)->Unit(benchmark::kMillisecond);

}  // namespace
