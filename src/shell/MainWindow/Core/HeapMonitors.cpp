#include "shell/MainWindow/Core/HeapMonitors.h"

#include <malloc.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

#include "foundation/GlobalUtils.h"

namespace orinthe {

namespace {

std::atomic<int64_t> Blocks{0};
std::atomic<int64_t> Bytes{0};
std::atomic<bool> ShowCounts{false};

void* Allocate(std::size_t size, std::size_t alignment) {
    if (size == 0) size = 1;
    void* p = nullptr;
    if (alignment <= alignof(std::max_align_t)) {
        p = std::malloc(size);
    } else if (posix_memalign(&p, alignment, size) != 0) {
        p = nullptr;
    }
    if (p) {
        Blocks.fetch_add(1, std::memory_order_relaxed);
        Bytes.fetch_add(static_cast<int64_t>(malloc_usable_size(p)), std::memory_order_relaxed);
    }
    return p;
}

void Release(void* p) noexcept {
    if (!p) return;
    Blocks.fetch_sub(1, std::memory_order_relaxed);
    Bytes.fetch_sub(static_cast<int64_t>(malloc_usable_size(p)), std::memory_order_relaxed);
    std::free(p);
}

void* AllocateOrThrow(std::size_t size, std::size_t alignment) {
    for (;;) {
        if (void* p = Allocate(size, alignment)) return p;
        std::new_handler handler = std::get_new_handler();
        if (!handler) throw std::bad_alloc();
        handler();
    }
}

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

}  // namespace orinthe

using orinthe::AllocateOrThrow;
using orinthe::Release;

void* operator new(std::size_t size) {
    return AllocateOrThrow(size, 0);
}
void* operator new[](std::size_t size) {
    return AllocateOrThrow(size, 0);
}
void* operator new(std::size_t size, std::align_val_t align) {
    return AllocateOrThrow(size, static_cast<std::size_t>(align));
}
void* operator new[](std::size_t size, std::align_val_t align) {
    return AllocateOrThrow(size, static_cast<std::size_t>(align));
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return AllocateOrThrow(size, 0);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return AllocateOrThrow(size, 0);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept {
    Release(p);
}
void operator delete[](void* p) noexcept {
    Release(p);
}
void operator delete(void* p, std::size_t) noexcept {
    Release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    Release(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    Release(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    Release(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    Release(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    Release(p);
}
