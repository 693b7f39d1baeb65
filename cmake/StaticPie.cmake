# SPDX-License-Identifier: MIT
# The program linked statically and position-independent (-static-pie), for
# the Linux tarballs: it needs no library of the system it runs on, and keeps
# the hardening of the dynamic build (PIE, RELRO, immediate binding, stack
# protector, fortified calls).
#
#   cmake -DLENGTH_CONVERTER_STATIC_PIE=ON ...
#   length_converter_static_pie(target)
include_guard(GLOBAL)
include(CheckCXXSourceCompiles)

option(LENGTH_CONVERTER_STATIC_PIE "Link the program statically and position-independent" OFF)

if(LENGTH_CONVERTER_STATIC_PIE)
  # GCC needs a C library with rcrt1.o (glibc 2.27 and later).
  set(CMAKE_REQUIRED_FLAGS ${CMAKE_CXX_COMPILE_OPTIONS_PIE})
  set(CMAKE_REQUIRED_LINK_OPTIONS -static-pie)
  check_cxx_source_compiles("int main() { return 0; }" LENGTH_CONVERTER_HAVE_STATIC_PIE)
  unset(CMAKE_REQUIRED_FLAGS)
  unset(CMAKE_REQUIRED_LINK_OPTIONS)
  if(NOT LENGTH_CONVERTER_HAVE_STATIC_PIE)
    message(FATAL_ERROR "LENGTH_CONVERTER_STATIC_PIE: ${CMAKE_CXX_COMPILER} cannot link -static-pie")
  endif()
endif()

# Compiles one target's code for a PIE and, for an executable, links it
# -static-pie. An executable's POSITION_INDEPENDENT_CODE is unset, should
# CMAKE_POSITION_INDEPENDENT_CODE have set it: CMake would add -pie (or
# -no-pie) to the link, and -pie after -static-pie makes a dynamic PIE again.
# Hardening.cmake leaves it unset for such a build, whether its
# length_converter_harden runs before this or after.
function(length_converter_static_pie target)
  if(NOT LENGTH_CONVERTER_STATIC_PIE)
    return()
  endif()
  target_compile_options(${target} PRIVATE ${CMAKE_CXX_COMPILE_OPTIONS_PIE})
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    set_property(TARGET ${target} PROPERTY POSITION_INDEPENDENT_CODE)
    target_link_options(${target} PRIVATE -static-pie)
  endif()
endfunction()
