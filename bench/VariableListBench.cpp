// The variable-height list box with 7,000 rows of about three wrapped lines, measured by a
// cheap fake (a line count from the text length and the cell width) and drawn as three lines of
// text: a new count with its first paint, End from the top, and Page Down, each with the paint
// that follows. Every run also checks that no row was measured that neither showed before nor
// after it (the row just above the new top counts as seen: it is measured to find the top).
// Runs on the offscreen platform unless QT_QPA_PLATFORM names another.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>

#include <string>
#include <vector>

#include "study/Controls/VariableLists.h"

namespace {

using orinthe::TVariableListBox;

constexpr int RowCount = 7000;

// A list with its measure and draw fakes; records the rows measured.
struct TBenchList {
    TVariableListBox List;
    std::vector<int> Measured;
    size_t Drawn = 0;
    int LineHeight = 0;
    int CharWidth = 0;

    TBenchList() {
        const QFontMetrics metrics(List.font());
        LineHeight = metrics.height();
        CharWidth = std::max(metrics.averageCharWidth(), 1);
        List.OnMeasureItem = [this](const QFont&, int index, int width) {
            Measured.push_back(index);
            const int chars = 120 + (index * 7919) % 80;  // 120 .. 199 characters
            const int perLine = std::max(width / CharWidth, 1);
            return ((chars + perLine - 1) / perLine) * LineHeight + 4;
        };
        List.OnDrawItem = [this](QPainter& painter, int index, const QRect& cell, bool) {
            ++Drawn;
            const QString text = QStringLiteral("Row %1: in the beginning was the Word").arg(index);
            for (int line = 0; line * LineHeight < cell.height(); ++line)
                painter.drawText(2, 2 + line * LineHeight + LineHeight - 3, text);
        };
        List.resize(500, 700);
        List.show();
        // The window must be exposed before a repaint draws.
        QApplication::processEvents();
    }
    void Paint() { List.viewport()->repaint(); }
    void Key(int key) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(&List, &press);
    }
    // Rows measured since the mark that lie outside [beforeTop - 1, beforeTop + beforeCount]
    // and [top - 1, top + VisibleCount].
    int UnseenSince(size_t mark, int beforeTop, int beforeCount) {
        const int top = List.TopIndex();
        const int count = List.VisibleCount();
        int unseen = 0;
        for (size_t i = mark; i < Measured.size(); ++i) {
            const int row = Measured[i];
            const bool before = row >= beforeTop - 1 && row <= beforeTop + beforeCount;
            const bool after = row >= top - 1 && row <= top + count;
            if (!before && !after) ++unseen;
        }
        return unseen;
    }
};

TBenchList* Bench = nullptr;

void CheckSeen(benchmark::State& state, int unseen) {
    if (unseen != 0) state.SkipWithError("a row was measured that never showed");
}

void BM_SetItemCountAndFirstPaint(benchmark::State& state) {
    TBenchList& b = *Bench;
    int unseen = 0;
    size_t measured = 0;
    for (auto _ : state) {
        const size_t mark = b.Measured.size();
        b.List.SetItemCount(RowCount);
        b.Paint();
        unseen += b.UnseenSince(mark, 0, 0);
        measured += b.Measured.size() - mark;
    }
    CheckSeen(state, unseen);
    if (b.Drawn == 0) state.SkipWithError("nothing was drawn");
    state.counters["rows_measured"] =
        benchmark::Counter(static_cast<double>(measured), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SetItemCountAndFirstPaint)->Unit(benchmark::kMillisecond);

void BM_EndFromTheTop(benchmark::State& state) {
    TBenchList& b = *Bench;
    int unseen = 0;
    for (auto _ : state) {
        state.PauseTiming();
        b.List.SetItemCount(RowCount);
        b.List.SetItemIndex(0);
        b.Paint();
        const int top = b.List.TopIndex();
        const int count = b.List.VisibleCount();
        const size_t mark = b.Measured.size();
        state.ResumeTiming();
        b.Key(Qt::Key_End);
        b.Paint();
        state.PauseTiming();
        unseen += b.UnseenSince(mark, top, count);
        if (!b.List.IsVisible(RowCount - 1, false)) state.SkipWithError("the last row is hidden");
        state.ResumeTiming();
    }
    CheckSeen(state, unseen);
}
BENCHMARK(BM_EndFromTheTop)->Unit(benchmark::kMillisecond);

void BM_PageDown(benchmark::State& state) {
    TBenchList& b = *Bench;
    b.List.SetItemCount(RowCount);
    b.List.SetItemIndex(0);
    b.Paint();
    int unseen = 0;
    for (auto _ : state) {
        if (b.List.ItemIndex() >= RowCount - 1) {
            state.PauseTiming();
            b.Key(Qt::Key_Home);
            b.Paint();
            state.ResumeTiming();
        }
        const int top = b.List.TopIndex();
        const int count = b.List.VisibleCount();
        const size_t mark = b.Measured.size();
        b.Key(Qt::Key_PageDown);
        b.Paint();
        unseen += b.UnseenSince(mark, top, count);
    }
    CheckSeen(state, unseen);
}
BENCHMARK(BM_PageDown)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TBenchList list;
    Bench = &list;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Bench = nullptr;
    return 0;
}
