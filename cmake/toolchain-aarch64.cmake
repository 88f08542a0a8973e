# Cross build for 64-bit ARM (aarch64) with Debian's cross compiler
# (g++-aarch64-linux-gnu).  Tests run under qemu-user: binfmt is not
# assumed, so ctest calls the emulator explicitly with the target's sysroot.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(ZO_TARGET aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${ZO_TARGET}-gcc)
set(CMAKE_CXX_COMPILER ${ZO_TARGET}-g++)
# The binary tools of the same prefix, so that the interface checks read
# the target's ELF files with the target's nm and readelf.
find_program(CMAKE_NM ${ZO_TARGET}-nm REQUIRED)
find_program(CMAKE_READELF ${ZO_TARGET}-readelf REQUIRED)
find_program(CMAKE_OBJDUMP ${ZO_TARGET}-objdump)
find_program(CMAKE_STRIP ${ZO_TARGET}-strip)

set(CMAKE_FIND_ROOT_PATH /usr/${ZO_TARGET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# qemu-user ignores a guest's RLIMIT_AS, so a test that caps its address
# space and then takes memory until malloc fails would run on until the host
# itself has none.  -R gives the guest an address space of its own, 4 GiB as
# a 32-bit guest has anyway, where malloc fails soon and cheaply.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64;-R;4G;-L;/usr/${ZO_TARGET})
