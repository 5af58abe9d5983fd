// The restore's question for note files: names the notes by their book ("Bible notes", "Notes
// for " + the book's short name) instead of by file name.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "maintenance/Backups/Core/OverwritePrompters.h"

namespace orinthe {

// The short name of the library's book (its title when it has none); nullopt when the library
// does not know the book.
using TBookNameLookup = std::function<std::optional<std::string>(int32_t pub, int32_t book)>;

class TNotePrompter : public TOverwritePrompter {
  public:
    TNotePrompter(TOverwriteBox box, TBookNameLookup lookup)
        : TOverwritePrompter(std::move(box)), FLookup(std::move(lookup)) {}
    std::string FileCaption(const std::string& fileName) override;

  private:
    TBookNameLookup FLookup;
};

}  // namespace orinthe
