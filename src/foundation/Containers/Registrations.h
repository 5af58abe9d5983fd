// One instance a layer object owns and the accessors of its module find. The owner's member
// makes it (Emplace, Adopt), registers it while it lives and frees it with the member, so the
// owner's destructor frees its instances in reverse order. A second registration of the same
// type (a test's fake) hides the first until it goes; Current() then sees the first again.
//
// Thread-safety: made and freed on one thread; Current() reads a plain pointer, like the
// accessor it stands behind.
#pragma once

#include <memory>
#include <utility>

namespace orinthe {

template <class T>
class TRegistered {
  public:
    TRegistered() = default;
    ~TRegistered() { Reset(); }
    TRegistered(const TRegistered&) = delete;
    TRegistered& operator=(const TRegistered&) = delete;

    // Makes the instance (freeing the one before) and registers it.
    template <class... A>
    T& Emplace(A&&... args) {
        return *Adopt(std::make_unique<T>(std::forward<A>(args)...));
    }
    // Takes a made instance, a derived one too; null only frees.
    T* Adopt(std::unique_ptr<T> value) {
        Reset();
        if (!value) return nullptr;
        FPrevious = Slot();
        FValue = std::move(value);
        Slot() = FValue.get();
        return FValue.get();
    }
    // Unregisters, then frees: while the instance's destructor runs, Current() no longer
    // returns it.
    void Reset() {
        if (!FValue) return;
        if (Slot() == FValue.get()) Slot() = FPrevious;
        FPrevious = nullptr;
        FValue.reset();
    }

    T* Get() const { return FValue.get(); }
    T* operator->() const { return FValue.get(); }
    T& operator*() const { return *FValue; }
    explicit operator bool() const { return FValue != nullptr; }

    // The registered instance of the program, or null.
    static T* Current() { return Slot(); }

  private:
    static T*& Slot() {
        static T* current = nullptr;
        return current;
    }

    std::unique_ptr<T> FValue;
    T* FPrevious = nullptr;
};

}  // namespace orinthe
