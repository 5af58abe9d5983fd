// The program's global operator new and delete, over the heap monitor's counters
// (shell/MainWindow/Core/HeapMonitors.h). Linked into the program only, never into a test binary
// or a sanitizer build, whose allocators must stay their own.
#include <cstddef>
#include <new>

#include "shell/MainWindow/Core/HeapMonitors.h"

namespace {

// Follows the standard's new-handler protocol: after a failed allocation the installed handler
// runs and the request is tried again, until it succeeds, the handler throws or none is installed.
// The handler is fetched anew on each pass because it may replace or remove itself.
void* AllocateOrThrow(std::size_t size, std::size_t alignment) {
    for (;;) {
        if (void* p = orinthe::HeapMonitorAllocate(size, alignment)) return p;
        std::new_handler handler = std::get_new_handler();
        if (!handler) throw std::bad_alloc();
        handler();
    }
}

// The catch takes everything, since a new-handler may throw other types than bad_alloc, and an
// exception leaving a noexcept function would end the program.
void* AllocateOrNull(std::size_t size) noexcept {
    try {
        return AllocateOrThrow(size, 0);
    } catch (...) {
        return nullptr;
    }
}

}  // namespace

void* operator new(std::size_t size) {
    return AllocateOrThrow(size, 0);
}
void* operator new[](std::size_t size) {
    return AllocateOrThrow(size, 0);
}
// The plain forms pass 0 as the alignment; here the caller's value goes through, so
// align_val_t(64) arrives as 64.
void* operator new(std::size_t size, std::align_val_t align) {
    return AllocateOrThrow(size, static_cast<std::size_t>(align));
}
void* operator new[](std::size_t size, std::align_val_t align) {
    return AllocateOrThrow(size, static_cast<std::size_t>(align));
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return AllocateOrNull(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return AllocateOrNull(size);
}
// Every delete form below hands over the pointer alone, null included. Size and alignment are
// dropped, so HeapMonitorRelease has to manage without them for blocks from any of the new forms.
void operator delete(void* p) noexcept {
    orinthe::HeapMonitorRelease(p);
}
void operator delete[](void* p) noexcept {
    orinthe::HeapMonitorRelease(p);
}
void operator delete(void* p, std::size_t) noexcept {
    orinthe::HeapMonitorRelease(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    orinthe::HeapMonitorRelease(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    orinthe::HeapMonitorRelease(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    orinthe::HeapMonitorRelease(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    orinthe::HeapMonitorRelease(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    orinthe::HeapMonitorRelease(p);
}
