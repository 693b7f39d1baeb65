# SPDX-License-Identifier: MIT
# Installs the build tree into two prefixes, one after the other, and
# removes each install again with the README's two commands:
#   - a prefix that does not exist yet, in a folder that does not either,
#     installed twice, must be gone again with that folder;
#   - in a prefix that holds folders and files of its own (an empty bin/,
#     a share/man/man1 with another page) these must stay as they were,
#     and every folder the install made must be gone.
#
#   cmake -DBUILD_DIR=... -DWORK_DIR=... -P uninstall_test.cmake
foreach(required BUILD_DIR WORK_DIR)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "${required} is not set")
  endif()
endforeach()
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")

# Sets OUT to every file and folder under ROOT, relative to it.
function(tree_of root out)
  file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE "${root}" "${root}/*")
  list(SORT entries)
  set(${out} "${entries}" PARENT_SCOPE)
endfunction()

# Installs into PREFIX as many times as TIMES says, then uninstalls.
function(install_and_uninstall prefix times)
  foreach(time RANGE 1 ${times})
    execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}"
                    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  endforeach()
  file(STRINGS "${BUILD_DIR}/install_manifest.txt" installed)
  list(LENGTH installed count)
  if(count EQUAL 0)
    message(FATAL_ERROR "the install into ${prefix} listed no file")
  endif()
  # The README's uninstall, without sudo.
  execute_process(
    COMMAND sh -c [[
      xargs -d '\n' -r rm -f -- <install_manifest.txt &&
      xargs -d '\n' -r rmdir --ignore-fail-on-non-empty -- <install_directories.txt]]
    WORKING_DIRECTORY "${BUILD_DIR}"
    COMMAND_ERROR_IS_FATAL ANY)
endfunction()

set(failed FALSE)

set(new_prefix "${WORK_DIR}/new/prefix")
install_and_uninstall("${new_prefix}" 2)
if(EXISTS "${WORK_DIR}/new")
  tree_of("${WORK_DIR}/new" left)
  message(SEND_ERROR "the uninstall left ${WORK_DIR}/new with: ${left}")
  set(failed TRUE)
endif()

set(used_prefix "${WORK_DIR}/used")
file(MAKE_DIRECTORY "${used_prefix}/bin")
file(WRITE "${used_prefix}/share/man/man1/other.1" ".TH OTHER 1\n")
tree_of("${used_prefix}" before)
install_and_uninstall("${used_prefix}" 1)
tree_of("${used_prefix}" after)
if(NOT after STREQUAL before)
  message(SEND_ERROR "the uninstall left ${used_prefix} with\n  ${after}\ninstead of\n  ${before}")
  set(failed TRUE)
endif()

if(failed)
  message(FATAL_ERROR "uninstall test failed")
endif()
