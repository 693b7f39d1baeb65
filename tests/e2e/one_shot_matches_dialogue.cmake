# SPDX-License-Identifier: MIT
# Runs the program on the command line, as "VALUE UNIT" and as "VALUEUNIT",
# for each of a list of values in one unit, and compares what it writes with
# the report block of the dialogue given the same unit and value: the text
# between the rule under the value and the continue prompt, byte for byte.
#
#   cmake -DPROGRAM=... -DUNIT=km -DCODE=1 -DVALUES=1,0.5,... -DSCRATCH=dir
#         [-DEMULATOR=...] [-DEXPONENT_DIGITS=...] [-DSEARCH_PATH=...]
#         [-DWINDOWS=ON] -P one_shot_matches_dialogue.cmake
#
# CODE is the unit's menu code; VALUES are separated by commas, which no
# value holds; SCRATCH a folder of this test's own for the
# dialogue's input and the outputs. WINDOWS: the program writes "\r\n" in
# text mode, the dialogue's texts as well as the report's, and is compared
# with them as written. Each form must exit with status 0 and write nothing
# to standard error.
foreach(required PROGRAM UNIT CODE VALUES SCRATCH)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "${required} is not set")
  endif()
endforeach()

include("${CMAKE_CURRENT_LIST_DIR}/program_environment.cmake")
set(line_end "\n")
if(WINDOWS)
  set(line_end "\r\n")
endif()

# A file's bytes as " xx xx ...": a search for a text in that form can only
# match whole bytes. (CMake's text reads would turn "\r\n" into "\n".)
function(bytes_of_file file result)
  file(READ "${file}" hex HEX)
  string(REGEX REPLACE "(..)" " \\1" hex "${hex}")
  set(${result} "${hex}" PARENT_SCOPE)
endfunction()

function(bytes_of_text text result)
  string(REPLACE "\n" "${line_end}" text "${text}")
  file(WRITE "${SCRATCH}/marker" "${text}")
  bytes_of_file("${SCRATCH}/marker" hex)
  set(${result} "${hex}" PARENT_SCOPE)
endfunction()

# Runs the program with `input` on standard input and the arguments after
# it; sets `result` to its standard output's bytes, failing the test on a
# status other than 0 or anything on standard error.
function(run_program name input result)
  foreach(attempt 1 2)
    execute_process(
      COMMAND "${CMAKE_COMMAND}" -E env ${program_environment} -- ${EMULATOR} "${PROGRAM}" ${ARGN}
      INPUT_FILE "${input}"
      OUTPUT_FILE "${SCRATCH}/${name}.out"
      ERROR_VARIABLE errors
      RESULT_VARIABLE status
      TIMEOUT 60)
    file(SIZE "${SCRATCH}/${name}.out" output_size)
    # Under Wine, about one run in two thousand ends with status 1 having
    # written nothing at all, on either stream, whatever the program; this
    # table runs the program some three hundred times. Such a run is made
    # once more, said in the test's output; a program that truly fails so
    # fails again.
    if(attempt EQUAL 2 OR NOT WINDOWS OR NOT status STREQUAL "1" OR NOT errors STREQUAL ""
       OR output_size GREATER 0)
      break()
    endif()
    message(STATUS "${name}: status 1 and nothing written, under Wine: once more")
  endforeach()
  if(NOT status STREQUAL "0" OR NOT errors STREQUAL "")
    message(SEND_ERROR "${name}: exit status ${status}, standard error: '${errors}'")
  endif()
  bytes_of_file("${SCRATCH}/${name}.out" bytes)
  set(${result} "${bytes}" PARENT_SCOPE)
endfunction()

string(REPLACE "," ";" VALUES "${VALUES}")
file(MAKE_DIRECTORY "${SCRATCH}")
file(WRITE "${SCRATCH}/nothing.in" "")
bytes_of_text("podaj liczbe\n-----------------------------\n" block_start)
bytes_of_text("-----------------------------\n1 - ide dalej\n" block_end)
set(failures 0)
foreach(value IN LISTS VALUES)
  set(what "${value} ${UNIT}")
  file(WRITE "${SCRATCH}/dialogue.in" "${CODE}\n${value}\n2\n")
  run_program("dialogue of ${what}" "${SCRATCH}/dialogue.in" dialogue)
  string(FIND "${dialogue}" "${block_start}" start)
  string(FIND "${dialogue}" "${block_end}" end REVERSE)
  if(start LESS 0 OR end LESS start)
    message(SEND_ERROR "${what}: no report block in the dialogue's output:${dialogue}")
    math(EXPR failures "${failures} + 1")
    continue()
  endif()
  string(LENGTH "${block_start}" start_length)
  math(EXPR start "${start} + ${start_length}")
  math(EXPR length "${end} - ${start}")
  string(SUBSTRING "${dialogue}" ${start} ${length} block)

  run_program("apart ${what}" "${SCRATCH}/nothing.in" apart "${value}" "${UNIT}")
  run_program("joined ${what}" "${SCRATCH}/nothing.in" joined "${value}${UNIT}")
  foreach(form apart joined)
    if(NOT ${form} STREQUAL block)
      message(SEND_ERROR "${what}, ${form}: the command line's report (bytes in hex)\n"
                         "  ${${form}}\nis not the dialogue's\n  ${block}")
      math(EXPR failures "${failures} + 1")
    endif()
  endforeach()
endforeach()
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} reports differ from the dialogue's")
endif()
