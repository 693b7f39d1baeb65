# SPDX-License-Identifier: MIT
# A WebAssembly module is not loaded at an address: position-independent
# code is for dynamic linking only, which a program of one module has none
# of, and hardens nothing.
set(CMAKE_CXX_COMPILE_OPTIONS_PIC "")
set(CMAKE_CXX_COMPILE_OPTIONS_PIE "")
set(CMAKE_CXX_LINK_OPTIONS_PIE "")
set(CMAKE_CXX_LINK_OPTIONS_NO_PIE "")
