// The program-wide notice board of file changes. Parts register a handler for a folder and the
// kinds of change they care about; whoever adds, changes or removes a file in such a folder
// posts a notice, and every matching handler is called at once. A handler receives the notices
// for files in its folder and in every folder below it.
//
// The one notifier of the program (FileNotifier()) is made at start-up before the library
// manager and freed at shutdown. Handlers are unregistered by their owners before they go.
//
// Thread-safety: GUI thread only; handlers are called synchronously from Notify.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace orinthe {

enum class TFileChangeKind : uint8_t {
    fcAdded = 0,    // a file appeared
    fcChanged = 1,  // its date changed
    fcRemoved = 2,  // it vanished
};

// A set of change kinds.
class TFileChangeKinds {
  public:
    constexpr TFileChangeKinds() = default;
    constexpr TFileChangeKinds(std::initializer_list<TFileChangeKind> kinds) {
        for (TFileChangeKind k : kinds) FBits |= Bit(k);
    }
    static constexpr TFileChangeKinds All() {
        return {TFileChangeKind::fcAdded, TFileChangeKind::fcChanged, TFileChangeKind::fcRemoved};
    }
    constexpr bool Contains(TFileChangeKind kind) const { return (FBits & Bit(kind)) != 0; }
    constexpr uint8_t Bits() const { return FBits; }

  private:
    static constexpr uint8_t Bit(TFileChangeKind k) {
        return static_cast<uint8_t>(1u << static_cast<uint8_t>(k));
    }
    uint8_t FBits = 0;
};

namespace notifier_detail {

class THandlerBase {
  public:
    virtual ~THandlerBase() = default;
    virtual void Call(const std::string& fileName, TFileChangeKind kind) const = 0;
    virtual bool Same(const THandlerBase& other) const = 0;
};

template <class B>
class TMethodHandler final : public THandlerBase {
  public:
    using TMethod = void (B::*)(const std::string& fileName, TFileChangeKind kind);
    TMethodHandler(B* object, TMethod method) : FObject(object), FMethod(method) {}
    void Call(const std::string& fileName, TFileChangeKind kind) const override {
        (FObject->*FMethod)(fileName, kind);
    }
    bool Same(const THandlerBase& other) const override {
        const auto* o = dynamic_cast<const TMethodHandler*>(&other);
        return o && o->FObject == FObject && o->FMethod == FMethod;
    }

  private:
    B* FObject;
    TMethod FMethod;
};

}  // namespace notifier_detail

// A handler: a member function (FileName, Kind) of an object. Two handlers are the same when
// they name the same function of the same object.
class TFileChangeEvent {
  public:
    template <class C, class B>
    TFileChangeEvent(C* object,
                     void (B::*method)(const std::string& fileName, TFileChangeKind kind)) {
        static_assert(std::is_base_of_v<B, C>, "the method must belong to the object's class");
        FImpl = std::make_shared<notifier_detail::TMethodHandler<B>>(object, method);
    }
    void operator()(const std::string& fileName, TFileChangeKind kind) const {
        FImpl->Call(fileName, kind);
    }
    friend bool operator==(const TFileChangeEvent& a, const TFileChangeEvent& b) {
        return a.FImpl->Same(*b.FImpl);
    }

  private:
    std::shared_ptr<const notifier_detail::THandlerBase> FImpl;
};

class TFileNotifier {
  public:
    // Registers the handler for the folder (stored without its trailing "/") and the kinds, in
    // front of the earlier registrations. A handler registered already keeps its registration,
    // whatever folder and kinds it had.
    void Register(const std::string& folder, TFileChangeKinds kinds,
                  const TFileChangeEvent& handler);
    // Removes the handler's registration; an unknown handler is ignored. Safe inside Notify: a
    // handler removed before its turn is not called.
    void Unregister(const TFileChangeEvent& handler);
    // Its position, newest registration first; -1 when absent.
    int32_t IndexOfHandler(const TFileChangeEvent& handler) const;
    int32_t Count() const { return static_cast<int32_t>(FHandlers.size()); }

    // Calls, newest registration first, every handler registered for the kind whose folder is
    // the file's folder or a folder above it (whole folder names: "/a/Docs" does not see
    // "/a/Docs2/x"). Handlers registered meanwhile wait for the next notice. An exception from a
    // handler reaches the caller and the remaining handlers are not called.
    void Notify(const std::string& fileName, TFileChangeKind kind) const;

  private:
    struct THandler {
        std::string Folder;
        TFileChangeKinds Kinds;
        TFileChangeEvent Handler;
        bool Removed = false;
    };

    // Oldest registration first.
    std::vector<std::shared_ptr<THandler>> FHandlers;
};

// Whether the file's folder begins with the folder's text (the folder may end with "/"): files
// below it match, and so do files of a sibling folder whose name begins the same.
bool FileIsInFolder(const std::string& fileName, const std::string& folder);

// The program's notifier; null before CreateFileNotifier and after FreeFileNotifier.
TFileNotifier* FileNotifier();
void CreateFileNotifier();
void FreeFileNotifier();

}  // namespace orinthe
