// One instance a layer object owns and the accessors of its module find. The owner's member
// makes it (Emplace, Adopt), registers it while it lives and frees it with the member, so the
// owner's destructor frees its instances in reverse order. A second registration of the same
// type (a test's fake) hides the first until it goes; Current() then sees the first again, whatever order they go in.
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
        FValue = std::move(value);
        FBelow = Top();
        if (FBelow) FBelow->FAbove = this;
        // A local registration (a test's) leaves the chain in its destructor.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdangling-pointer"
#endif
        Top() = this;
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
        return FValue.get();
    }
    // Unregisters, then frees: while the instance's destructor runs, Current() no longer
    // returns it. Registrations may go in any order: the others stay registered.
    void Reset() {
        if (!FValue) return;
        if (FAbove)
            FAbove->FBelow = FBelow;
        else
            Top() = FBelow;
        if (FBelow) FBelow->FAbove = FAbove;
        FAbove = FBelow = nullptr;
        FValue.reset();
    }

    T* Get() const { return FValue.get(); }
    T* operator->() const { return FValue.get(); }
    T& operator*() const { return *FValue; }
    explicit operator bool() const { return FValue != nullptr; }

    // The registered instance of the program (the latest one living), or null.
    static T* Current() { return Top() ? Top()->FValue.get() : nullptr; }

  private:
    static TRegistered*& Top() {
        static TRegistered* top = nullptr;
        return top;
    }

    std::unique_ptr<T> FValue;
    // The registrations living before and after this one.
    TRegistered* FBelow = nullptr;
    TRegistered* FAbove = nullptr;
};

}  // namespace orinthe
