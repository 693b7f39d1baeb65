# SPDX-License-Identifier: MIT
# Cross-compiles for IBM Z (s390x, big-endian) Linux with Debian's
# g++-s390x-linux-gnu; the tests run under qemu-user (qemu-s390x).
#
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/s390x-linux-gnu.cmake ...
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(cross_triplet s390x-linux-gnu)
set(cross_qemu_name s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
