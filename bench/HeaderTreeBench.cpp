// The header tree of a group window: 100,000 headers in 10,000 conversations bound to the view
// and its first rows drawn; one conversation of 1,000 replies expanded (with its scroll).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTreeView>

#include <memory>

#include "community/Discussion/HeaderTreeFrames.h"

namespace orinthe {
namespace {

std::unique_ptr<THeaderNode> Header(int32_t conversation, int32_t message, int32_t parent,
                                    double date) {
    auto h = std::make_unique<THeaderNode>();
    h->ConversationID = conversation;
    h->MessageID = message;
    h->ParentID = parent;
    h->Date = date;
    h->Subject = "Conversation " + std::to_string(conversation) + " message " +
                 std::to_string(message);
    h->From = "Author" + std::to_string(message % 50);
    return h;
}

// 10,000 conversations of 10 messages, each reply under the one before it or the first.
THeaderNode& BigTree() {
    // The tree is built on the first call and kept, so repeated runs of the benchmark share it
    // without paying for it again.
    static THeaderNode root;
    static const bool built = [] {
        for (int32_t c = 1; c <= 10000; ++c) {
            // 7919 shares no factor with 10,000, so each conversation gets its own hour, in
            // scattered order: conversation 1 falls at hour 7919, conversation 2 at 15838 % 10000
            // = 5838.
            const double date = 40000 + (c * 7919 % 10000) / 24.0;
            root.AddHeader(Header(c, 1, 0, date));
            // Even messages answer the first and odd ones the message before, so 3 hangs under 2
            // and 5 under 4. Replies are a minute apart, which keeps a conversation inside its
            // hour.
            for (int32_t m = 2; m <= 10; ++m)
                root.AddHeader(Header(c, m, m % 2 ? m - 1 : 1, date + m / 1440.0));
            if (c % 3 == 0) root.FindConversation(c)->MarkAllRead();
        }
        return true;
    }();
    (void)built;
    return root;
}

THeaderNode& LongConversation() {
    static THeaderNode root;
    static const bool built = [] {
        root.AddHeader(Header(1, 1, 0, 40000));
        for (int32_t m = 2; m <= 1001; ++m) root.AddHeader(Header(1, m, 1, 40000 + m / 1440.0));
        for (int32_t c = 2; c <= 100; ++c) root.AddHeader(Header(c, 1, 0, 39000));
        // Must come before the next line, which leaves message 700 as the single unread one; the
        // other order would mark it read too.
        root.MarkAllRead();
        root.FindInConversation(1, 700)->SetRead(false);
        return true;
    }();
    (void)built;
    return root;
}

void BM_HeadersShownAndDrawn(benchmark::State& state) {
    THeaderNode& root = BigTree();
    for (auto _ : state) {
        THeaderTreeFrame frame;
        frame.resize(800, 400);
        frame.show();
        frame.SetHeaders(5, &root);
        // Grabbing renders the frame at once, without waiting for the event loop to deliver a
        // paint.
        benchmark::DoNotOptimize(frame.grab());
        state.PauseTiming();
        // Unbinds the shared tree, which outlives the frame, outside the measured time.
        frame.SetHeaders(0, nullptr);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_HeadersShownAndDrawn)->Unit(benchmark::kMillisecond);

void BM_ExpandThousandReplies(benchmark::State& state) {
    THeaderNode& root = LongConversation();
    for (auto _ : state) {
        state.PauseTiming();
        THeaderTreeFrame frame;
        frame.resize(800, 400);
        frame.show();
        frame.SetHeaders(5, &root);
        // Draws the collapsed tree before timing resumes, so the figure covers the expansion and
        // the redraw after it, not the first layout.
        benchmark::DoNotOptimize(frame.grab());
        const QModelIndex conversation = frame.Model()->IndexOf(root.FindConversation(1));
        state.ResumeTiming();
        frame.Tree()->expand(conversation);
        benchmark::DoNotOptimize(frame.grab());
        state.PauseTiming();
        frame.SetHeaders(0, nullptr);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ExpandThousandReplies)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orinthe

int main(int argc, char** argv) {
    // Qt reads the platform when the application object is constructed, so this has to be set
    // first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
