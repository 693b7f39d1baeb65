# SPDX-License-Identifier: MIT
# Cross-compiles for 64-bit Arm Linux with Debian's g++-aarch64-linux-gnu;
# the tests run under qemu-user (qemu-aarch64).
#
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake ...
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(cross_triplet aarch64-linux-gnu)
set(cross_qemu_name aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
