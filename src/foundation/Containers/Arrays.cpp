/*
 * Keeps fixed-size records back to back in one byte block and moves them with memmove and memcpy.
 * Insertions end in DoInsert, which makes room through Grow and SetCapacity; Add first picks the
 * place with Find, while Insert takes the caller's index and checks no order. Find halves the
 * range and so relies on the items already being in compare order. The count never exceeds the
 * capacity, and bytes beyond the count may be stale.
 */
#include "foundation/Containers/Arrays.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <utility>

#include "foundation/Containers/GlobalTypes.h"

namespace orinthe {

// Copying the bytes out puts no alignment demand on the items. Comparing instead of subtracting
// keeps extremes right: -2147483648 minus 1 would overflow.
int CompareIntegers(const void* a, const void* b) {
    int32_t x = 0;
    int32_t y = 0;
    std::memcpy(&x, a, sizeof x);
    std::memcpy(&y, b, sizeof y);
    return x < y ? -1 : (x > y ? 1 : 0);
}

TBaseArray::TBaseArray(int32_t initialCapacity, int32_t itemSize) : FItemSize(itemSize) {
    if (itemSize <= 0) {
        throw EInternalException("Arrays: invalid item size " + std::to_string(itemSize));
    }
    // Inside a constructor this runs the base version, even when a subclass overrides SetCapacity.
    SetCapacity(initialCapacity);
}

TBaseArray::~TBaseArray() {
    if (FCapacity > 0 || FCount > 0) Clear();
}

// The source ends with count and capacity 0, so its destructor has nothing to release, but its
// compare function has moved away too.
TBaseArray::TBaseArray(TBaseArray&& other) noexcept
    : FMemory(std::move(other.FMemory)),
      FCapacity(std::exchange(other.FCapacity, 0)),
      FItemSize(other.FItemSize),
      FCount(std::exchange(other.FCount, 0)),
      FSorted(other.FSorted),
      FAutoGrow(other.FAutoGrow),
      FDuplicates(other.FDuplicates),
      FCompare(std::move(other.FCompare)) {
    other.FMemory.clear();
}

TBaseArray& TBaseArray::operator=(TBaseArray&& other) {
    if (this == &other) return *this;
    // The old items are released while the old item size and count still describe them.
    Clear();
    FMemory = std::move(other.FMemory);
    other.FMemory.clear();
    FCapacity = std::exchange(other.FCapacity, 0);
    FItemSize = other.FItemSize;
    FCount = std::exchange(other.FCount, 0);
    FSorted = other.FSorted;
    FAutoGrow = other.FAutoGrow;
    FDuplicates = other.FDuplicates;
    FCompare = std::move(other.FCompare);
    return *this;
}

void TBaseArray::IndexError(int64_t index) {
    throw EArrayError("Array index out of range : " + std::to_string(index));
}

void TBaseArray::ReleaseItems(int32_t /*index*/, int32_t /*count*/) {}

// The order matters: ReleaseItems needs the items still in place, and SetCapacity refuses a
// capacity below the count, so the count drops to 0 first.
void TBaseArray::Clear() {
    if (FCount > 0) ReleaseItems(0, FCount);
    FCount = 0;
    SetCapacity(0);
}

void TBaseArray::SetCount(int32_t newCount) {
    if (newCount < 0 || newCount > MaxItems) IndexError(newCount);
    if (newCount > FCapacity) SetCapacity(newCount);
    if (newCount > FCount) {
        const auto size = static_cast<std::size_t>(FItemSize);
        // Slots past the count can hold bytes of items deleted or cut off earlier, so they are
        // zeroed even when the block did not grow.
        std::memset(FMemory.data() + static_cast<std::size_t>(FCount) * size, 0,
                    static_cast<std::size_t>(newCount - FCount) * size);
    }
    FCount = newCount;
}

void TBaseArray::SetCapacity(int32_t newCapacity) {
    // Raising here means a smaller capacity can never cut off live items.
    if (newCapacity < FCount || newCapacity > MaxItems) IndexError(newCapacity);
    if (newCapacity == FCapacity) return;
    if (newCapacity == 0) {
        // Swapping with an empty vector frees the memory; clear() would keep it allocated.
        std::vector<uint8_t>().swap(FMemory);
    } else {
        const auto size = static_cast<std::size_t>(FItemSize);
        // The new block is filled before it replaces the old one, so a failed allocation leaves
        // the array as it was.
        std::vector<uint8_t> block(static_cast<std::size_t>(newCapacity) * size);
        if (FCount > 0) {
            std::memcpy(block.data(), FMemory.data(), static_cast<std::size_t>(FCount) * size);
        }
        FMemory.swap(block);
    }
    FCapacity = newCapacity;
}

void TBaseArray::Grow() {
    // From 0 the capacity goes 4, 8, 12, 28, 44, 60, 76, 95. At MaxItems nothing can be added, and
    // the index error is raised.
    const int32_t delta = FCapacity > 64 ? FCapacity / 4 : (FCapacity > 8 ? 16 : 4);
    const int64_t wanted = std::min<int64_t>(static_cast<int64_t>(FCapacity) + delta, MaxItems);
    if (wanted == FCapacity) IndexError(static_cast<int64_t>(FCapacity) + 1);
    SetCapacity(static_cast<int32_t>(wanted));
}

void* TBaseArray::ItemAddress(int32_t i) {
    if (i < 0 || i > FCount) IndexError(i);
    return FMemory.data() + static_cast<std::size_t>(i) * static_cast<std::size_t>(FItemSize);
}

const void* TBaseArray::ItemAddress(int32_t i) const {
    if (i < 0 || i > FCount) IndexError(i);
    return FMemory.data() + static_cast<std::size_t>(i) * static_cast<std::size_t>(FItemSize);
}

void TBaseArray::Insert(int32_t index, const void* item) {
    DoInsert(index, item);
}

void TBaseArray::DoInsert(int32_t index, const void* item) {
    if (index < 0 || index > FCount) IndexError(index);
    const auto size = static_cast<std::size_t>(FItemSize);
    // The item may be one of our own, which growing would move away.
    std::vector<uint8_t> copy;
    // The copy matters without growth too, since moving the items up would shift the source bytes.
    // std::less orders pointers into unrelated blocks, which a plain < does not guarantee.
    if (!FMemory.empty() && !std::less<const void*>{}(item, FMemory.data()) &&
        std::less<const void*>{}(item, FMemory.data() + FMemory.size())) {
        const auto* bytes = static_cast<const uint8_t*>(item);
        copy.assign(bytes, bytes + size);
        item = copy.data();
    }
    if (FCount == FCapacity) {
        if (!FAutoGrow) IndexError(index);
        Grow();
        // Grow is virtual, so an override might add no room; this check keeps the move below
        // inside the block.
        if (FCount >= FCapacity) throw EArrayError("General array error.");
    }
    uint8_t* at = FMemory.data() + static_cast<std::size_t>(index) * size;
    // Nothing is overwritten here: the slot at index is vacated by the move, so no
    // ReleaseItems (releasing it would free the item that moved up).
    std::memmove(at + size, at, static_cast<std::size_t>(FCount - index) * size);
    std::memcpy(at, item, size);
    ++FCount;
}

void TBaseArray::Append(const void* item) {
    if (FSorted) throw EArrayError("Appending on a sorted array");
    Insert(FCount, item);
}

// Comparing with the last item first makes adding in ascending order cost one comparison each.
// Accepted duplicates have no fixed order among themselves: adding 20 to 20, 20 puts it last, but
// adding 20 to 20, 20, 30 puts it at index 0.
bool TBaseArray::Add(const void* item) {
    if (FCount > 0) {
        const int c = CompareAt(FCount - 1, item);
        if (c < 0) {
            DoInsert(FCount, item);
            return true;
        }
        if (c == 0) {
            switch (FDuplicates) {
                case TDuplicates::dupIgnore:
                    return false;
                case TDuplicates::dupAccept:
                    DoInsert(FCount, item);
                    return true;
                case TDuplicates::dupError:
                    throw EArrayError("Duplicate item in array");
            }
        }
    }
    int32_t index = 0;
    if (Find(item, index)) {
        if (FDuplicates == TDuplicates::dupIgnore) return false;
        if (FDuplicates == TDuplicates::dupError) throw EArrayError("Duplicate item in array");
    }
    DoInsert(index, item);
    return true;
}

void TBaseArray::Delete(int32_t i) {
    if (i < 0 || i >= FCount) IndexError(i);
    // Called before the move, while the item's bytes are still at index i. The capacity stays as
    // it is.
    ReleaseItems(i, 1);
    const auto size = static_cast<std::size_t>(FItemSize);
    uint8_t* at = FMemory.data() + static_cast<std::size_t>(i) * size;
    std::memmove(at, at + size, static_cast<std::size_t>(FCount - i - 1) * size);
    --FCount;
}

int TBaseArray::CompareAt(int32_t i, const void* key) const {
    if (!FCompare) throw EInternalException("Arrays: the array has no compare function");
    return FCompare(
        FMemory.data() + static_cast<std::size_t>(i) * static_cast<std::size_t>(FItemSize), key);
}

// With 10, 20, 30 and key 25, lo ends at 2, the place for 25. With 10, 20, 20, 20, 30 and key 20,
// the first probe hits index 2; accepted duplicates search on to the left and give 1.
bool TBaseArray::Find(const void* item, int32_t& index) const {
    int32_t lo = 0;
    int32_t hi = FCount - 1;
    bool found = false;
    while (lo <= hi) {
        const int32_t mid = lo + (hi - lo) / 2;
        const int c = CompareAt(mid, item);
        if (c < 0) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
            if (c == 0) {
                found = true;
                // With hi already at mid - 1, this ends the loop and leaves mid as the result.
                if (FDuplicates != TDuplicates::dupAccept) lo = mid;
            }
        }
    }
    index = lo;
    return found;
}

// The Sorted flag is taken on trust: if set while the items are out of order, a present item can
// be missed. The linear search needs no order and returns the first match.
int32_t TBaseArray::IndexOf(const void* item) const {
    if (FSorted) {
        int32_t index = 0;
        return Find(item, index) ? index : -1;
    }
    for (int32_t i = 0; i < FCount; ++i) {
        if (CompareAt(i, item) == 0) return i;
    }
    return -1;
}

}  // namespace orinthe
