# SPDX-License-Identifier: MIT
# Checks a shared library against its Debian symbols file as the packages
# are checked: dpkg-gensymbols -c4 fails when the library exports a name
# the file does not list, or the file lists a name the library lacks, and
# prints the difference.
# Run as: cmake -DLIB=... -DSYMBOLS=... -DPACKAGE=... -DVERSION=... -DARCH=...
#               -DGENSYMBOLS=... -P debian-symbols.cmake
# (an empty or missing GENSYMBOLS skips the check).
if(NOT GENSYMBOLS OR NOT EXISTS "${GENSYMBOLS}")
  message("deb_symbols: SKIP: dpkg-gensymbols (dpkg-dev) is not installed")
  return()
endif()
# dpkg-gensymbols reads the target's ELF files with <triplet>-objdump when
# the host architecture (DEB_HOST_ARCH) is not the build machine's.
execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_HOST_ARCH=${ARCH}
                        ${GENSYMBOLS} -p${PACKAGE} -v${VERSION} -a${ARCH}
                        -e${LIB} -I${SYMBOLS} -O/dev/null -c4
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "deb_symbols: ${LIB} does not export what ${SYMBOLS} lists")
endif()
message(STATUS "deb_symbols: ${LIB} exports exactly what ${SYMBOLS} lists")
