# SPDX-License-Identifier: MIT
# Cross build for 64-bit ARM (aarch64) with Debian's g++-aarch64-linux-gnu;
# tests run under qemu-aarch64.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(ZO_TARGET aarch64-linux-gnu)
# qemu-user ignores a guest's RLIMIT_AS, so a test that caps its address
# space and then takes memory until malloc fails would run on until the host
# itself has none.  -R gives the guest an address space of its own, 4 GiB as
# a 32-bit guest has anyway, where malloc fails soon and cheaply.
set(ZO_EMULATOR qemu-aarch64;-R;4G)
include(${CMAKE_CURRENT_LIST_DIR}/cross-linux.cmake)
