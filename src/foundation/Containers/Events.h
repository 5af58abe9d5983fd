// TEvent: a multicast notification. Listeners subscribe a member function of an object; the
// owner fires the event with a sender, and every subscribed handler is called in the order of
// subscription. A handler is the pair (object, member function): the same pair is held once,
// and the same function on two objects is two handlers. The event never owns the listeners;
// a listener removes itself before it is destroyed. GUI thread only; no locking.
//
//   class TBookList {
//   public:
//       explicit TBookList(TLibraryManager& m) : FManager(m) {
//           m.OnChanged.Add(this, &TBookList::LibraryChanged);
//       }
//       ~TBookList() { FManager.OnChanged.Remove(this, &TBookList::LibraryChanged); }
//       void LibraryChanged(TLibraryManager* sender);
//   };
#pragma once

#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

namespace orinthe {

namespace events_detail {

class THandler {
  public:
    virtual ~THandler() = default;
    virtual void Call(void* sender) const = 0;
    virtual bool Same(const THandler& other) const = 0;

    // Set when the handler is removed, so that a firing already under way skips it.
    bool Removed = false;
};

template <class B, class TSender>
class TMethodHandler final : public THandler {
  public:
    using TMethod = void (B::*)(TSender* sender);
    TMethodHandler(B* object, TMethod method) : FObject(object), FMethod(method) {}

    void Call(void* sender) const override { (FObject->*FMethod)(static_cast<TSender*>(sender)); }
    bool Same(const THandler& other) const override {
        const auto* o = dynamic_cast<const TMethodHandler*>(&other);
        return o && o->FObject == FObject && o->FMethod == FMethod;
    }

  private:
    B* FObject;
    TMethod FMethod;
};

// The untyped list behind TEvent.
class TEventCore {
  public:
    TEventCore() = default;
    ~TEventCore();
    TEventCore(const TEventCore&) = delete;
    TEventCore& operator=(const TEventCore&) = delete;

    void Add(std::shared_ptr<THandler> handler);
    void Remove(const THandler& key);
    int32_t IndexOf(const THandler& key) const;
    void Fire(void* sender) const;
    int32_t Count() const { return static_cast<int32_t>(FHandlers.size()); }

  private:
    std::vector<std::shared_ptr<THandler>> FHandlers;
};

[[noreturn]] void NoObject();

}  // namespace events_detail

// Handlers are member functions void (TSender* sender) of the listener's class (or a base).
template <class TSender = void>
class TEvent {
  public:
    // Appends the handler unless the pair is already subscribed.
    template <class C, class B>
    void Add(C* object, void (B::*method)(TSender* sender)) {
        static_assert(std::is_base_of_v<B, C>, "the method must belong to the object's class");
        if (!object) events_detail::NoObject();
        FCore.Add(std::make_shared<events_detail::TMethodHandler<B, TSender>>(object, method));
    }

    // Removes the pair; a pair not subscribed is ignored. Safe inside a handler of this event:
    // a removed handler that was not yet called in that firing is not called.
    template <class C, class B>
    void Remove(C* object, void (B::*method)(TSender* sender)) {
        static_assert(std::is_base_of_v<B, C>, "the method must belong to the object's class");
        FCore.Remove(events_detail::TMethodHandler<B, TSender>(object, method));
    }

    // The position of the pair in subscription order, or -1.
    template <class C, class B>
    int32_t IndexOf(C* object, void (B::*method)(TSender* sender)) const {
        static_assert(std::is_base_of_v<B, C>, "the method must belong to the object's class");
        return FCore.IndexOf(events_detail::TMethodHandler<B, TSender>(object, method));
    }

    // Calls the handlers subscribed when firing starts, in order, each with sender. Handlers
    // added meanwhile wait for the next firing. An exception from a handler propagates and the
    // handlers after it are not called.
    void Fire(TSender* sender) const {
        FCore.Fire(const_cast<void*>(static_cast<const void*>(sender)));
    }

    int32_t Count() const { return FCore.Count(); }

  private:
    events_detail::TEventCore FCore;
};

}  // namespace orinthe
