# SPDX-License-Identifier: MIT
# One check of the floating-point guard: compiles SOURCE, syntax only, with
# COMPILER, the flags in FLAGS_FILE (one a line) and then EXTRA_FLAGS.
# EXPECT "builds": the compile must succeed. EXPECT "stops": it must fail and
# say MESSAGE.
#
#   cmake -DCOMPILER=... -DFLAGS_FILE=... -DEXTRA_FLAGS=... -DEXPECT=... \
#     -DMESSAGE=... -DSOURCE=... -P check_guard.cmake
cmake_minimum_required(VERSION 3.25)
file(STRINGS "${FLAGS_FILE}" flags)
list(FILTER flags EXCLUDE REGEX "^$")
separate_arguments(extra_flags UNIX_COMMAND "${EXTRA_FLAGS}")
set(command "${COMPILER}" ${flags} ${extra_flags} -fsyntax-only "${SOURCE}")
execute_process(COMMAND ${command} RESULT_VARIABLE status OUTPUT_VARIABLE output
                ERROR_VARIABLE output)
list(JOIN command " " command_line)
if(EXPECT STREQUAL "builds")
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "expected to compile, failed (${status}):\n${command_line}\n${output}")
  endif()
elseif(EXPECT STREQUAL "stops")
  string(FIND "${output}" "${MESSAGE}" found)
  if(status EQUAL 0 OR found EQUAL -1)
    message(FATAL_ERROR "expected to stop with \"${MESSAGE}\", gave status ${status}:\n"
                        "${command_line}\n${output}")
  endif()
else()
  message(FATAL_ERROR "EXPECT must be builds or stops, not \"${EXPECT}\"")
endif()
message(STATUS "${command_line}: ${EXPECT}, as expected")
