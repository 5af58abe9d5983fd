# Fills the resource folder of the program: cmake -DSOURCE=<data/resources> -DTHEME=<icon theme
# size folder> -DTARGET=<build/resources> -P CopyResources.cmake
# Copies the definitions, the picture map, the licence and the shipped start page, and every
# theme picture the map names as <name>.png. A picture the theme does not hold fails the build, naming it.
foreach(file toolbars.xml pictures.map LICENSE.pictures startup.html)
  file(COPY "${SOURCE}/${file}" DESTINATION "${TARGET}")
endforeach()
file(STRINGS "${SOURCE}/pictures.map" lines)
foreach(line IN LISTS lines)
  string(STRIP "${line}" line)
  if(line STREQUAL "" OR line MATCHES "^#")
    continue()
  endif()
  string(REGEX REPLACE "[ \t]+" ";" fields "${line}")
  list(GET fields 0 name)
  list(GET fields 1 picture)
  if(picture MATCHES "^(qt|swatch):")
    continue()
  endif()
  if(NOT EXISTS "${THEME}/${picture}")
    message(FATAL_ERROR "The picture \"${name}\" names ${THEME}/${picture}, which is not there "
                        "(scripts/install-deps installs adwaita-icon-theme).")
  endif()
  file(COPY_FILE "${THEME}/${picture}" "${TARGET}/${name}.png" ONLY_IF_DIFFERENT)
endforeach()
