// The headword list of a word book as the headword combo reads it: the reader's headword list
// (IMainTopics) filtered by the typed text, its rows shown in display form, and a chosen row
// mapped to its row in the whole list, so the frame gets a headword that does not depend on the
// filter. Filters use the program's headword cache; a cache that fails is logged and the list is
// filtered without it, so a read-only or damaged cache never stops the typing.
//
// Thread-safety: GUI thread only, like the reader it reads.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/Readers/ReaderIntf.h"
#include "shell/Controls/Core/ListManagerIntf.h"

namespace orinthe {

class TWordListManager : public IListManager, public IListIndexMap {
  public:
    // The cache the filters pass on; it may raise (no shared folder, a failed version check).
    using TCacheSource = std::function<std::shared_ptr<ITOCCache>()>;

    // The reader's headword list; the program's cache unless another source is given.
    explicit TWordListManager(std::shared_ptr<IBookReader> reader, TCacheSource cache = {});

    // "*" lists every headword of the current group; an empty text lists none.
    void SetFilter(const std::string& text) override;
    int32_t GetCount() override;
    // Empty below 0 and past the end.
    std::string GetItem(int32_t index) override;
    void SetNameStyle(uint8_t) override {}
    // The row of the whole list ("*") that the filtered row stands for.
    int32_t MapIndex(int32_t index) override;

    TBookID GetBookID() const { return FBookID; }
    IMainTopics& Topics() const { return *FTopics; }
    // Whether a cache failure was met (the list then filters without the cache).
    bool CacheFailed() const { return FCacheFailed; }

  private:
    std::shared_ptr<IBookReader> FReader;
    std::shared_ptr<IMainTopics> FTopics;
    TCacheSource FCache;
    TBookID FBookID;
    bool FCacheFailed = false;
};

}  // namespace orinthe
