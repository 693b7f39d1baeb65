# SPDX-License-Identifier: MIT
# Run by cpack for each package twice: before it starts, as the project's
# CPACK_PROJECT_CONFIG_FILE, and once the package is made, as a
# CPACK_POST_BUILD_SCRIPTS script. Together they make a package the same to
# the byte whatever the folder, the time, the umask or the time zone.
#
# What CPack 3.25 does by itself: with SOURCE_DATE_EPOCH in the environment
# it dates every member, and the headers of the .deb's ar archive, with it
# (without, with the install times and the present); a .deb's members are
# sorted. What it does not: ZIP and TGZ members come in the order the file
# system lists them, a zip's header times are local times, and the .deb's
# ar headers hold the modes its parts had on disk, which follow the umask.
# Left as it is: the .deb's Installed-Size, which CPack sums from the sizes
# the file system gives, folders included.

if(NOT DEFINED CPACK_PACKAGE_FILES)
  # Before: the build's date (the last commit) when the environment has none.
  if("$ENV{SOURCE_DATE_EPOCH}" STREQUAL "" AND CPACK_LENGTH_CONVERTER_SOURCE_DATE_EPOCH)
    set(ENV{SOURCE_DATE_EPOCH} "${CPACK_LENGTH_CONVERTER_SOURCE_DATE_EPOCH}")
  endif()
  return()
endif()

if(CPACK_GENERATOR STREQUAL "DEB")
  # After: each ar header (60 bytes after the 8 of "!<arch>\n": the mode at
  # 40, the size at 48) gets mode 644, written over it in place. By dd:
  # CMake cannot write bytes at an offset, ar cannot set a member's mode,
  # and dpkg-deb would build another package, not mend this one.
  foreach(package IN LISTS CPACK_PACKAGE_FILES)
    file(SIZE "${package}" package_size)
    set(header 8)
    while(header LESS package_size)
      math(EXPR size_offset "${header} + 48")
      file(READ "${package}" member_size OFFSET ${size_offset} LIMIT 10)
      string(STRIP "${member_size}" member_size)
      math(EXPR mode_offset "${header} + 40")
      execute_process(COMMAND printf "100644  "
                      COMMAND dd "of=${package}" bs=1 seek=${mode_offset} conv=notrunc status=none
                      COMMAND_ERROR_IS_FATAL ANY)
      # Members start at even offsets.
      math(EXPR header "${header} + 60 + ${member_size} + ${member_size} % 2")
    endwhile()
  endforeach()
  return()
elseif(NOT CPACK_GENERATOR MATCHES "^(ZIP|TGZ)$")
  return()
endif()

# After: the archive is written again from the folder CPack made it from,
# with the same member names, in sorted order and dated in UTC.
set(staging "${CPACK_TEMPORARY_DIRECTORY}")
set(base "${staging}")
if(CPACK_INCLUDE_TOPLEVEL_DIRECTORY)
  get_filename_component(base "${staging}" DIRECTORY)
endif()
# Files only, sorted by byte value: unpacking makes their folders.
file(GLOB_RECURSE members LIST_DIRECTORIES false RELATIVE "${base}" "${staging}/*")
set(mode czf)
set(format "")
if(CPACK_GENERATOR STREQUAL "ZIP")
  set(mode cf)
  set(format --format=zip)
endif()
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  file(REMOVE "${package}")
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -E env TZ=UTC0
            "${CMAKE_COMMAND}" -E tar ${mode} "${package}" ${format} -- ${members}
    WORKING_DIRECTORY "${base}"
    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
