# SPDX-License-Identifier: MIT
# Hardening of the optimised builds (Release, RelWithDebInfo, MinSizeRel),
# the set of Debian's hardening=+all: position-independent executables,
# -fstack-protector-strong, -D_FORTIFY_SOURCE=2, -fstack-clash-protection,
# -fcf-protection and -z relro -z now; on Windows, ASLR with high-entropy
# addresses and DEP. Each flag is used only where this compiler and linker
# accept it, so every toolchain (GCC, Clang, MinGW-w64, cross-compilers)
# still builds with the flags it has.
#
#   length_converter_harden(target)
#
# Sanitizer and fuzz builds are left alone: they look for faults, and the
# fortified library calls would hide some from AddressSanitizer.
include_guard(GLOBAL)
include(CheckCXXSourceCompiles)
include(CheckLinkerFlag)
include(CheckPIESupported)

option(LENGTH_CONVERTER_HARDENING "Harden the optimised builds" ON)

set(length_converter_hardening_compile "")
set(length_converter_hardening_link "")
if(LENGTH_CONVERTER_HARDENING)
  check_pie_supported(LANGUAGES CXX)
  # A program with a local array, which each check builds: stack protection
  # and fortified calls need the C library's support.
  set(length_converter_array_program [[
      #include <cstring>
      int main(int argc, char** argv) {
        char copy[8];
        std::memcpy(copy, argv[0], static_cast<unsigned>(argc));
        return copy[0];
      }]])
  # Each flag must build it under -Werror: Clang only warns about a flag its
  # target lacks (-fstack-clash-protection for WebAssembly), and a stack
  # protector needs the C library's guard, which WASI's has not got.
  foreach(flag -fstack-protector-strong -fstack-clash-protection -fcf-protection)
    string(MAKE_C_IDENTIFIER "LENGTH_CONVERTER_HAVE${flag}" have_flag)
    string(TOUPPER "${have_flag}" have_flag)
    set(CMAKE_REQUIRED_FLAGS "-Werror ${flag}")
    set(CMAKE_REQUIRED_LINK_OPTIONS ${flag})
    check_cxx_source_compiles("${length_converter_array_program}" ${have_flag})
    if(${have_flag})
      list(APPEND length_converter_hardening_compile ${flag})
    endif()
  endforeach()
  unset(CMAKE_REQUIRED_FLAGS)
  unset(CMAKE_REQUIRED_LINK_OPTIONS)
  # MinGW-w64 links its stack protector (libssp) only when the flag is on
  # the link line too; elsewhere it does no harm there.
  if(LENGTH_CONVERTER_HAVE_FSTACK_PROTECTOR_STRONG)
    list(APPEND length_converter_hardening_link -fstack-protector-strong)
  endif()

  # Fortified calls need optimisation and a C library that has them (MinGW-w64
  # has them in libssp), so the check compiles one and links it. A packager's
  # own _FORTIFY_SOURCE in CXXFLAGS is kept as it is.
  if(NOT CMAKE_CXX_FLAGS MATCHES "_FORTIFY_SOURCE")
    set(CMAKE_REQUIRED_FLAGS "-O2 -D_FORTIFY_SOURCE=2")
    set(CMAKE_REQUIRED_LINK_OPTIONS ${length_converter_hardening_link})
    check_cxx_source_compiles("${length_converter_array_program}" LENGTH_CONVERTER_HAVE_FORTIFY_SOURCE)
    unset(CMAKE_REQUIRED_FLAGS)
    unset(CMAKE_REQUIRED_LINK_OPTIONS)
    if(LENGTH_CONVERTER_HAVE_FORTIFY_SOURCE)
      # -U first: some compilers define it already, and a redefinition warns.
      list(APPEND length_converter_hardening_compile -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2)
    endif()
  endif()

  # ELF: read-only relocations, bound at start-up. PE: ASLR, high-entropy
  # addresses, DEP (binutils' defaults since 2.36, asked for all the same).
  # Each set is tried only for its own kind of target.
  if(WIN32)
    set(linker_flags --dynamicbase --high-entropy-va --nxcompat)
  else()
    set(linker_flags -z,relro -z,now)
  endif()
  foreach(flag IN LISTS linker_flags)
    string(MAKE_C_IDENTIFIER "LENGTH_CONVERTER_HAVE_LINKER${flag}" have_flag)
    string(TOUPPER "${have_flag}" have_flag)
    check_linker_flag(CXX "LINKER:${flag}" ${have_flag})
    if(${have_flag})
      list(APPEND length_converter_hardening_link "LINKER:${flag}")
    endif()
  endforeach()
endif()

# Applies the checked flags to one target, in the optimised configurations.
function(length_converter_harden target)
  if(NOT LENGTH_CONVERTER_HARDENING OR LENGTH_CONVERTER_SANITIZE_ADDRESS
     OR LENGTH_CONVERTER_SANITIZE_UNDEFINED OR LENGTH_CONVERTER_FUZZ)
    return()
  endif()
  set(optimised "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    # A static-pie executable is StaticPie.cmake's: the -pie that this
    # property adds would make it a dynamic PIE again, whichever of the two
    # functions runs first.
    if(NOT LENGTH_CONVERTER_STATIC_PIE)
      set_property(TARGET ${target} PROPERTY POSITION_INDEPENDENT_CODE ON)
    endif()
  elseif(CMAKE_CXX_COMPILE_OPTIONS_PIE)
    # A static library's code ends up in a PIE: -fPIE, not the -fPIC that
    # POSITION_INDEPENDENT_CODE would give it and whose interposable calls
    # would keep it from inlining its own functions.
    target_compile_options(${target} PRIVATE ${CMAKE_CXX_COMPILE_OPTIONS_PIE})
  endif()
  foreach(flag IN LISTS length_converter_hardening_compile)
    target_compile_options(${target} PRIVATE "$<${optimised}:${flag}>")
  endforeach()
  foreach(flag IN LISTS length_converter_hardening_link)
    target_link_options(${target} PRIVATE "$<${optimised}:${flag}>")
  endforeach()
endfunction()
