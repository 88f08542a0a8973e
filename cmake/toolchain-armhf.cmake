# Cross build for 32-bit ARM (armhf) with Debian's cross compiler
# (g++-arm-linux-gnueabihf).  Tests run under qemu-user: binfmt is not
# assumed, so ctest calls the emulator explicitly with the target's sysroot.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)

set(ZO_TARGET arm-linux-gnueabihf)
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

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm;-L;/usr/${ZO_TARGET})
