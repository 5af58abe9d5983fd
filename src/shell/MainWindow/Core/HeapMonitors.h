// The heap monitor: with the switch "HM" (written "/HM" or "-HM", in any case) the program's
// global operator new and delete (src/HeapOperators.cpp, linked into the program only, and not
// into a sanitizer build) count the blocks and bytes in use (sizes as malloc_usable_size gives
// them) in 64-bit atomics, from every thread, and the main window shows the counts. Without the
// switch nothing is counted; test binaries keep the standard operators.
//
// Thread-safety: the counters are safe from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace orinthe {

// Whether the parameters hold "/HM" or "-HM" (any case); the bare word does not count.
bool HeapMonitorSwitch(const std::vector<std::string>& params);

bool HeapMonitorOn();
void SetHeapMonitorOn(bool on);
int64_t HeapBlockCount();
int64_t HeapByteCount();

// What the program's operators call: a block from malloc (posix_memalign for an alignment above
// that of max_align_t), null when there is no memory; counted while the monitor is on.
void* HeapMonitorAllocate(std::size_t size, std::size_t alignment) noexcept;
void HeapMonitorRelease(void* p) noexcept;

}  // namespace orinthe
