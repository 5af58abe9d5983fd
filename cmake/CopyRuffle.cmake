# Copies the atlas view's movie player (scripts/fetch-ruffle) into the resource folder:
# cmake -DSOURCE=<Ruffle's cache folder> -DTARGET=<build/resources/ruffle> -P CopyRuffle.cmake
# Without the player the atlas view says so; the build goes on.
if(NOT EXISTS "${SOURCE}/ruffle.js")
  message(STATUS "Ruffle is not in ${SOURCE} (scripts/fetch-ruffle fetches it): "
                 "the atlas view will have no movie player")
  return()
endif()
file(GLOB files "${SOURCE}/*")
file(MAKE_DIRECTORY "${TARGET}")
foreach(f IN LISTS files)
  get_filename_component(name "${f}" NAME)
  file(COPY_FILE "${f}" "${TARGET}/${name}" ONLY_IF_DIFFERENT)
endforeach()
