# SPDX-License-Identifier: MIT
# The manual page among the installed files, and the Debian package built
# from them with `cpack -G DEB` in a build tree.

# Debian installs manual pages compressed; gzip -n leaves the name and time
# out of the header, so the same page always gives the same bytes.
set(length_converter_manual "${PROJECT_SOURCE_DIR}/docs/length-converter.1")
find_program(LENGTH_CONVERTER_GZIP gzip)
mark_as_advanced(LENGTH_CONVERTER_GZIP)
if(LENGTH_CONVERTER_GZIP)
  set(compressed_manual "${PROJECT_BINARY_DIR}/length-converter.1.gz")
  add_custom_command(
    OUTPUT "${compressed_manual}"
    COMMAND "${LENGTH_CONVERTER_GZIP}" -9 -n -c "${length_converter_manual}" > "${compressed_manual}"
    DEPENDS "${length_converter_manual}"
    COMMENT "Compressing the manual page"
    VERBATIM)
  add_custom_target(length-converter-manual ALL DEPENDS "${compressed_manual}")
  install(FILES "${compressed_manual}" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
else()
  install(FILES "${length_converter_manual}" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
endif()

set(CPACK_PACKAGE_NAME length-converter)
set(CPACK_PACKAGE_VENDOR "length-converter developers")
set(CPACK_PACKAGE_CONTACT "length-converter developers <length-converter@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "interactive converter of lengths between km, m, cm and mm")
# Lines of the long description are kept under 80 columns, as Debian asks.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "length-converter asks for the unit a length is given in (kilometres,\n"
       "metres, centimetres or millimetres) and for the length, then writes the\n"
       "same length in the other three units, and repeats while the user wants\n"
       "to go on. Its screens are in Polish, in plain ASCII. It takes no\n"
       "arguments; see length-converter(1).")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends is computed from the libraries the binary links (dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

include(CPack)
