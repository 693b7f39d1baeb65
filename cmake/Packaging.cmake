# SPDX-License-Identifier: MIT
# What is installed, and the packages cpack makes of it in a build tree:
#
#   cpack -G DEB   length-converter_<version>_<arch>.deb  (Linux; <arch> the
#                  Debian architecture of the target, arm64 when cross-built
#                  with cmake/aarch64-linux-gnu.cmake)
#   cpack -G TGZ   length-converter-<version>-linux-<processor>.tar.gz
#                  (-DLENGTH_CONVERTER_STATIC_PIE=ON: one folder that runs
#                  wherever it is unpacked)
#   cpack -G ZIP   length-converter-<version>-win64.zip   (MinGW-w64)
#
# Each is the same to the byte wherever and whenever it is made from the
# same commit (cmake/Reproducible.cmake, cmake/CPackReproducible.cmake). The
# source tarball is made by tools/dist.sh from the commit, with git archive.
include(GNUInstallDirs)
include(${CMAKE_CURRENT_LIST_DIR}/DebianChangelog.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/InstallDirectories.cmake)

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

if(NOT WIN32)
  # The manual pages, English and Polish, with the version filled in.
  configure_file("${PROJECT_SOURCE_DIR}/docs/length-converter.1.in" length-converter.1 @ONLY)
  configure_file("${PROJECT_SOURCE_DIR}/docs/length-converter.pl.1.in" length-converter.pl.1 @ONLY)
endif()

if(WIN32)
  # A Windows download is one folder: the program and two text files with
  # the line ends Notepad and `type` expect.
  install(TARGETS length-converter RUNTIME DESTINATION .)
  configure_file("${PROJECT_SOURCE_DIR}/LICENSE" LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
  configure_file("${PROJECT_SOURCE_DIR}/docs/windows-readme.txt.in" README.txt @ONLY
                 NEWLINE_STYLE CRLF)
  install(FILES "${PROJECT_BINARY_DIR}/LICENSE.txt" "${PROJECT_BINARY_DIR}/README.txt"
          DESTINATION .)
elseif(LENGTH_CONVERTER_STATIC_PIE)
  # The Linux tarball: one folder, to run the program from wherever it is
  # unpacked; man finds the pages in man/ once the folder is on PATH.
  set(program_dir .)
  length_converter_record_new_directories(. man/man1 man/pl/man1)
  install(TARGETS length-converter RUNTIME DESTINATION .)
  install(FILES "${PROJECT_BINARY_DIR}/length-converter.1" DESTINATION man/man1)
  install(FILES "${PROJECT_BINARY_DIR}/length-converter.pl.1" DESTINATION man/pl/man1
          RENAME length-converter.1)
  configure_file("${PROJECT_SOURCE_DIR}/docs/linux-readme.txt.in" README @ONLY)
  install(FILES "${PROJECT_SOURCE_DIR}/LICENSE" "${PROJECT_BINARY_DIR}/README" DESTINATION .)
else()
  set(program_dir "${CMAKE_INSTALL_BINDIR}")
  length_converter_record_new_directories(
    "${CMAKE_INSTALL_BINDIR}" "${CMAKE_INSTALL_MANDIR}/man1" "${CMAKE_INSTALL_MANDIR}/pl/man1"
    "${CMAKE_INSTALL_DOCDIR}")
  install(TARGETS length-converter RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  find_program(LENGTH_CONVERTER_GZIP gzip REQUIRED)
  mark_as_advanced(LENGTH_CONVERTER_GZIP)

  length_converter_gzip("${PROJECT_BINARY_DIR}/length-converter.1"
                        "${PROJECT_BINARY_DIR}/length-converter.1.gz")
  install(FILES "${PROJECT_BINARY_DIR}/length-converter.1.gz"
          DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
  length_converter_gzip("${PROJECT_BINARY_DIR}/length-converter.pl.1"
                        "${PROJECT_BINARY_DIR}/length-converter.pl.1.gz")
  install(FILES "${PROJECT_BINARY_DIR}/length-converter.pl.1.gz"
          DESTINATION "${CMAKE_INSTALL_MANDIR}/pl/man1" RENAME length-converter.1.gz)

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
endif()

# A stripped program loses its .comment section (compiler versions) too,
# as Debian's dh_strip does.
if(NOT WIN32 AND CMAKE_OBJCOPY)
  set(installed_program
      "\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${program_dir}/$<TARGET_FILE_NAME:length-converter>")
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment \"${installed_program}\"
                      COMMAND_ERROR_IS_FATAL ANY)
    endif()")
endif()

# Values reach cpack as they are written here.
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
elseif(LENGTH_CONVERTER_STATIC_PIE)
  set(CPACK_GENERATOR TGZ)
  set(CPACK_PACKAGE_FILE_NAME
      "${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR}")
else()
  set(CPACK_GENERATOR DEB)
endif()

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The Debian architecture of the target (CPack would take the build
# machine's): dpkg-architecture's name for the compiler's multiarch triplet.
find_program(LENGTH_CONVERTER_DPKG_ARCHITECTURE dpkg-architecture)
mark_as_advanced(LENGTH_CONVERTER_DPKG_ARCHITECTURE)
if(LENGTH_CONVERTER_DPKG_ARCHITECTURE AND CMAKE_LIBRARY_ARCHITECTURE)
  execute_process(
    COMMAND "${LENGTH_CONVERTER_DPKG_ARCHITECTURE}" --host-type "${CMAKE_LIBRARY_ARCHITECTURE}"
            --query DEB_HOST_ARCH
    OUTPUT_VARIABLE CPACK_DEBIAN_PACKAGE_ARCHITECTURE
    OUTPUT_STRIP_TRAILING_WHITESPACE
    # It warns that CC is not a compiler for that triplet.
    ERROR_QUIET)
endif()
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends is computed from the libraries the binary links (dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

# Dates and member order: see that script.
set(CPACK_LENGTH_CONVERTER_SOURCE_DATE_EPOCH "${length_converter_source_date_epoch}")
set(CPACK_PROJECT_CONFIG_FILE "${CMAKE_CURRENT_LIST_DIR}/CPackReproducible.cmake")
set(CPACK_POST_BUILD_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}/CPackReproducible.cmake")

include(CPack)
