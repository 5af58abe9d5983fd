// The XML property stream of the program's previous version, read only: a root "propertystream"
// of "category" elements (attribute "name"), each holding "propitem" elements (attributes "key"
// and "value"). A category stands for an ini section, a propitem for one key=value line of it.
// The settings migrations read these files to turn them into ini files.
//
// Thread-safety: value types and a pure loader; any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "foundation/Containers/GlobalTypes.h"

namespace orinthe {

struct TPropitemType {
    std::string Key;
    std::string Value;
};

struct TCategoryType {
    std::string Name;
    std::vector<TPropitemType> Items;
};

struct TPropertystreamType {
    std::vector<TCategoryType> Categories;
};

// A file that is no XML property stream.
class EPropertyStreamModelError : public EInternalException {
  public:
    explicit EPropertyStreamModelError(const std::string& message) : EInternalException(message) {}
};

// What marks a file as an XML property stream: its first line holds this.
inline constexpr std::string_view kXMLSettingsMark = "?xml version=";

// The categories and items in document order. Raises EPropertyStreamModelError for text that is
// not well-formed XML or whose root is not "propertystream".
TPropertystreamType ParsePropertystream(std::string_view Text);
// The same for a file; platform::EFileError when it cannot be read.
TPropertystreamType LoadPropertystream(const std::string& FileName);

}  // namespace orinthe
