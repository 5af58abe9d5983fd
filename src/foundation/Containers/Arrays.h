// Growable arrays of fixed-size records kept in one block, placed and searched by a compare
// function. TBaseArray works on raw item bytes; TRecordArray<T> is the typed front that the
// readers' tables and the index writer use. Not thread-safe.
//
// Records move by their bytes, so TRecordArray takes trivially copyable types only. A subclass
// whose records own something releases it in ReleaseItems and must call Clear() in its own
// destructor (the base destructor can no longer reach the override).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace orinthe {

// The errors of TBaseArray.
class EArrayError : public std::runtime_error {
  public:
    explicit EArrayError(const std::string& message) : std::runtime_error(message) {}
};

// What Add does with an item equal to one present.
enum class TDuplicates : uint8_t { dupIgnore = 0, dupAccept = 1, dupError = 2 };

// Negative when the item sorts before the key, 0 when equal, positive after.
using TArrayCompare = std::function<int(const void* item, const void* key)>;

// A compare function for items that begin with a signed 32-bit integer: -1, 0 or 1.
int CompareIntegers(const void* a, const void* b);

class TBaseArray {
  public:
    // The most items an array holds.
    static constexpr int32_t MaxItems = 0x7FFFFFF;

    TBaseArray(int32_t initialCapacity, int32_t itemSize);
    virtual ~TBaseArray();
    TBaseArray(const TBaseArray&) = delete;
    TBaseArray& operator=(const TBaseArray&) = delete;
    TBaseArray(TBaseArray&& other) noexcept;
    TBaseArray& operator=(TBaseArray&& other);

    // Releases every item and frees the block.
    void Clear();

    int32_t Count() const { return FCount; }
    // New items are zero-filled; shrinking does not release the items cut off.
    void SetCount(int32_t newCount);
    int32_t Capacity() const { return FCapacity; }
    virtual void SetCapacity(int32_t newCapacity);
    // Capacity plus a quarter above 64 items, 16 above 8, else 4.
    virtual void Grow();
    int32_t ItemSize() const { return FItemSize; }

    // Set by the owner when the items are in compare order; IndexOf then searches by halves.
    bool Sorted() const { return FSorted; }
    void SetSorted(bool sorted) { FSorted = sorted; }
    TDuplicates Duplicates() const { return FDuplicates; }
    void SetDuplicates(TDuplicates duplicates) { FDuplicates = duplicates; }
    // On by default. When off, inserting into a full array raises the index error.
    bool AutoGrow() const { return FAutoGrow; }
    void SetAutoGrow(bool autoGrow) { FAutoGrow = autoGrow; }
    const TArrayCompare& Compare() const { return FCompare; }
    void SetCompare(TArrayCompare compare) { FCompare = std::move(compare); }

    // The address of item i; i may equal the count (just past the last item).
    void* ItemAddress(int32_t i);
    const void* ItemAddress(int32_t i) const;

    // Copies ItemSize bytes from item in at index (0..count); the items from there move up.
    void Insert(int32_t index, const void* item);
    // Insert at the end; refused on a sorted array.
    void Append(const void* item);
    // Inserts at the item's sorted place (whether or not Sorted is set). Returns false when an
    // equal item is present and duplicates are ignored; raises when they are an error.
    bool Add(const void* item);
    // Removes item i (0..count-1).
    virtual void Delete(int32_t i);
    // Binary search. index is the first equal item when duplicates are accepted, otherwise the
    // equal item the search met; when none is equal, the place where the item would go.
    bool Find(const void* item, int32_t& index) const;
    // The index of an item equal to item, or -1: a linear search unless Sorted is set.
    virtual int32_t IndexOf(const void* item) const;

    // Raises "Array index out of range : <index>".
    [[noreturn]] static void IndexError(int64_t index);

  protected:
    // Called before items are removed or overwritten; does nothing here.
    virtual void ReleaseItems(int32_t index, int32_t count);
    virtual void DoInsert(int32_t index, const void* item);

    uint8_t* Block() { return FMemory.data(); }
    const uint8_t* Block() const { return FMemory.data(); }

  private:
    int CompareAt(int32_t i, const void* key) const;

    std::vector<uint8_t> FMemory;  // FCapacity * FItemSize bytes
    int32_t FCapacity = 0;
    int32_t FItemSize = 0;
    int32_t FCount = 0;
    bool FSorted = false;
    bool FAutoGrow = true;
    TDuplicates FDuplicates = TDuplicates::dupIgnore;
    TArrayCompare FCompare;
};

// A TBaseArray of records of type T, compared by a typed function.
template <class T>
class TRecordArray : public TBaseArray {
    static_assert(std::is_trivially_copyable_v<T>, "records move by their bytes");
    static_assert(alignof(T) <= alignof(std::max_align_t));

  public:
    using TCompare = std::function<int(const T& item, const T& key)>;

    explicit TRecordArray(int32_t initialCapacity = 0, TCompare compare = {},
                          TDuplicates duplicates = TDuplicates::dupIgnore)
        : TBaseArray(initialCapacity, static_cast<int32_t>(sizeof(T))) {
        SetCompare(std::move(compare));
        SetDuplicates(duplicates);
    }

    using TBaseArray::SetCompare;
    void SetCompare(TCompare compare) {
        if (!compare) {
            TBaseArray::SetCompare(nullptr);
            return;
        }
        TBaseArray::SetCompare([compare = std::move(compare)](const void* item, const void* key) {
            return compare(*static_cast<const T*>(item), *static_cast<const T*>(key));
        });
    }

    // Item i (0..count-1); anything else raises the index error.
    T& Items(int32_t i) {
        CheckIndex(i);
        return *static_cast<T*>(ItemAddress(i));
    }
    const T& Items(int32_t i) const {
        CheckIndex(i);
        return *static_cast<const T*>(ItemAddress(i));
    }
    T& operator[](int32_t i) { return Items(i); }
    const T& operator[](int32_t i) const { return Items(i); }

    void Insert(int32_t index, const T& item) { TBaseArray::Insert(index, &item); }
    void Append(const T& item) { TBaseArray::Append(&item); }
    bool Add(const T& item) { return TBaseArray::Add(&item); }
    bool Find(const T& item, int32_t& index) const { return TBaseArray::Find(&item, index); }
    int32_t IndexOf(const T& item) const { return TBaseArray::IndexOf(&item); }
    using TBaseArray::IndexOf;

    T* begin() { return reinterpret_cast<T*>(Block()); }
    T* end() { return begin() + Count(); }
    const T* begin() const { return reinterpret_cast<const T*>(Block()); }
    const T* end() const { return begin() + Count(); }

  private:
    void CheckIndex(int32_t i) const {
        if (i < 0 || i >= Count()) IndexError(i);
    }
};

}  // namespace orinthe
