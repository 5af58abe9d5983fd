// The property file of a cross-reference collection: a small text file with the extension
// ".mxp" beside the collection's data files, one "name=value" pair a line:
//
//   title=Treasury of Scripture Knowledge
//   books=...            the Bible books the collection covers, kept as text
//   pubnum=0             decimal; 0 when missing or no number
//   booknum=893
//
// Names compare without regard to case; the first line of a name counts; other lines are
// ignored. Older files carry no valid identifier: their title then names it from a fixed table.
// Texts come out as UTF-8 (a file that is no valid UTF-8 is read as Windows-1252).
//
// Thread-safety: the loaders keep no state; a loaded object is read-only.
#pragma once

#include <istream>
#include <memory>
#include <string>
#include <string_view>

#include "foundation/Books/MorvaTypes.h"

namespace orinthe {

inline constexpr const char* kXRefPropertiesExt = ".mxp";

class IMXPProperties {
  public:
    virtual ~IMXPProperties() = default;
    virtual TBookID GetBookID() const = 0;
    virtual std::string GetTitle() const = 0;
    virtual std::string GetBooks() const = 0;
};

using IMXPPropertiesPtr = std::shared_ptr<const IMXPProperties>;

class TMXPFile final : public IMXPProperties {
  public:
    TBookID GetBookID() const override { return BookID; }
    std::string GetTitle() const override { return Title; }
    std::string GetBooks() const override { return Books; }

    TBookID BookID;
    std::string Title;
    std::string Books;
};

// The properties of the file; a missing file gives empty values and the identifier (0, 0).
// Raises platform::EFileError for a file that exists but cannot be read.
IMXPPropertiesPtr LoadMXPFile(const std::string& fileName);
// The same from the bytes of a file (a package member).
IMXPPropertiesPtr LoadMXPText(std::string_view text);
IMXPPropertiesPtr LoadMXPStream(std::istream& stream);

}  // namespace orinthe
