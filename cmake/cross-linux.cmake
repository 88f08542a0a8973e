# SPDX-License-Identifier: MIT
# The common part of the cross toolchain files: Debian's cross compilers for
# ZO_TARGET (a GNU triplet), the binary tools of the same prefix (so that the
# interface checks read the target's ELF files with the target's nm and
# readelf), the target's sysroot for every search, and the emulator through
# which ctest runs each test (binfmt is not assumed).  Set ZO_TARGET and
# ZO_EMULATOR (a list) before including it.
set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER ${ZO_TARGET}-gcc)
set(CMAKE_CXX_COMPILER ${ZO_TARGET}-g++)
find_program(CMAKE_NM ${ZO_TARGET}-nm REQUIRED)
find_program(CMAKE_READELF ${ZO_TARGET}-readelf REQUIRED)
find_program(CMAKE_OBJDUMP ${ZO_TARGET}-objdump)
find_program(CMAKE_STRIP ${ZO_TARGET}-strip)

set(CMAKE_FIND_ROOT_PATH /usr/${ZO_TARGET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The programs run on the cross toolchain's own libraries, its loader with
# its C library, even where the target architecture's packages are
# installed too (dpkg --add-architecture; their libraries in
# /lib/<triplet>, a build that the toolchain's loader must not meet).
set(CMAKE_CROSSCOMPILING_EMULATOR
    ${ZO_EMULATOR};-L;/usr/${ZO_TARGET};-E;LD_LIBRARY_PATH=/usr/${ZO_TARGET}/lib)
