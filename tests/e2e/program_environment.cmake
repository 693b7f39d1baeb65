# SPDX-License-Identifier: MIT
# Included by the scripts that run the program under test: sets
# program_environment, the arguments of `cmake -E env` that give the program
# alone (not the script's own commands, such as diff, which keep the PATH
# the script was started with) its exponent setting, EXPONENT_DIGITS (unset
# without it), and SEARCH_PATH as its PATH.
set(program_environment "--unset=PRINTF_EXPONENT_DIGITS")
if(DEFINED EXPONENT_DIGITS)
  set(program_environment "PRINTF_EXPONENT_DIGITS=${EXPONENT_DIGITS}")
endif()
if(DEFINED SEARCH_PATH)
  list(APPEND program_environment "PATH=${SEARCH_PATH}")
endif()
