# SPDX-License-Identifier: MIT
# The product's icon, rendered at build time from its one source,
# packaging/icon/length-converter.svg, by tools/icons.sh (rsvg-convert, and
# for Windows icotool):
#
#   Windows  the program carries it as its icon resource
#            (packaging/windows/length-converter.rc), which Explorer, the
#            Start-menu shortcut and Settings > Apps show
#   Linux    the desktop entry packaging/linux/length-converter.desktop.in
#            (its comments the package's summary) and the icon in the
#            hicolor theme, installed by Packaging.cmake
#
# On by default for Windows only, so that an ordinary Linux build needs
# neither tool; the packages' builds turn it on.
include_guard(GLOBAL)

if(WIN32)
  set(length_converter_icon_default ON)
else()
  set(length_converter_icon_default OFF)
endif()
option(LENGTH_CONVERTER_ICON
       "Give the program its icon: on Windows its resource, on Linux the desktop entry and icons"
       ${length_converter_icon_default})

set(length_converter_icon_source "${PROJECT_SOURCE_DIR}/packaging/icon/length-converter.svg")
set(length_converter_icons_script "${PROJECT_SOURCE_DIR}/tools/icons.sh")
set(length_converter_icons_dir "${PROJECT_BINARY_DIR}/icon")

# The pixel sizes the script renders for the .ico and the hicolor theme,
# from the list in the script itself.
file(STRINGS "${length_converter_icons_script}" length_converter_icon_sizes
     REGEX "^ico_sizes=\\([0-9 ]+\\)$")
string(REGEX MATCHALL "[0-9]+" length_converter_icon_sizes "${length_converter_icon_sizes}")
if(NOT length_converter_icon_sizes)
  message(FATAL_ERROR "tools/icons.sh names no ico_sizes")
endif()

if(LENGTH_CONVERTER_ICON)
  set(tools rsvg-convert)
  if(WIN32)
    list(APPEND tools icotool)
  endif()
  foreach(tool IN LISTS tools)
    find_program(LENGTH_CONVERTER_${tool}_PROGRAM ${tool})
    if(NOT LENGTH_CONVERTER_${tool}_PROGRAM)
      message(FATAL_ERROR "The program's icon is rendered with ${tool}, which is not installed "
                          "(Debian: librsvg2-bin, icoutils); or configure with "
                          "-DLENGTH_CONVERTER_ICON=OFF for a program without it.")
    endif()
  endforeach()
endif()

# Renders the icon of KIND (see tools/icons.sh) into the build tree's icon/
# folder, the files OUTPUTS (relative to it) rebuilt when the source or the
# script changes; the target TARGET makes them with the build.
function(length_converter_render_icons target kind)
  set(outputs "")
  foreach(output IN LISTS ARGN)
    list(APPEND outputs "${length_converter_icons_dir}/${output}")
  endforeach()
  add_custom_command(
    OUTPUT ${outputs}
    COMMAND "${length_converter_icons_script}" "${length_converter_icons_dir}" ${kind}
    DEPENDS "${length_converter_icon_source}" "${length_converter_icons_script}"
    COMMENT "Rendering the icon (${kind})"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${outputs})
endfunction()

# Gives the Windows program TARGET the icon as a resource, compiled by the
# resource compiler (MinGW-w64's windres) in an object library of its own,
# as the compiler options of the program's own targets mean nothing to it.
function(length_converter_windows_icon target)
  enable_language(RC)
  length_converter_render_icons(length-converter-ico ico length-converter.ico)
  set(resource "${PROJECT_SOURCE_DIR}/packaging/windows/length-converter.rc")
  add_library(length_converter_resources OBJECT "${resource}")
  add_dependencies(length_converter_resources length-converter-ico)
  # windres finds the .ico the script names in an include folder, and the
  # object is made again when the .ico changes.
  set_source_files_properties("${resource}" PROPERTIES
    INCLUDE_DIRECTORIES "${length_converter_icons_dir}"
    OBJECT_DEPENDS "${length_converter_icons_dir}/length-converter.ico")
  target_link_libraries(${target} PRIVATE length_converter_resources)
endfunction()
