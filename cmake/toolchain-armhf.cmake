# SPDX-License-Identifier: MIT
# Cross build for 32-bit ARM (armhf) with Debian's g++-arm-linux-gnueabihf;
# tests run under qemu-arm.
set(CMAKE_SYSTEM_PROCESSOR arm)
set(ZO_TARGET arm-linux-gnueabihf)
set(ZO_EMULATOR qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/cross-linux.cmake)
