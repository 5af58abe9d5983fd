// Speed of the verse markup filter: book HTML of verses with numbers, footnotes and hits made
// into compact markup and back, by size (the time should grow with the size, no faster), and
// hostile input (1 MB on one line, an unclosed tag); and the 7-bit encoder over accented text.
#include <benchmark/benchmark.h>

#include <string>

#include "reading/Pages/Core/HTMLFilters.h"

namespace {

using namespace orinthe;

std::string Verses(int64_t count) {
    std::string html;
    for (int64_t v = 1; v <= count; ++v)
        html += "<p><span class=versenum>" + std::to_string(v) +
                "</span> In the <sh>beginning</sh> God<span class=fn>a note <i>here</i></span> "
                "created<img src=x.png> &lt;H1254&gt; the heaven<br>\r\n</p>";
    return html;
}

void BM_ExtractVerseMarkup(benchmark::State& state) {
    const std::string html = Verses(state.range(0));
    THTMLFilter filter(true);
    for (auto _ : state) benchmark::DoNotOptimize(filter.ExtractVerseMarkup(html));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(html.size()));
}
BENCHMARK(BM_ExtractVerseMarkup)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_MarkupToHTML(benchmark::State& state) {
    THTMLFilter filter(true);
    const std::string markup = filter.ExtractVerseMarkup(Verses(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(filter.MarkupToHTML(markup));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(markup.size()));
}
BENCHMARK(BM_MarkupToHTML)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_HostileOneLine(benchmark::State& state) {
    const std::string html = (state.range(0) ? "<span class=fn " : "") + std::string(1 << 20, 'x');
    THTMLFilter filter(true);
    for (auto _ : state) benchmark::DoNotOptimize(filter.ExtractVerseMarkup(html));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(html.size()));
}
BENCHMARK(BM_HostileOneLine)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_EncodeUTF8AsCharRefs(benchmark::State& state) {
    std::string text;
    for (int i = 0; i < 100000; ++i) text += "caf\xC3\xA9 \xE2\x82\xAC ";
    for (auto _ : state) benchmark::DoNotOptimize(EncodeUTF8AsCharRefs(text));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_EncodeUTF8AsCharRefs)->Unit(benchmark::kMillisecond);

}  // namespace
