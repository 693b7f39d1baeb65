# SPDX-License-Identifier: MIT
# What is installed, and the packages cpack makes of it in a build tree:
#
#   cpack -G DEB    length-converter_<version>_<arch>.deb  (Linux)
#   cpack -G ZIP    length-converter-<version>-win64.zip   (MinGW-w64)
#   cpack --config CPackSourceConfig.cmake   length-converter-<version>.tar.gz
#
# Each is the same to the byte wherever and whenever it is made from the
# same commit (cmake/Reproducible.cmake, cmake/CPackReproducible.cmake).
include(GNUInstallDirs)
include(${CMAKE_CURRENT_LIST_DIR}/DebianChangelog.cmake)

set(LENGTH_CONVERTER_MAINTAINER "The length-converter authors <length-converter@example.org>"
    CACHE STRING "Maintainer of the packages, as: Name <address>")

# Directories the same under any umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# Writes INPUT compressed to OUTPUT at build time, for installing. gzip -9 -n
# as Debian asks: the most compression, and no name or time in the header,
# so the same text always gives the same bytes.
function(length_converter_gzip input output)
  add_custom_command(
    OUTPUT "${output}"
    COMMAND "${LENGTH_CONVERTER_GZIP}" -9 -n -c "${input}" > "${output}"
    DEPENDS "${input}"
    VERBATIM)
  get_filename_component(name "${output}" NAME)
  add_custom_target("gzip-${name}" ALL DEPENDS "${output}")
endfunction()

if(WIN32)
  # A Windows download is one folder: the program and two text files with
  # the line ends Notepad and `type` expect.
  install(TARGETS length-converter RUNTIME DESTINATION .)
  configure_file("${PROJECT_SOURCE_DIR}/LICENSE" LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
  configure_file("${PROJECT_SOURCE_DIR}/docs/windows-readme.txt.in" README.txt @ONLY
                 NEWLINE_STYLE CRLF)
  install(FILES "${PROJECT_BINARY_DIR}/LICENSE.txt" "${PROJECT_BINARY_DIR}/README.txt"
          DESTINATION .)
else()
  install(TARGETS length-converter RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  find_program(LENGTH_CONVERTER_GZIP gzip REQUIRED)
  mark_as_advanced(LENGTH_CONVERTER_GZIP)

  configure_file("${PROJECT_SOURCE_DIR}/docs/length-converter.1.in" length-converter.1 @ONLY)
  length_converter_gzip("${PROJECT_BINARY_DIR}/length-converter.1"
                        "${PROJECT_BINARY_DIR}/length-converter.1.gz")
  install(FILES "${PROJECT_BINARY_DIR}/length-converter.1.gz"
          DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")

  # A package whose version has no Debian revision is a native one:
  # lintian wants its Debian-format changelog as changelog.gz.
  length_converter_debian_changelog("${PROJECT_SOURCE_DIR}/CHANGELOG.md"
                                    "${PROJECT_BINARY_DIR}/changelog" "${LENGTH_CONVERTER_MAINTAINER}"
                                    "${length_converter_source_date_epoch}")
  length_converter_gzip("${PROJECT_BINARY_DIR}/changelog" "${PROJECT_BINARY_DIR}/changelog.gz")

  # The licence in Debian's machine-readable form (DEP-5), where the MIT
  # licence's text goes by the name Expat.
  file(READ "${PROJECT_SOURCE_DIR}/LICENSE" licence)
  if(NOT licence MATCHES "\nCopyright \\(c\\) ([^\n]+)\n\n(.+[^\n])\n*$")
    message(FATAL_ERROR "LICENSE: no 'Copyright (c) ...' line followed by the licence text")
  endif()
  set(copyright_holder "${CMAKE_MATCH_1}")
  string(REPLACE "\n\n" "\n.\n" licence_text "${CMAKE_MATCH_2}")
  string(REPLACE "\n" "\n " licence_text " ${licence_text}")
  file(CONFIGURE OUTPUT "${PROJECT_BINARY_DIR}/copyright" @ONLY CONTENT [[
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: @PROJECT_NAME@

Files: *
Copyright: @copyright_holder@
License: Expat
@licence_text@
]])
  install(FILES "${PROJECT_BINARY_DIR}/copyright" "${PROJECT_BINARY_DIR}/changelog.gz"
          DESTINATION "${CMAKE_INSTALL_DOCDIR}")

  # A stripped program loses its .comment section (compiler versions) too,
  # as Debian's dh_strip does.
  if(CMAKE_OBJCOPY)
    set(installed_program
        "\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:length-converter>")
    install(CODE "
      if(CMAKE_INSTALL_DO_STRIP)
        execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment \"${installed_program}\"
                        COMMAND_ERROR_IS_FATAL ANY)
      endif()")
  endif()
endif()

# Values reach cpack as they are written here (the regular expressions
# below keep their backslashes).
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_PACKAGE_NAME length-converter)
set(CPACK_PACKAGE_VENDOR "The length-converter authors")
set(CPACK_PACKAGE_CONTACT "${LENGTH_CONVERTER_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "interactive converter of lengths between km, m, cm and mm")
# Lines of the long description are kept under 80 columns, as Debian asks.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "length-converter asks for the unit a length is given in (kilometres,\n"
       "metres, centimetres or millimetres) and for the length, then writes the\n"
       "same length in the other three units, and repeats while the user wants\n"
       "to go on. Its screens are in Polish, in plain ASCII. It takes no\n"
       "arguments; see length-converter(1).")
set(CPACK_STRIP_FILES ON)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  # CPack would call any MinGW build win32.
  math(EXPR pointer_bits "${CMAKE_SIZEOF_VOID_P} * 8")
  set(CPACK_PACKAGE_FILE_NAME "${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-win${pointer_bits}")
else()
  set(CPACK_GENERATOR DEB)
endif()

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends is computed from the libraries the binary links (dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

# The source tarball: every file of the checkout but the build trees, the
# release folder and git's own.
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME "${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}")
string(REGEX REPLACE "([][+.*()^$?|\\\\])" "\\\\\\1" source_dir_pattern "${PROJECT_SOURCE_DIR}")
set(CPACK_SOURCE_IGNORE_FILES
    "^${source_dir_pattern}/(build|dist|out)/" "^${source_dir_pattern}/\\.git(/|$)" "\\.swp$" "~$")

# Dates, member order and the source tarball's own date: see that script.
set(CPACK_LENGTH_CONVERTER_SOURCE_DATE_EPOCH "${length_converter_source_date_epoch}")
set(CPACK_PROJECT_CONFIG_FILE "${CMAKE_CURRENT_LIST_DIR}/CPackReproducible.cmake")
set(CPACK_POST_BUILD_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}/CPackReproducible.cmake")

include(CPack)
