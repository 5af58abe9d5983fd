// Where the user's notes on a book are kept: one HTML file per book in the current desktop's
// folder, and one file that all Bibles share. The file need not exist; callers test for it.
// Pure functions; safe from any thread.
#pragma once

#include <cstdint>
#include <string>

namespace orinthe {

inline constexpr const char* kBibleNotesName = "bible";
inline constexpr const char* kNotesFileExt = ".html";

// DesktopFolder ("/" added when missing), then "<publisher>-<book without its sign>" when
// PerBook, else "bible" (the file all Bibles share), then ".html".
std::string GetNoteFileName(const std::string& desktopFolder, int32_t publisher, int32_t book,
                            bool perBook);

}  // namespace orinthe
