// Content services: what a content frame can offer to other parts of the program, found by kind
// (0 to 7; kind 0 is a verse list the search results can add verses to). One provider, which the
// main window registers at start-up, collects the services of a kind from the open frames; the
// frames themselves answer through IContentServiceSource.
//
// Thread-safety: GUI thread only; the provider is set once at start-up.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace orinthe {

class IContentService {
  public:
    virtual ~IContentService() = default;
    // The name shown in menus that list the services.
    virtual std::string DisplayName() = 0;
};

inline constexpr uint8_t kVerseListService = 0;
inline constexpr uint8_t kMaxContentServiceKind = 7;

// Kind 0: a list that takes verses.
class IVerseListService : public IContentService {
  public:
    // Adds one verse: the source book (publisher and book number), then the Bible book, chapter
    // and verse.
    virtual void AddVerse(int32_t Pub, int32_t Book, int32_t BibleBook, int32_t Chapter,
                          int32_t Verse) = 0;
    // Whether the list takes verses now.
    virtual bool CanAddVerses() = 0;
};

using TContentServiceList = std::vector<std::shared_ptr<IContentService>>;

// A set of the kinds 0 to 7, bit n for kind n.
class TContentServiceKinds {
  public:
    constexpr TContentServiceKinds() = default;
    constexpr TContentServiceKinds(std::initializer_list<uint8_t> kinds) {
        for (uint8_t kind : kinds)
            if (kind <= kMaxContentServiceKind) FBits |= static_cast<uint8_t>(1u << kind);
    }
    // Bit n for kind n, as frames report their kinds.
    static constexpr TContentServiceKinds FromBits(uint8_t bits) {
        TContentServiceKinds kinds;
        kinds.FBits = bits;
        return kinds;
    }
    // Kinds above 7 are never in a set.
    constexpr bool Has(uint8_t Kind) const {
        return Kind <= kMaxContentServiceKind && (FBits & (1u << Kind)) != 0;
    }
    constexpr bool Empty() const { return FBits == 0; }

  private:
    uint8_t FBits = 0;
};

// What a frame answers about its services.
class IContentServiceSource {
  public:
    virtual ~IContentServiceSource() = default;
    virtual TContentServiceKinds GetServiceKinds() = 0;
    // A service of a kind in GetServiceKinds, or null.
    virtual std::shared_ptr<IContentService> GetService(uint8_t Kind) = 0;
};

// The shell's start-up owns the program's provider (TRegistered); a second one registered hides
// it while it lives.
using TContentServiceProvider = std::function<void(uint8_t Kind, TContentServiceList& List)>;

// Lets the registered provider append every service of the kind; without one the list stays as
// it is.
void GetContentServices(uint8_t Kind, TContentServiceList& List);

// The provider's walk: for each source in the order given (the main window gives its frames,
// most recently active window first) whose kinds hold Kind, its service unless that is null.
void CollectContentServices(const std::vector<IContentServiceSource*>& Sources, uint8_t Kind,
                            TContentServiceList& List);

}  // namespace orinthe
