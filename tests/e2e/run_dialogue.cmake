# SPDX-License-Identifier: MIT
# Runs the program once with a case's input piped to it and compares its
# standard output with the expected text, byte for byte.
#
#   cmake -DPROGRAM=... -DINPUT=... -DEXPECTED=... -DACTUAL=... [-DEMULATOR=...]
#         [-DSEARCH_PATH=...] [-DEXPONENT_DIGITS=...] [-DSTRIP_CR=ON]
#         [-DARGUMENTS=...] [-DSTATUS=...] [-DERRORS=file] [-DREFERENCE=...]
#         -P run_dialogue.cmake
#
# REFERENCE names another program, whose standard output on the same input
# is the expected text: it is written to EXPECTED first.
# The output is written to ACTUAL, a file of this test's own (tests may share
# an expected file and run at once), and removed when it matches. With the
# environment variable LENGTH_CONVERTER_UPDATE_EXPECTED=1 a differing output
# replaces the expected file instead (not with STRIP_CR, whose output is not
# the file's bytes). SEARCH_PATH replaces PATH for the program only;
# STRIP_CR drops the "\r" that a Windows program in text mode writes before
# each "\n". ARGUMENTS, a list, are the program's command line. Standard
# error must hold what the file ERRORS holds, by default nothing, and the
# exit status must be STATUS, by default 0. A difference is shown with
# diff -u; a diff that cannot run is an error too.
foreach(required PROGRAM INPUT EXPECTED ACTUAL)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "${required} is not set")
  endif()
endforeach()

include("${CMAKE_CURRENT_LIST_DIR}/program_environment.cmake")

if(DEFINED REFERENCE)
  execute_process(COMMAND ${EMULATOR} "${REFERENCE}" INPUT_FILE "${INPUT}" OUTPUT_FILE "${EXPECTED}"
                  RESULT_VARIABLE reference_status TIMEOUT 60)
  if(NOT reference_status STREQUAL "0")
    message(FATAL_ERROR "${REFERENCE} failed: ${reference_status}")
  endif()
endif()

# Standard output goes to a file, compared as hexadecimal: CMake's text
# reads (OUTPUT_VARIABLE, file(READ)) silently turn "\r\n" into "\n".
set(actual_file "${ACTUAL}")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -E env ${program_environment} -- ${EMULATOR} "${PROGRAM}" ${ARGUMENTS}
  INPUT_FILE "${INPUT}"
  OUTPUT_FILE "${actual_file}"
  ERROR_VARIABLE errors
  RESULT_VARIABLE status
  TIMEOUT 60)
file(READ "${actual_file}" actual HEX)
file(READ "${EXPECTED}" expected HEX)

if(STRIP_CR)
  # One byte per space-separated pair, so that "0d 0a" cannot straddle two.
  string(REGEX REPLACE "(..)" " \\1" actual "${actual}")
  string(REPLACE " 0d 0a" " 0a" actual "${actual}")
  string(REPLACE " " "" actual "${actual}")
endif()

set(expected_status 0)
if(DEFINED STATUS)
  set(expected_status "${STATUS}")
endif()
set(expected_errors "")
if(DEFINED ERRORS)
  file(READ "${ERRORS}" expected_errors)
endif()
if(STRIP_CR)
  string(REPLACE "\r\n" "\n" errors "${errors}")
endif()

set(failed FALSE)
if(NOT status STREQUAL expected_status)
  message(SEND_ERROR "exit status: ${status}, not ${expected_status}")
  set(failed TRUE)
endif()
if(NOT errors STREQUAL expected_errors)
  message(SEND_ERROR "standard error:\n${errors}\nnot:\n${expected_errors}")
  set(failed TRUE)
endif()
if(NOT actual STREQUAL expected AND "$ENV{LENGTH_CONVERTER_UPDATE_EXPECTED}" AND NOT STRIP_CR
   AND NOT DEFINED REFERENCE)
  # After an intended change of the texts: the output becomes the expected
  # file, to be reviewed with git diff before it is committed.
  file(COPY_FILE "${actual_file}" "${EXPECTED}")
  message(STATUS "updated ${EXPECTED}")
  file(REMOVE "${actual_file}")
elseif(NOT actual STREQUAL expected)
  message(SEND_ERROR "standard output differs from ${EXPECTED}; it is in ${actual_file}")
  set(diff_options -u)
  if(STRIP_CR)
    list(APPEND diff_options --strip-trailing-cr)
  endif()
  find_program(diff_program diff)
  if(NOT diff_program)
    message(SEND_ERROR "diff is not on PATH, so the difference cannot be shown")
  else()
    # diff exits 1 when the files differ, as they do here; anything else
    # means it could not compare them.
    execute_process(COMMAND "${diff_program}" ${diff_options} "${EXPECTED}" "${actual_file}"
                    RESULT_VARIABLE diff_status)
    if(NOT diff_status STREQUAL "1")
      message(SEND_ERROR "${diff_program} ${diff_options} failed: ${diff_status}")
    endif()
  endif()
  set(failed TRUE)
else()
  file(REMOVE "${actual_file}")
endif()
if(failed)
  message(FATAL_ERROR "dialogue test failed")
endif()
