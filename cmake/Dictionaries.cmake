# The browser engine's spelling dictionary: Hunspell's en_US (hunspell-en-us) converted into the
# engine's own format at build time, into <build>/Dictionaries/en-US.bdic beside the program
# folder's other data, and installed to share/orinthe/Dictionaries/.
include(GNUInstallDirs)
set(ORINTHE_HUNSPELL_DIC "/usr/share/hunspell/en_US.dic" CACHE FILEPATH
  "The Hunspell dictionary the editor underlines misspelt words with")
find_program(ORINTHE_CONVERT_DICT qwebengine_convert_dict
  HINTS /usr/lib/qt6/libexec "${QT6_INSTALL_PREFIX}/libexec")
set(ORINTHE_DICTIONARY_DIR "${CMAKE_BINARY_DIR}/Dictionaries")
if(ORINTHE_CONVERT_DICT AND EXISTS "${ORINTHE_HUNSPELL_DIC}")
  set(bdic "${ORINTHE_DICTIONARY_DIR}/en-US.bdic")
  get_filename_component(aff_dir "${ORINTHE_HUNSPELL_DIC}" DIRECTORY)
  get_filename_component(aff_name "${ORINTHE_HUNSPELL_DIC}" NAME_WE)
  add_custom_command(OUTPUT "${bdic}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${ORINTHE_DICTIONARY_DIR}"
    COMMAND ${ORINTHE_CONVERT_DICT} "${ORINTHE_HUNSPELL_DIC}" "${bdic}"
    DEPENDS "${ORINTHE_HUNSPELL_DIC}" "${aff_dir}/${aff_name}.aff"
    COMMENT "Converting ${ORINTHE_HUNSPELL_DIC} for the browser engine" VERBATIM)
  add_custom_target(orinthe_dictionaries ALL DEPENDS "${bdic}")
  install(FILES "${bdic}" DESTINATION "${CMAKE_INSTALL_DATADIR}/orinthe/Dictionaries")
else()
  message(STATUS "qwebengine_convert_dict or ${ORINTHE_HUNSPELL_DIC} not found "
                 "(scripts/install-deps installs qt6-webengine-dev-tools and hunspell-en-us): "
                 "the editor checks spelling only on demand")
endif()
