# Install rules and the Debian package. `cmake --install <build> [--prefix P]` (DESTDIR honoured)
# lays out:
#   bin/orinthe                                the program
#   lib/orinthe/                               its helpers, orinthe-restart and orinthe-updateinstaller
#   lib/orinthe/modules/                       its PDF module orinthe-pdf.so, private to the program
#                                              (below lib/orinthe/, so that cpack adds no ldconfig
#                                              calls in maintainer scripts)
#   share/orinthe/                             the program folder: resources/, Data/, Help/,
#                                              versions.ini, and library/ (the sample library)
#   share/applications/, share/metainfo/,      the desktop entry, the AppStream metainfo and the
#   share/icons/hicolor/                       icon (scalable, and PNGs made from it by the build)
#   share/orinthe/Dictionaries/                the spelling dictionary of the browser engine
#   share/doc/orinthe/copyright, changelog.gz  the licences, in Debian's machine-readable form,
#                                              and the changes, in Debian's changelog format
#   share/man/man1/orinthe.1.gz                the manual page
#   share/lintian/overrides/orinthe            why the program data is where it is
# `cpack -G DEB` in the build folder packs the same files, with the dependencies of dpkg-shlibdeps
# and those it cannot see.
include(GNUInstallDirs)

set(ORINTHE_APP_ID "org.orinthe.Orinthe")
set(ORINTHE_INSTALL_DATADIR "${CMAKE_INSTALL_DATADIR}/orinthe")
set(ORINTHE_INSTALL_HELPERDIR "lib/orinthe")
set(ORINTHE_INSTALL_MODULEDIR "lib/orinthe/modules")
set(ORINTHE_RELEASE_DATE "2026-12-16" CACHE STRING "The release date in the AppStream metainfo")

# The program finds the installed folders relative to its own file.
file(RELATIVE_PATH data_from_bin "/p/${CMAKE_INSTALL_BINDIR}" "/p/${ORINTHE_INSTALL_DATADIR}")
file(RELATIVE_PATH helpers_from_bin "/p/${CMAKE_INSTALL_BINDIR}" "/p/${ORINTHE_INSTALL_HELPERDIR}")
file(RELATIVE_PATH modules_from_bin "/p/${CMAKE_INSTALL_BINDIR}" "/p/${ORINTHE_INSTALL_MODULEDIR}")
target_compile_definitions(orinthe_platform PUBLIC
  ORINTHE_INSTALLED_DATA_FROM_PROGRAM="${data_from_bin}/"
  ORINTHE_INSTALLED_HELPERS_FROM_PROGRAM="${helpers_from_bin}/")
target_compile_definitions(orinthe_platform PRIVATE
  ORINTHE_INSTALLED_MODULES_FROM_PROGRAM="${modules_from_bin}/")

set(desktop_src "${PROJECT_SOURCE_DIR}/data/desktop")
set(desktop_out "${CMAKE_BINARY_DIR}/desktop")
configure_file("${desktop_src}/${ORINTHE_APP_ID}.metainfo.xml.in"
  "${desktop_out}/${ORINTHE_APP_ID}.metainfo.xml" @ONLY)

# The icon's PNG sizes, rendered from the one SVG.
set(ORINTHE_ICON_SIZES 16 22 24 32 48 64 128 256)
find_program(ORINTHE_RSVG_CONVERT rsvg-convert)
set(icon_svg "${desktop_src}/${ORINTHE_APP_ID}.svg")
if(ORINTHE_RSVG_CONVERT)
  set(icon_pngs)
  foreach(size IN LISTS ORINTHE_ICON_SIZES)
    set(png "${desktop_out}/icons/${size}x${size}/${ORINTHE_APP_ID}.png")
    add_custom_command(OUTPUT "${png}"
      COMMAND ${CMAKE_COMMAND} -E make_directory "${desktop_out}/icons/${size}x${size}"
      COMMAND ${ORINTHE_RSVG_CONVERT} -w ${size} -h ${size} -o "${png}" "${icon_svg}"
      DEPENDS "${icon_svg}" VERBATIM)
    list(APPEND icon_pngs "${png}")
  endforeach()
  add_custom_target(orinthe_icons ALL DEPENDS ${icon_pngs})
else()
  message(STATUS "rsvg-convert not found (scripts/install-deps installs librsvg2-bin): "
                 "the icon installs as SVG only")
endif()

install(TARGETS orinthe RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(TARGETS orinthe-restart orinthe_updateinstaller
  RUNTIME DESTINATION "${ORINTHE_INSTALL_HELPERDIR}")
install(TARGETS orinthe_pdf LIBRARY DESTINATION "${ORINTHE_INSTALL_MODULEDIR}")
# A stripped install (cpack, `cmake --install --strip`) also drops the sections Debian's own
# strip drops.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(program \"${CMAKE_INSTALL_BINDIR}/orinthe\" \"${ORINTHE_INSTALL_HELPERDIR}/orinthe-restart\"
                    \"${ORINTHE_INSTALL_HELPERDIR}/orinthe-updateinstaller\"
                    \"${ORINTHE_INSTALL_MODULEDIR}/orinthe-pdf.so\")
      execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment --remove-section=.note
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${program}\" RESULT_VARIABLE failed)
      if(failed)
        message(FATAL_ERROR \"objcopy could not strip \${program}\")
      endif()
    endforeach()
  endif()")
install(DIRECTORY "${CMAKE_BINARY_DIR}/resources/" DESTINATION "${ORINTHE_INSTALL_DATADIR}/resources")
install(DIRECTORY "${PROJECT_SOURCE_DIR}/data/" DESTINATION "${ORINTHE_INSTALL_DATADIR}/Data"
  PATTERN "resources" EXCLUDE PATTERN "Help" EXCLUDE PATTERN "desktop" EXCLUDE
  PATTERN "package" EXCLUDE)
install(DIRECTORY "${PROJECT_SOURCE_DIR}/data/Help/" DESTINATION "${ORINTHE_INSTALL_DATADIR}/Help")
install(FILES "${CMAKE_BINARY_DIR}/versions.ini" DESTINATION "${ORINTHE_INSTALL_DATADIR}")
# The sample library's books, a shared library the program reads and never writes. The marks
# a run over the build tree's copy leaves there (stopped installations) do not ship.
if(TARGET orinthe_samplelib_library)
  install(DIRECTORY "${CMAKE_BINARY_DIR}/samplelib/Library/"
    DESTINATION "${ORINTHE_INSTALL_DATADIR}/library"
    PATTERN ".orinthe-install*" EXCLUDE)
endif()
install(FILES "${desktop_src}/${ORINTHE_APP_ID}.desktop"
  DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${desktop_out}/${ORINTHE_APP_ID}.metainfo.xml"
  DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
install(FILES "${icon_svg}" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps")
if(ORINTHE_RSVG_CONVERT)
  foreach(size IN LISTS ORINTHE_ICON_SIZES)
    install(FILES "${desktop_out}/icons/${size}x${size}/${ORINTHE_APP_ID}.png"
      DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps")
  endforeach()
endif()

install(FILES "${PROJECT_SOURCE_DIR}/data/package/copyright"
  DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/orinthe")
# The changelog and the manual page, compressed as Debian keeps them (no name, no time stamp).
set(package_out "${CMAKE_BINARY_DIR}/package")
foreach(plain changelog orinthe.1)
  set(packed "${plain}.gz")
  add_custom_command(OUTPUT "${package_out}/${packed}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${package_out}"
    COMMAND sh -c "gzip -9nc \"$0\" > \"$1\"" "${PROJECT_SOURCE_DIR}/data/package/${plain}"
            "${package_out}/${packed}"
    DEPENDS "${PROJECT_SOURCE_DIR}/data/package/${plain}" VERBATIM)
endforeach()
add_custom_target(orinthe_package_docs ALL
  DEPENDS "${package_out}/changelog.gz" "${package_out}/orinthe.1.gz")
install(FILES "${package_out}/changelog.gz" DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/orinthe")
install(FILES "${package_out}/orinthe.1.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
install(FILES "${PROJECT_SOURCE_DIR}/data/package/lintian-overrides"
  DESTINATION "${CMAKE_INSTALL_DATADIR}/lintian/overrides" RENAME orinthe)

# The Debian package: cpack -G DEB in the build folder.
set(CPACK_PACKAGE_NAME "orinthe")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "The Orinthe developers")
set(CPACK_PACKAGE_CONTACT "The Orinthe developers <developers@orinthe.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Bible study with a library of linked books")
set(CPACK_PACKAGE_DESCRIPTION
  "Orinthe opens Bibles, commentaries, dictionaries and other books in linked\n"
  "windows, jumps to any verse and searches the library. The King James Version\n"
  "and other public-domain books come with it.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "text")
# Also names the browser engine's own process (libqt6webenginecore6-bin).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the program loads by name, which dpkg-shlibdeps cannot see: Qt Multimedia's GStreamer
# backend plays the media book's MP3 with the elements playbin, uridecodebin, audioconvert,
# audioresample and volume (-base), mpegaudioparse, mpg123audiodec and autoaudiosink or pulsesink
# (-good); the spelling check opens /usr/share/hunspell/en_US; transfers and archives open
# libcurl.so.4 and libzip.so.4. (The PDF module's libqpdf dpkg-shlibdeps finds itself.)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, hunspell-en-us, libcurl4, libzip4")
# The live spelling check learns the user's own words through Qt's dictionary converter; without
# it they stay underlined as the user types (the spelling check of F9 knows them either way).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-webengine-dev-tools")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.orinthe.example/")
set(CPACK_STRIP_FILES ON)
include(CPack)
