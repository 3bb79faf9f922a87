# make package: a Debian package of the Linux programs, or in the mingw-w64 build a zip of the
# Windows program. The icons and manual pages are made by the target package-files, which
# make package builds before it runs cpack.
set(CPACK_PACKAGE_NAME dusklin)
set(CPACK_PACKAGE_VENDOR "The Dusklin developers")
set(CPACK_PACKAGE_CONTACT "The Dusklin developers <dusklin@users.noreply.github.com>" CACHE STRING
    "The package's maintainer")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "turn-based stealth roguelike")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "A thief in a walled harbour city steals all the gold without being\n"
       "caught, then sails away. A game is a pure function of its seed and its\n"
       "keys: every run is kept as a key log that can be played back and\n"
       "continued. The window draws the game's 16 x 16 glyph cells at a whole\n"
       "scale; dusklin-tty plays in a text terminal, dusklin-headless without one.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_STRIP_FILES ON)
set(license ${PROJECT_SOURCE_DIR}/LICENSE)
set(fontLicense ${PROJECT_SOURCE_DIR}/tools/fontconv/TERMINUS-OFL.txt)
set(readme ${PROJECT_SOURCE_DIR}/README.md)

if(WIN32)
  install(TARGETS dusklin RUNTIME DESTINATION .)
  # The font is in the program, so its licence goes with it.
  install(FILES ${readme} ${license} ${fontLicense} DESTINATION .)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME dusklin-${PROJECT_VERSION}-windows)
  include(CPack)
  return()
endif()

# The Linux package needs the tools' icon program.
if(NOT TARGET dusklin-icon)
  return()
endif()

set(programs dusklin dusklin-headless)
if(TARGET dusklin-tty)
  list(APPEND programs dusklin-tty)
endif()
install(TARGETS ${programs} RUNTIME DESTINATION games)

set(out ${CMAKE_BINARY_DIR}/package-files)
set(files "")

# The icon at each size the desktops look for, drawn by the game's own code.
foreach(size 16 32 48 64 128 256)
  set(icon ${out}/icons/${size}x${size}/dusklin.png)
  add_custom_command(OUTPUT ${icon}
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${out}/icons/${size}x${size}
                     COMMAND dusklin-icon ${size} ${icon}
                     DEPENDS dusklin-icon COMMENT "Drawing the ${size} px icon")
  install(FILES ${icon} DESTINATION share/icons/hicolor/${size}x${size}/apps)
  list(APPEND files ${icon})
endforeach()

# A manual page for each program, from its --help and --version, compressed as Debian wants. The
# kept recordings' folder is named as every user's: HOME is ~ while --help runs.
find_program(HELP2MAN help2man)
set(dusklin_what "the stealth roguelike in a window")
set(dusklin-headless_what "the stealth roguelike without a screen, driven by key logs and key names")
set(dusklin-tty_what "the stealth roguelike in a text terminal")
foreach(program ${programs})
  set(page ${out}/man/${program}.6)
  add_custom_command(OUTPUT ${page}.gz
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${out}/man
                     COMMAND ${CMAKE_COMMAND} -E env --unset=XDG_DATA_HOME HOME=~ ASAN_OPTIONS=detect_leaks=0
                             ${HELP2MAN} --no-info --no-discard-stderr --section 6 --name "${${program}_what}"
                             --output ${page} $<TARGET_FILE:${program}>
                     COMMAND gzip -9nf ${page}
                     DEPENDS ${program} COMMENT "Writing the manual page of ${program}")
  install(FILES ${page}.gz DESTINATION share/man/man6)
  list(APPEND files ${page}.gz)
endforeach()

# Debian's documents: the licence as the copyright file, with the font's; a changelog.
set(copyright ${out}/copyright)
set(changelog ${out}/changelog.gz)
add_custom_command(OUTPUT ${copyright} ${changelog}
                   COMMAND ${CMAKE_COMMAND} -DLICENSE=${license} -DFONT_LICENSE=${fontLicense}
                           -DCOPYRIGHT=${copyright} -DCHANGELOG=${out}/changelog -DVERSION=${PROJECT_VERSION}
                           -P ${CMAKE_CURRENT_LIST_DIR}/DebianDocs.cmake
                   COMMAND gzip -9nf ${out}/changelog
                   DEPENDS ${license} ${fontLicense} ${CMAKE_CURRENT_LIST_DIR}/DebianDocs.cmake
                   COMMENT "Writing the copyright file")
list(APPEND files ${copyright} ${changelog})
install(FILES ${copyright} ${changelog} ${readme} DESTINATION share/doc/dusklin)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/dusklin.desktop DESTINATION share/applications)
add_custom_target(package-files DEPENDS ${files})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
