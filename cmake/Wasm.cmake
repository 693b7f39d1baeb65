# SPDX-License-Identifier: MIT
# The WebAssembly program (cmake/wasm32-wasi.cmake) and what makes it run in
# a browser page:
#
#   length_converter_wasm_module(target)
#
# rewrites the linked module with Binaryen's wasm-opt for Asyncify, so that
# its read of standard input (WASI's fd_read) can suspend the program until
# the page has a line for it, and resume it there; then optimises it again,
# for size (-Oz), as the page carries the module and the browser compiles it
# at each load.
# A module that never suspends, as under Node's WASI, runs as before. The
# program's data begins at 16 KiB, not 1 KiB: below it the host keeps the
# stack that Asyncify saves and restores (web/wasi-host.mjs, kAsyncifyData).
# Memory the host grew itself would not do: wasi-libc's allocator takes all
# memory from its heap's base to the end as its own.
include_guard(GLOBAL)
include(CheckCXXSourceCompiles)

# The host's /usr/include must be out of reach: a header WASI lacks would
# otherwise be glibc's, and compile against a C library that is not there.
check_cxx_source_compiles([[
  #if __has_include(<spawn.h>) || __has_include(<pthread.h>)
  #error "a header that WASI has not got is reachable"
  #endif
  int main() { return 0; }]] LENGTH_CONVERTER_WASI_HEADERS_ONLY)
if(NOT LENGTH_CONVERTER_WASI_HEADERS_ONLY)
  message(FATAL_ERROR "spawn.h or pthread.h, which WASI has not got, is reachable: the "
                      "compiler searches the host's headers (see cmake/wasm32-wasi.cmake)")
endif()

find_program(LENGTH_CONVERTER_WASM_OPT wasm-opt REQUIRED)

function(length_converter_wasm_module target)
  target_link_options(${target} PRIVATE -Wl,--global-base=16384)
  add_custom_command(
    TARGET ${target} POST_BUILD
    COMMAND "${LENGTH_CONVERTER_WASM_OPT}" "$<TARGET_FILE:${target}>" --asyncify
            --pass-arg=asyncify-imports@wasi_snapshot_preview1.fd_read -Oz
            -o "$<TARGET_FILE:${target}>"
    COMMENT "Asyncify: the read of standard input may suspend the program"
    VERBATIM)
endfunction()
