# The manual page, its installation, and the Debian package. The version everywhere is
# the project's.
find_program(GZIP_PROGRAM gzip REQUIRED)

set(tabscope_man ${CMAKE_BINARY_DIR}/docs/tabscope.1)
configure_file(${CMAKE_SOURCE_DIR}/docs/tabscope.1.in ${tabscope_man} @ONLY)
# -n leaves the name and time out of the archive, so the same page gives the same bytes.
add_custom_command(
  OUTPUT ${tabscope_man}.gz
  COMMAND ${GZIP_PROGRAM} -9 -n -k -f ${tabscope_man}
  DEPENDS ${tabscope_man}
  COMMENT "Compressing the manual page"
  VERBATIM)
add_custom_target(manpage ALL DEPENDS ${tabscope_man}.gz)
install(FILES ${tabscope_man}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# The JSON Schemas of `tabscope --json` and of a line of `tabscope --records`, which the
# manual page points to.
install(FILES ${CMAKE_SOURCE_DIR}/docs/listing.schema.json ${CMAKE_SOURCE_DIR}/docs/records.schema.json
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
# Bash completion, where bash-completion looks for a command's own.
install(FILES ${CMAKE_SOURCE_DIR}/docs/tabscope.bash-completion
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME tabscope)

# The licence as Debian wants it beside every package: usr/share/doc/tabscope/copyright in
# the machine-readable format, its text taken from LICENSE. Only the package installs it
# (component "copyright", with the changelog below); `make install` puts the binary, the
# manual page and the bash completion alone.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/LICENSE)
file(READ ${CMAKE_SOURCE_DIR}/LICENSE licence)
if(NOT licence MATCHES "Copyright \\(c\\) ([^\n]+)\n\n(.+)$")
  message(FATAL_ERROR "LICENSE has no \"Copyright (c) ...\" line followed by its text")
endif()
set(licence_holder "${CMAKE_MATCH_1}")
string(STRIP "${CMAKE_MATCH_2}" licence_text)
# Continuation lines start with a space; an empty line is a space and a full stop.
string(REPLACE "\n\n" "\n.\n" licence_text "${licence_text}")
string(REPLACE "\n" "\n " licence_text "${licence_text}")
set(tabscope_copyright ${CMAKE_BINARY_DIR}/debian/copyright)
file(WRITE ${tabscope_copyright}
  "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
  "Upstream-Name: ${PROJECT_NAME}\n"
  "\n"
  "Files: *\n"
  "Copyright: ${licence_holder}\n"
  "License: Expat\n"
  " ${licence_text}\n")
install(FILES ${tabscope_copyright} DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT copyright)

set(TABSCOPE_MAINTAINER "tabscope developers <tabscope@example.org>"
    CACHE STRING "Maintainer named in the Debian package")

# The changelog Debian wants beside a native package, usr/share/doc/tabscope/changelog.gz,
# in Debian's form, made from CHANGELOG.md; the package's alone, as the copyright file.
set(tabscope_changelog ${CMAKE_BINARY_DIR}/debian/changelog)
add_custom_command(
  OUTPUT ${tabscope_changelog}.gz
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${CMAKE_SOURCE_DIR}/CHANGELOG.md
    -DOUTPUT=${tabscope_changelog} -DPACKAGE=${PROJECT_NAME} -DVERSION=${PROJECT_VERSION}
    -DMAINTAINER=${TABSCOPE_MAINTAINER} -P ${CMAKE_SOURCE_DIR}/cmake/changelog.cmake
  COMMAND ${GZIP_PROGRAM} -9 -n -f ${tabscope_changelog}
  DEPENDS ${CMAKE_SOURCE_DIR}/CHANGELOG.md ${CMAKE_SOURCE_DIR}/cmake/changelog.cmake
  COMMENT "Writing the Debian changelog"
  VERBATIM)
add_custom_target(changelog ALL DEPENDS ${tabscope_changelog}.gz)
install(FILES ${tabscope_changelog}.gz DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT copyright)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tabscope)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_CONTACT "${TABSCOPE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "A full-screen terminal program: pick one of the .dbf tables of the current\n"
  "directory and see its fields (name, type, length, decimals) in colour, with\n"
  "the bytes per record, the memo bytes and the number of records.")
# The run-time libraries (libc6, libtinfo6) and their versions come
# from the binary itself.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)

if(TABSCOPE_TESTS)
  add_subdirectory(tests/package)
endif()
