# SPDX-License-Identifier: MIT
# What `cmake --install` puts into a prefix, one layout for each kind of
# build:
#
#   Windows (MinGW-w64)   one folder: the program, LICENSE.txt, README.txt;
#                         tools/dist.sh zips it
#   Linux, static-pie     one folder: the program, man/, LICENSE, README;
#                         tools/dist.sh makes the tarball of it
#   Linux                 bin/, the manual pages, LICENSE and CHANGELOG.md
#                         in share/doc/length-converter; debian/ packages it
#                         with debhelper, which compresses the pages and
#                         puts its own copyright and changelog in that folder
#
# With LENGTH_CONVERTER_ICON (cmake/Icon.cmake) a Linux install also puts
# the desktop entry in share/applications and the icon in the hicolor theme,
# share/icons/hicolor, as the component "desktop": a part of the Linux
# layout, and of the static one only when asked for by name (cmake --install
# --component desktop: packaging/rpm/ takes them from there), so that the
# tarball stays one folder to run the program from.
include(GNUInstallDirs)
include(${CMAKE_CURRENT_LIST_DIR}/InstallDirectories.cmake)

# Directories the same under any umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

if(NOT WIN32)
  # The manual pages, English and Polish, with the version filled in and
  # dated with the newest release in CHANGELOG.md, the one history.
  file(STRINGS "${PROJECT_SOURCE_DIR}/CHANGELOG.md" release_headings
       REGEX "^## \\[[0-9]+\\.[0-9]+\\.[0-9]+\\] - [0-9]+-[0-9]+-[0-9]+$")
  if(NOT release_headings)
    message(FATAL_ERROR "CHANGELOG.md has no section '## [X.Y.Z] - YYYY-MM-DD'")
  endif()
  list(GET release_headings 0 newest_release)
  string(REGEX REPLACE ".* - " "" LENGTH_CONVERTER_RELEASE_DATE "${newest_release}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/CHANGELOG.md")
  configure_file("${PROJECT_SOURCE_DIR}/docs/length-converter.1.in" length-converter.1 @ONLY)
  configure_file("${PROJECT_SOURCE_DIR}/docs/length-converter.pl.1.in" length-converter.pl.1 @ONLY)
endif()

# The desktop entry and the icon's folders in the hicolor theme, relative
# to the prefix; installed by length_converter_install_desktop_files.
set(desktop_directories "")
if(LENGTH_CONVERTER_ICON AND NOT WIN32)
  set(icon_outputs hicolor/scalable/apps/length-converter.svg)
  list(APPEND desktop_directories "${CMAKE_INSTALL_DATADIR}/applications"
       "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps")
  foreach(size IN LISTS length_converter_icon_sizes)
    list(APPEND icon_outputs "hicolor/${size}x${size}/apps/length-converter.png")
    list(APPEND desktop_directories "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps")
  endforeach()
  length_converter_render_icons(length-converter-hicolor hicolor ${icon_outputs})
  # The entry's comments are the package's summary, in English and Polish.
  foreach(language IN ITEMS en pl)
    string(TOUPPER ${language} upper)
    execute_process(
      COMMAND "${PROJECT_SOURCE_DIR}/packaging/description.sh" title ${language}
      OUTPUT_VARIABLE LENGTH_CONVERTER_COMMENT_${upper} OUTPUT_STRIP_TRAILING_WHITESPACE
      COMMAND_ERROR_IS_FATAL ANY)
  endforeach()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               "${PROJECT_SOURCE_DIR}/debian/control" "${PROJECT_SOURCE_DIR}/docs/length-converter.pl.1.in")
  configure_file("${PROJECT_SOURCE_DIR}/packaging/linux/length-converter.desktop.in"
                 "${PROJECT_BINARY_DIR}/length-converter.desktop" @ONLY)
endif()
# Installs them, with the install's options (EXCLUDE_FROM_ALL).
function(length_converter_install_desktop_files)
  if(NOT desktop_directories)
    return()
  endif()
  install(FILES "${PROJECT_BINARY_DIR}/length-converter.desktop"
          DESTINATION "${CMAKE_INSTALL_DATADIR}/applications" COMPONENT desktop ${ARGN})
  install(DIRECTORY "${length_converter_icons_dir}/hicolor"
          DESTINATION "${CMAKE_INSTALL_DATADIR}/icons" COMPONENT desktop ${ARGN})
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
  length_converter_install_desktop_files(EXCLUDE_FROM_ALL)
else()
  set(program_dir "${CMAKE_INSTALL_BINDIR}")
  length_converter_record_new_directories(
    "${CMAKE_INSTALL_BINDIR}" "${CMAKE_INSTALL_MANDIR}/man1" "${CMAKE_INSTALL_MANDIR}/pl/man1"
    "${CMAKE_INSTALL_DOCDIR}" ${desktop_directories})
  install(TARGETS length-converter RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES "${PROJECT_BINARY_DIR}/length-converter.1" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
  install(FILES "${PROJECT_BINARY_DIR}/length-converter.pl.1"
          DESTINATION "${CMAKE_INSTALL_MANDIR}/pl/man1" RENAME length-converter.1)
  install(FILES "${PROJECT_SOURCE_DIR}/LICENSE" "${PROJECT_SOURCE_DIR}/CHANGELOG.md"
          DESTINATION "${CMAKE_INSTALL_DOCDIR}")
  length_converter_install_desktop_files()
endif()

# A stripped program loses its .comment section (compiler versions) too, as
# dh_strip does in the package: for the tarballs, which no dh_strip sees.
if(NOT WIN32 AND CMAKE_OBJCOPY)
  set(installed_program
      "\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${program_dir}/$<TARGET_FILE_NAME:length-converter>")
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment \"${installed_program}\"
                      COMMAND_ERROR_IS_FATAL ANY)
    endif()")
endif()
