// The heap monitor: the program's global operator new and delete count the blocks and bytes in
// use (sizes as malloc_usable_size gives them), in 64-bit atomics, from every thread and for the
// whole run. The switch "HM" (written "/HM" or "-HM", in any case) only decides whether the main
// window shows the counts.
//
// Thread-safety: the counters are safe from any thread.
#pragma once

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

}  // namespace orinthe
