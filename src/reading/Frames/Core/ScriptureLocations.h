// The location box of Bible and commentary windows: the list of Bible-book names the shown book
// holds, filtered by what the user typed, the window's current location, and the location read
// back from the box (a whole reference, a chapter number, or ":" / "." and a verse number).
//
// Thread-safety: GUI thread only, like the reader it holds.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Readers/ReaderIntf.h"
#include "foundation/Scripture/BibleTypes.h"
#include "shell/Controls/Core/ListManagerIntf.h"

namespace orinthe {

// The edit that shows the location; the frame implements it over its toolbar's box.
class ILocationBox {
  public:
    virtual ~ILocationBox() = default;
    // Shows the text, selected entirely.
    virtual void ShowText(const std::string& Text) = 0;
};

class TScriptureLocation : public IListManager {
  public:
    // A null reader lists every Bible book.
    explicit TScriptureLocation(std::shared_ptr<IBookReader> Reader);

    void SetFilter(const std::string& Filter) override;
    int32_t GetCount() override;
    std::string GetItem(int32_t Index) override;
    // 0 full names, 1 short names; other values are ignored.
    void SetNameStyle(uint8_t Style) override;

    void SetEdit(ILocationBox* Edit) { FEdit = Edit; }
    TVerseRef Location() const { return FLocation; }
    // Empty for an invalid location, else "John 3:16".
    std::string GetLocationText() const;
    // Reads the box's text and makes it current; false (the box restored) when it is no
    // location. A chapter or verse above 255 is no location.
    bool ParseLocation(const std::string& Text);
    void SetLocation(TVerseRef Location);
    void ShowLocation();

  private:
    std::shared_ptr<IBookReader> FReader;
    ILocationBox* FEdit = nullptr;
    TVerseRef FLocation = 0;
    std::vector<std::string> FNames;
    uint8_t FNameStyle = 0;
};

}  // namespace orinthe
