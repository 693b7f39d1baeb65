# SPDX-License-Identifier: MIT
# Reproducible builds: the same sources give the same bytes in any folder and
# at any time.
#
# length_converter_source_date_epoch is the time every package is dated
# with: SOURCE_DATE_EPOCH from the environment when set, otherwise the one
# written into a source tarball, otherwise the time of the last commit. After
# a new commit the next build configures the tree again, to take its time.
#
#   length_converter_reproducible(target)
#
# keeps the build folders out of the compiled code (-ffile-prefix-map).
include_guard(GLOBAL)
include(CheckCXXCompilerFlag)

set(length_converter_epoch_file "${PROJECT_SOURCE_DIR}/SOURCE_DATE_EPOCH")
set(length_converter_source_date_epoch "")
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(length_converter_source_date_epoch "$ENV{SOURCE_DATE_EPOCH}")
elseif(EXISTS "${length_converter_epoch_file}")
  file(STRINGS "${length_converter_epoch_file}" length_converter_source_date_epoch LIMIT_COUNT 1)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${length_converter_epoch_file}")
else()
  find_package(Git QUIET)
  if(GIT_FOUND)
    # Only a repository of these sources: a tarball unpacked inside another
    # project's repository must not take that project's last commit.
    # Outside any repository (an exported tree) git fails, and the
    # fallback below applies.
    execute_process(
      COMMAND "${GIT_EXECUTABLE}" rev-parse --show-toplevel --absolute-git-dir
      WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
      RESULT_VARIABLE git_status
      OUTPUT_VARIABLE git_dirs
      OUTPUT_STRIP_TRAILING_WHITESPACE
      ERROR_QUIET)
    string(REPLACE "\n" ";" git_dirs "${git_dirs}")
    list(LENGTH git_dirs git_dir_count)
    set(git_toplevel "")
    if(git_status EQUAL 0 AND git_dir_count EQUAL 2)
      list(GET git_dirs 0 git_toplevel)
    endif()
    file(REAL_PATH "${PROJECT_SOURCE_DIR}" source_dir)
    if(git_toplevel STREQUAL source_dir)
      execute_process(
        COMMAND "${GIT_EXECUTABLE}" log -1 --format=%ct
        WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
        OUTPUT_VARIABLE length_converter_source_date_epoch
        OUTPUT_STRIP_TRAILING_WHITESPACE
        ERROR_QUIET)
      list(GET git_dirs 1 git_dir)
      if(EXISTS "${git_dir}/logs/HEAD")
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${git_dir}/logs/HEAD")
      endif()
    endif()
  endif()
endif()
if(NOT length_converter_source_date_epoch MATCHES "^[0-9]+$")
  message(STATUS "No SOURCE_DATE_EPOCH, no source tarball date and no commit: "
                 "packages are dated with the time they are made")
  set(length_converter_source_date_epoch "")
endif()

check_cxx_compiler_flag("-ffile-prefix-map=${PROJECT_SOURCE_DIR}=."
                        LENGTH_CONVERTER_HAVE_FILE_PREFIX_MAP)

# Applies the prefix map to one target in every configuration but Debug,
# where a debugger wants the real paths.
function(length_converter_reproducible target)
  if(NOT LENGTH_CONVERTER_HAVE_FILE_PREFIX_MAP)
    return()
  endif()
  # The build folder may lie inside the source folder: its map comes last,
  # which GCC tries first; Clang tries the longest first.
  foreach(folder "${PROJECT_SOURCE_DIR}" "${PROJECT_BINARY_DIR}")
    target_compile_options(${target} PRIVATE "$<$<NOT:$<CONFIG:Debug>>:-ffile-prefix-map=${folder}=.>")
  endforeach()
endfunction()
