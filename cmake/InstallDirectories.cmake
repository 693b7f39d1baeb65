# SPDX-License-Identifier: MIT
# The folders an install creates, for the uninstall to remove again: CMake's
# install manifest lists the files only.
#
#   length_converter_record_new_directories(DESTINATION...)
#
# adds an install step, run before the steps declared after it, that writes
# to install_directories.txt in the build tree, beside install_manifest.txt,
# every folder that the DESTINATIONs (relative to the prefix, or absolute)
# need and that does not exist yet, parents included, each folder before
# the one that holds it. An install into the prefix of the one before keeps
# the folders that one recorded. The uninstall, in the order given:
#
#   xargs -d '\n' -r rm -f -- <install_manifest.txt
#   xargs -d '\n' -r rmdir --ignore-fail-on-non-empty -- <install_directories.txt
include_guard(GLOBAL)

function(length_converter_record_new_directories)
  set(record "${PROJECT_BINARY_DIR}/install_directories.txt")
  list(JOIN ARGN "\" \"" destinations)
  string(CONFIGURE [==[
    set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
    cmake_path(NORMAL_PATH root)
    set(directories "")
    if(EXISTS "@record@")
      file(STRINGS "@record@" recorded)
      # Kept: the earlier record's folders in this prefix, or on the way
      # to it, that are still there.
      foreach(directory IN LISTS recorded)
        cmake_path(IS_PREFIX root "${directory}" in_root)
        cmake_path(IS_PREFIX directory "${root}" holds_root)
        if((in_root OR holds_root) AND IS_DIRECTORY "${directory}")
          list(APPEND directories "${directory}")
        endif()
      endforeach()
    endif()
    foreach(destination IN ITEMS "@destinations@")
      if(IS_ABSOLUTE "${destination}")
        set(directory "$ENV{DESTDIR}${destination}")
      else()
        set(directory "${root}/${destination}")
      endif()
      cmake_path(NORMAL_PATH directory)
      string(REGEX REPLACE "(.)/+$" "\\1" directory "${directory}")
      while(NOT EXISTS "${directory}")
        list(APPEND directories "${directory}")
        cmake_path(GET directory PARENT_PATH directory)
      endwhile()
    endforeach()
    list(REMOVE_DUPLICATES directories)
    # A folder's path sorts after that of the folder holding it.
    list(SORT directories ORDER DESCENDING)
    list(JOIN directories "\n" text)
    if(directories)
      string(APPEND text "\n")
    endif()
    file(WRITE "@record@" "${text}")
  ]==] code @ONLY)
  install(CODE "${code}")
endfunction()
