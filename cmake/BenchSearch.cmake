# bench_search: one query over one book of a library folder, as a whole process (bench/compare-sword).
# bench/compare-sword starts it once for every query, so the time it spends before main counts:
# where the static archives of the libraries it uses are installed (and no sanitizer is on) it
# links them and libstdc++ statically, which leaves the dynamic loader only the C library to load
# and relocate. Otherwise it links as any program.
add_executable(bench_search "${PROJECT_SOURCE_DIR}/bench/search/BenchSearch.cpp")
set(bench_search_archives)
foreach(library icui18n icuuc icudata pugixml z)
  find_library(ORINTHE_STATIC_${library} NAMES lib${library}.a)
  if(ORINTHE_STATIC_${library})
    list(APPEND bench_search_archives "${ORINTHE_STATIC_${library}}")
  endif()
endforeach()
list(LENGTH bench_search_archives found)
if(found EQUAL 5 AND NOT ORINTHE_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # Our layers by their archives, so that their shared libraries are not linked too; the include
  # folders are the layers'.
  add_dependencies(bench_search orinthe_samplesearch)
  target_include_directories(bench_search PRIVATE
    $<TARGET_PROPERTY:orinthe_samplesearch,INTERFACE_INCLUDE_DIRECTORIES>
    $<TARGET_PROPERTY:orinthe_engine,INTERFACE_INCLUDE_DIRECTORIES>)
  target_link_libraries(bench_search PRIVATE
    $<TARGET_FILE:orinthe_samplesearch> $<TARGET_FILE:orinthe_engine>
    $<TARGET_FILE:orinthe_foundation> $<TARGET_FILE:orinthe_platform>
    ${bench_search_archives} orinthe_warnings)
  # The C library stays shared: its user lookup (getpwuid_r, the home folder when HOME is unset)
  # loads its shared modules at run time anyway, and the linker warns of a static one.
  target_link_options(bench_search PRIVATE -static-libstdc++ -static-libgcc)
else()
  target_link_libraries(bench_search PRIVATE orinthe_samplesearch orinthe_warnings)
endif()
