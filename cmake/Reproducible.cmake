# SPDX-License-Identifier: MIT
# Reproducible builds: the same sources give the same bytes in any folder.
# The release files' dates are SOURCE_DATE_EPOCH's, which dpkg-buildpackage
# and tools/dist.sh take from debian/changelog.
#
#   length_converter_reproducible(target)
#
# keeps the build folders out of the compiled code (-ffile-prefix-map).
include_guard(GLOBAL)
include(CheckCXXCompilerFlag)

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
