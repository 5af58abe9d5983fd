// The server's list of downloadable books with their package sizes: the page
// "downloadablebooks.asp", one line "<pub>-<book>=<size>" per book. A book missing from it is not
// yet available for download. A failed fetch gives an empty list.
//
// Thread-safety: Load blocks for the transfer; run it off the GUI thread. A loaded list is
// read-only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Books/MorvaTypes.h"

namespace orinthe {

inline constexpr const char* kDownloadableBooksPage = "downloadablebooks.asp";
inline constexpr const char* kDownloadingBookListText = "Downloading book list...";

class TDownloadBookSizes {
  public:
    struct TBook {
        TBookID BookID;
        // -1 when the listed value is no number.
        int64_t Size = -1;
    };

    // Fetches the list at once.
    TDownloadBookSizes();
    // A list from lines already at hand.
    explicit TDownloadBookSizes(const std::vector<std::string>& lines);

    // Fetches the page, with the busy box of the connection UI.
    void Load();
    // Replaces the list with the lines of the page.
    void Parse(const std::vector<std::string>& lines);
    // The size of the first listed book with that identifier; -1 when none.
    int64_t GetSize(TBookID id) const;
    const std::vector<TBook>& Books() const { return FBooks; }

  private:
    std::vector<TBook> FBooks;
};

}  // namespace orinthe
