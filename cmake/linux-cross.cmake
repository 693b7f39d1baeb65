# SPDX-License-Identifier: MIT
# Shared by the Linux cross toolchain files: Debian's cross GCC for
# `cross_triplet`, the target's libraries and headers from /usr/<triplet>,
# and qemu-user as the emulator the tests run under.
set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER ${cross_triplet}-gcc)
set(CMAKE_CXX_COMPILER ${cross_triplet}-g++)

# Libraries and headers from the target's tree only; build tools from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${cross_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The target's dynamic loader and libraries are found under -L. The
# libraries are named by LD_LIBRARY_PATH too: the loader would otherwise
# read this machine's /etc/ld.so.cache, which lists the target's
# multiarch libraries (/lib/<triplet>, of libc6:arm64 and the like) where
# they are installed; a C library that is not the loader's own hangs.
find_program(LENGTH_CONVERTER_QEMU qemu-${cross_qemu_name} REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR
    "${LENGTH_CONVERTER_QEMU};-L;/usr/${cross_triplet};-E;LD_LIBRARY_PATH=/usr/${cross_triplet}/lib")
