// The backup groups: what the user's data backup holds, group by group, in the order the
// wizards list them. Each group is zipped on its own ("<name>.zip" in the backup work folder),
// with paths relative to its group folder.
#pragma once

#include <cstdint>

namespace orinthe {

struct TBackupDefinition {
    const char* Masks;  // ";"-separated
    bool Recursive;
    const char* Name;
};

struct TBackupGroupStr {
    const char* Caption;
    const char* Description;
};

inline constexpr int32_t kBackupGroupCount = 6;

inline constexpr TBackupDefinition kBackupDefinitions[kBackupGroupCount] = {
    {"*.ini;*.cfg;*.adu", false, "sys"},
    {"readingplan.xml", false, "brp"},
    {"*.*", true, "desktops"},
    {"communityusers.ini", false, "community"},
    {"*.*", true, "mydocs"},
    {"*.*", true, "mydownloads"},
};

inline constexpr TBackupGroupStr kBackupGroupStrs[kBackupGroupCount] = {
    {"System Configuration",
     "Contains the program's configuration files, such as your program options and desktop "
     "settings."},
    {"Bible Reading Plan", "Contains your current Bible Reading Planner settings."},
    {"Desktops",
     "Contains all of your desktops, which includes information such as your personal notes, "
     "highlighting, bookmarks, preference settings, window positions, etc."},
    {"Community Info", "Contains your Community login information."},
    {"My Documents",
     "Contains all the documents that you have written or stored in the My Documents folder of "
     "your library."},
    {"My Downloads", "Contains all the documents that you have downloaded from the Community "
                     "Library."},
};

}  // namespace orinthe
