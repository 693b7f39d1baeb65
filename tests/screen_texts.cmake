# SPDX-License-Identifier: MIT
# Makes screen_texts.h, the C header of the screen texts the tests expect,
# from tests/screen_texts.json: each entry becomes a macro, a C string
# literal or the names of the earlier entries it joins. Included by the
# build, or run alone, as bench/run.sh does:
#
#   cmake -DOUTPUT=dir/screen_texts.h -P tests/screen_texts.cmake
#
# Stops, naming the entry, on a text with anything but printable ASCII and
# line ends, or a join of a name not defined before it.
cmake_minimum_required(VERSION 3.25)

# length_converter_screen_texts_header(OUTPUT): writes the header to OUTPUT
# (only when its contents change, so that nothing rebuilds for nothing).
function(length_converter_screen_texts_header output)
  set(source "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/screen_texts.json")
  file(READ "${source}" json)
  string(JSON count LENGTH "${json}" texts)
  set(defined "")
  set(SCREEN_TEXT_DEFINITIONS "")
  math(EXPR last "${count} - 1")
  foreach(index RANGE ${last})
    string(JSON name GET "${json}" texts ${index} name)
    string(JSON what GET "${json}" texts ${index} what)
    if(NOT name MATCHES "^TEXT_[A-Z0-9_]+$" OR what MATCHES "\\*/")
      message(FATAL_ERROR "${source}: entry ${index}: a name TEXT_..., and no */ in what it says")
    endif()
    string(JSON text ERROR_VARIABLE no_text GET "${json}" texts ${index} text)
    if(no_text)
      string(JSON joined_count LENGTH "${json}" texts ${index} joins)
      math(EXPR joined_last "${joined_count} - 1")
      set(body "")
      foreach(joined_index RANGE ${joined_last})
        string(JSON joined GET "${json}" texts ${index} joins ${joined_index})
        if(NOT joined IN_LIST defined)
          message(FATAL_ERROR "${source}: ${name} joins ${joined}, which no entry before it defines")
        endif()
        string(APPEND body " ${joined}")
      endforeach()
    else()
      string(REPLACE "\n" "" without_line_ends "${text}")
      if(NOT without_line_ends MATCHES "^[ -~]*$")
        message(FATAL_ERROR "${source}: ${name} holds more than printable ASCII and line ends")
      endif()
      string(REPLACE "\\" "\\\\" text "${text}")
      string(REPLACE "\"" "\\\"" text "${text}")
      string(REPLACE "\n" "\\n" text "${text}")
      set(body " \"${text}\"")
    endif()
    list(APPEND defined "${name}")
    string(APPEND SCREEN_TEXT_DEFINITIONS "/* ${what} */\n#define ${name}${body}\n")
  endforeach()
  configure_file("${CMAKE_CURRENT_FUNCTION_LIST_DIR}/screen_texts.h.in" "${output}" @ONLY)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  if(NOT DEFINED OUTPUT)
    message(FATAL_ERROR "OUTPUT is not set")
  endif()
  length_converter_screen_texts_header("${OUTPUT}")
endif()
