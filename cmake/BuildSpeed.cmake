# How fast a build is: the compiler cache, precompiled headers, the linker and the debug info.
# Included at the top, before any target.

# The compiler cache. Precompiled headers are cached only with these sloppiness settings: the
# header of a target is compiled with the target's definitions and just before its units, and
# none of our units reads __DATE__ or __TIME__. They are passed in the launcher's environment,
# so a cache of any configuration (CI's cold one too) caches them.
find_program(CCACHE_PROGRAM ccache)
find_program(ORINTHE_ENV_PROGRAM env)
if(CCACHE_PROGRAM AND ORINTHE_ENV_PROGRAM)
  set(ORINTHE_CCACHE_LAUNCHER "${ORINTHE_ENV_PROGRAM}"
    "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime"
    "${CCACHE_PROGRAM}")
  set(CMAKE_C_COMPILER_LAUNCHER ${ORINTHE_CCACHE_LAUNCHER})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${ORINTHE_CCACHE_LAUNCHER})
elseif(CCACHE_PROGRAM)
  set(CMAKE_C_COMPILER_LAUNCHER "${CCACHE_PROGRAM}")
  set(CMAKE_CXX_COMPILER_LAUNCHER "${CCACHE_PROGRAM}")
endif()

# The fastest linker the compiler can use: mold, then lld, else the compiler's own.
set(ORINTHE_LINKER "" CACHE STRING
  "The linker (-fuse-ld=<name>: mold, lld, gold, bfd); empty picks mold or lld where found")
if(ORINTHE_LINKER STREQUAL "")
  include(CheckCXXSourceCompiles)
  foreach(linker IN ITEMS mold lld)
    set(CMAKE_REQUIRED_LINK_OPTIONS "-fuse-ld=${linker}")
    check_cxx_source_compiles("int main() { return 0; }" ORINTHE_HAVE_LINKER_${linker})
    unset(CMAKE_REQUIRED_LINK_OPTIONS)
    if(ORINTHE_HAVE_LINKER_${linker})
      set(ORINTHE_LINKER_USED "${linker}")
      break()
    endif()
  endforeach()
else()
  set(ORINTHE_LINKER_USED "${ORINTHE_LINKER}")
endif()
if(ORINTHE_LINKER_USED)
  message(STATUS "Linking with ${ORINTHE_LINKER_USED}")
  add_link_options("-fuse-ld=${ORINTHE_LINKER_USED}")
endif()

# Debug info of line tables and function names only (-g1): backtraces and sanitizer reports
# keep their functions, files and lines, without the variables; objects are a quarter of the
# size and compile faster. CI builds so.
option(ORINTHE_LINE_TABLES "Debug info of line tables and function names only (-g1)" OFF)
if(ORINTHE_LINE_TABLES)
  foreach(lang C CXX)
    foreach(config RELWITHDEBINFO DEBUG)
      string(REGEX REPLACE "(^| )-g( |$)" "\\1-g1\\2" CMAKE_${lang}_FLAGS_${config}
        "${CMAKE_${lang}_FLAGS_${config}}")
    endforeach()
  endforeach()
endif()

# Precompiled headers: the standard library, Qt and GoogleTest headers most units include,
# compiled once per target of many units. orinthe_precompile(<target>) is deferred to the end of
# the target's folder, when its sources and libraries are known: a Qt layer (AUTOMOC) and a
# target that links Qt Widgets or Qt Test get the Qt headers, one that links GoogleTest its
# header, and Qt Test's with Qt Test.
option(ORINTHE_PRECOMPILED_HEADERS "Precompile the common headers of each target" ON)
set(ORINTHE_PCH_STD
  <algorithm> <array> <atomic> <chrono> <cstddef> <cstdint> <cstdio> <cstdlib> <cstring>
  <exception> <filesystem> <functional> <map> <memory> <mutex> <optional> <set> <stdexcept>
  <string> <string_view> <system_error> <thread> <utility> <vector>)
set(ORINTHE_PCH_QT
  <QAction> <QApplication> <QComboBox> <QCoreApplication> <QDialog> <QHBoxLayout> <QHeaderView>
  <QImage> <QKeyEvent> <QLabel> <QLineEdit> <QMenu> <QMessageBox> <QMetaObject> <QMouseEvent>
  <QObject> <QPainter> <QPointer> <QPushButton> <QString> <QStyle> <QTimer> <QTreeView> <QUrl>
  <QVBoxLayout> <QWidget>)
set(ORINTHE_PCH_TEST <gtest/gtest.h>)
set(ORINTHE_PCH_QTTEST <QTest>)
# Fewer units than this gain less than the header costs.
set(ORINTHE_PCH_MIN_UNITS 4)

function(orinthe_precompile target)
  if(NOT ORINTHE_PRECOMPILED_HEADERS)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  list(LENGTH sources units)
  if(units LESS ORINTHE_PCH_MIN_UNITS)
    return()
  endif()
  get_target_property(libs ${target} LINK_LIBRARIES)
  set(headers ${ORINTHE_PCH_STD})
  get_target_property(automoc ${target} AUTOMOC)
  if(automoc OR "Qt6::Widgets" IN_LIST libs OR "Qt6::Test" IN_LIST libs)
    list(APPEND headers ${ORINTHE_PCH_QT})
  endif()
  if("GTest::gtest" IN_LIST libs)
    list(APPEND headers ${ORINTHE_PCH_TEST})
  endif()
  if("Qt6::Test" IN_LIST libs)
    list(APPEND headers ${ORINTHE_PCH_QTTEST})
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
  # GCC 12 drops the diagnostic pragmas of a precompiled header's text (fixed in GCC 13), and
  # with them libstdc++'s own silencing of its false array-bounds and string-operation reports
  # on std::string's inlined copies: a target with the header goes without those three.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE
      -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread)
  endif()
endfunction()

# Schedules orinthe_precompile(<target>) for the end of the current folder.
function(orinthe_precompile_later target)
  # A deferred call reads its arguments when it runs: the name goes in as text.
  cmake_language(EVAL CODE "cmake_language(DEFER CALL orinthe_precompile [[${target}]])")
endfunction()

# A test program's own units (its cases and fixtures) compile without optimisation, in about a
# quarter less time than at -O1 and half that of -O2: the code they test is the layers', built
# as the build type says. Unoptimised code cannot be fortified, so they go without that too.
function(orinthe_test_program_options target)
  target_compile_options(${target} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-O0 -U_FORTIFY_SOURCE>)
endfunction()
