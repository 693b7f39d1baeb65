# SPDX-License-Identifier: MIT
# The dialogues of dialogues.txt, read here and only here for every native
# program: the tests make one test of each (tests/e2e/CMakeLists.txt
# includes this file), and run_dialogues.sh runs them on a packaged or
# installed program; both run them through this script:
#
#   cmake -DLABEL=... -DSELECTION=... -DPROGRAM=... -DWORK=dir [-DEMULATOR=list]
#         [-DONLY=name] -P dialogues.cmake
#
# SELECTION is linux (all but those for Windows), windows (all but the stub
# clear command's, whose output loses its "\r"), linux-without-shell (linux's
# but the stub clear command's, a shell script) or clear-stub (only that
# one). Each dialogue runs as EMULATOR... PROGRAM through run_dialogue.cmake,
# its output kept in WORK, with PATH holding no clear command (an empty
# WORK/no-clear-command) or only stub/, its digits setting and its
# arguments; for windows,
# PATH stays as it is (cls is the command interpreter's) and the "\r" before
# each "\n" is dropped. ONLY runs the one dialogue of that name. Fails when a
# dialogue differs or none ran, naming them; stops at a line it cannot read.
cmake_minimum_required(VERSION 3.25)

# length_converter_dialogues(SELECTION NAMES): the names of the dialogues
# SELECTION runs, in NAMES; for each, in the caller's scope,
# dialogue_<name>_input and dialogue_<name>_expected (the case files),
# dialogue_<name>_digits (undefined for none), dialogue_<name>_clear_stub and
# dialogue_<name>_arguments (the command line's arguments, a list).
function(length_converter_dialogues selection names_variable)
  set(list_file "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/dialogues.txt")
  set(cases "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/cases")
  if(NOT selection MATCHES "^(linux|windows|linux-without-shell|clear-stub)$")
    message(FATAL_ERROR "no selection of dialogues named '${selection}'")
  endif()
  file(STRINGS "${list_file}" lines)
  set(names "")
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    if(line STREQUAL "" OR line MATCHES "^#")
      continue()
    endif()
    separate_arguments(fields UNIX_COMMAND "${line}")
    list(LENGTH fields field_count)
    if(field_count LESS 3)
      message(FATAL_ERROR "${list_file}: not NAME INPUT EXPECTED [SETTING...]: ${line}")
    endif()
    list(POP_FRONT fields name input expected)
    set(kind linux)
    unset(digits)
    set(arguments "")
    foreach(setting IN LISTS fields)
      if(setting MATCHES "^digits=(.+)$")
        set(digits "${CMAKE_MATCH_1}")
      elseif(setting MATCHES "^args=(.+)$")
        string(REPLACE "," ";" arguments "${CMAKE_MATCH_1}")
      elseif(setting STREQUAL "clear-stub")
        set(kind clear-stub)
      elseif(setting STREQUAL "windows")
        set(kind windows)
      else()
        message(FATAL_ERROR "${list_file}: dialogue ${name} has an unknown setting '${setting}'")
      endif()
    endforeach()
    if(NOT "${selection}:${kind}" MATCHES
       "^(linux:linux|linux:clear-stub|linux-without-shell:linux|clear-stub:clear-stub|windows:linux|windows:windows)$")
      continue()
    endif()
    list(APPEND names "${name}")
    set(dialogue_${name}_input "${cases}/${input}.in" PARENT_SCOPE)
    set(dialogue_${name}_expected "${cases}/${expected}.out" PARENT_SCOPE)
    if(DEFINED digits)
      set(dialogue_${name}_digits "${digits}" PARENT_SCOPE)
    else()
      unset(dialogue_${name}_digits PARENT_SCOPE)
    endif()
    set(dialogue_${name}_arguments "${arguments}" PARENT_SCOPE)
    if(kind STREQUAL "clear-stub")
      set(dialogue_${name}_clear_stub TRUE PARENT_SCOPE)
    else()
      set(dialogue_${name}_clear_stub FALSE PARENT_SCOPE)
    endif()
  endforeach()
  set(${names_variable} "${names}" PARENT_SCOPE)
endfunction()

# length_converter_run_dialogues(): runs the dialogues of the script's
# variables, as the comment atop this file says.
function(length_converter_run_dialogues)
  foreach(required LABEL SELECTION PROGRAM WORK)
    if(NOT DEFINED ${required})
      message(FATAL_ERROR "${required} is not set")
    endif()
  endforeach()
  length_converter_dialogues("${SELECTION}" names)
  if(DEFINED ONLY)
    if(NOT ONLY IN_LIST names)
      message(FATAL_ERROR "${LABEL}: no dialogue ${ONLY} for ${SELECTION}")
    endif()
    set(names "${ONLY}")
  endif()
  set(no_clear_path "${WORK}/no-clear-command")
  file(MAKE_DIRECTORY "${no_clear_path}")
  set(count 0)
  set(failed "")
  foreach(name IN LISTS names)
    set(options "")
    if(SELECTION STREQUAL "windows")
      list(APPEND options -DSTRIP_CR=ON)
    elseif(dialogue_${name}_clear_stub)
      list(APPEND options "-DSEARCH_PATH=${CMAKE_CURRENT_FUNCTION_LIST_DIR}/stub")
    else()
      list(APPEND options "-DSEARCH_PATH=${no_clear_path}")
    endif()
    if(DEFINED dialogue_${name}_digits)
      list(APPEND options "-DEXPONENT_DIGITS=${dialogue_${name}_digits}")
    endif()
    # Quoted, so that an emulator with arguments stays one -D value.
    execute_process(
      COMMAND "${CMAKE_COMMAND}" "-DPROGRAM=${PROGRAM}" "-DEMULATOR=${EMULATOR}"
              "-DINPUT=${dialogue_${name}_input}" "-DEXPECTED=${dialogue_${name}_expected}"
              "-DACTUAL=${WORK}/${name}.actual" "-DARGUMENTS=${dialogue_${name}_arguments}"
              ${options}
              -P "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/run_dialogue.cmake"
      RESULT_VARIABLE status)
    if(NOT status STREQUAL "0")
      message(NOTICE "${LABEL}: dialogue ${name} differs")
      list(APPEND failed "${name}")
    endif()
    math(EXPR count "${count} + 1")
  endforeach()
  if(count EQUAL 0)
    message(FATAL_ERROR "${LABEL}: no dialogue run")
  endif()
  if(failed)
    list(JOIN failed ", " failed)
    message(FATAL_ERROR "${LABEL}: dialogues that differ: ${failed}")
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" -E echo "${LABEL}: ${count} dialogues pass")
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  length_converter_run_dialogues()
endif()
