/*
 * Allocates and frees blocks for the program's operators and, while the monitor is on, keeps
 * totals of blocks and bytes. The counters are atomics with relaxed order, which suffices because
 * no other data is published through them.
 */
#include "shell/MainWindow/Core/HeapMonitors.h"

#include <malloc.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>

#include "foundation/GlobalUtils.h"

namespace orinthe {

namespace {

std::atomic<int64_t> Blocks{0};
std::atomic<int64_t> Bytes{0};
std::atomic<bool> ShowCounts{false};

}  // namespace

bool HeapMonitorSwitch(const std::vector<std::string>& params) {
    for (const std::string& p : params)
        if (SameTextNoCase(p, "/HM") || SameTextNoCase(p, "-HM")) return true;
    return false;
}

bool HeapMonitorOn() {
    return ShowCounts.load();
}

void SetHeapMonitorOn(bool on) {
    ShowCounts.store(on);
}

int64_t HeapBlockCount() {
    return Blocks.load(std::memory_order_relaxed);
}

int64_t HeapByteCount() {
    return Bytes.load(std::memory_order_relaxed);
}

void* HeapMonitorAllocate(std::size_t size, std::size_t alignment) noexcept {
    // malloc(0) may return null, which a caller would take for a lack of memory.
    if (size == 0) size = 1;
    void* p = nullptr;
    if (alignment <= alignof(std::max_align_t)) {
        p = std::malloc(size);
    } else if (posix_memalign(&p, alignment, size) != 0) {
        p = nullptr;
    }
    if (p && ShowCounts.load(std::memory_order_relaxed)) {
        Blocks.fetch_add(1, std::memory_order_relaxed);
        // The usable size can be larger than the size asked for; release gets only the pointer, so
        // both sides measure with the same call.
        Bytes.fetch_add(static_cast<int64_t>(malloc_usable_size(p)), std::memory_order_relaxed);
    }
    return p;
}

void HeapMonitorRelease(void* p) noexcept {
    if (!p) return;
    if (ShowCounts.load(std::memory_order_relaxed)) {
        Blocks.fetch_sub(1, std::memory_order_relaxed);
        // Read before the free below, after which the block may no longer be asked for its size.
        Bytes.fetch_sub(static_cast<int64_t>(malloc_usable_size(p)), std::memory_order_relaxed);
    }
    std::free(p);
}

}  // namespace orinthe
