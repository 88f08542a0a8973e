# SPDX-License-Identifier: MIT
# Debian packages: `cmake --build BUILD --target deb` makes, in BUILD/deb/,
# one package per install component:
#   runtime     -> libzolocale1      the shared library and its SONAME link
#   development -> libzolocale-dev   headers, the .so link, zolocale.pc, the
#                                    CMake package and the section 3 pages
#   tools       -> zolocale-tools    zocat and its page
# for the build's target architecture, so that the cross build directories
# make armhf and arm64 packages.  cmake/debian-packages.cmake builds them
# with dpkg-deb from what `cmake --install` puts into a staging tree; this
# file gathers what it needs into BUILD/deb/config.cmake.
#
# The version is the project's; its Debian revision and the packages'
# changelog come from packaging/changelog, whose newest entry must be the
# project's version (checked here, at configure time).

set(ZOLOCALE_DEB_MAINTAINER
    "Seed 5a9a9b6a maintainers <maintainers@users.noreply.c-seed-5a9a9b6a.example>"
    CACHE STRING "Maintainer field of the Debian packages (Name <address>)")

set(zo_pkg_src ${PROJECT_SOURCE_DIR}/packaging)
set(zo_deb_dir ${CMAKE_BINARY_DIR}/deb)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${zo_pkg_src}/changelog ${PROJECT_SOURCE_DIR}/LICENSE)

include(${CMAKE_CURRENT_LIST_DIR}/debian-changelog.cmake)
zo_deb_revision(${zo_pkg_src}/changelog zolocale ${PROJECT_VERSION} zo_deb_revision)
set(zo_deb_version ${PROJECT_VERSION}-${zo_deb_revision})

# Debian's name for the target architecture, from its GNU triplet.
set(zo_triplet ${CMAKE_LIBRARY_ARCHITECTURE})
if(zo_triplet MATCHES "^x86_64-linux-gnu$")
  set(zo_deb_arch amd64)
elseif(zo_triplet MATCHES "^aarch64-linux-gnu$")
  set(zo_deb_arch arm64)
elseif(zo_triplet MATCHES "^arm-linux-gnueabihf$")
  set(zo_deb_arch armhf)
elseif(zo_triplet MATCHES "^i[3-6]86-linux-gnu$")
  set(zo_deb_arch i386)
else()
  set(zo_deb_arch "")
  message(STATUS "No Debian architecture known for '${zo_triplet}': no target deb")
endif()

# The machine-readable copyright file of every package, made from LICENSE:
# its copyright line and the licence text after the title, each line
# indented by one space and an empty line written as " .".
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE zo_licence)
list(FILTER zo_licence EXCLUDE REGEX "^MIT License$")
set(zo_holders "")
set(zo_text "")
foreach(line IN LISTS zo_licence)
  if(line MATCHES "^Copyright \\(c\\) (.+)$")
    set(zo_holders "${CMAKE_MATCH_1}")
  elseif(line STREQUAL "" AND zo_text STREQUAL "")
  elseif(line STREQUAL "")
    string(APPEND zo_text "\n .")
  else()
    string(APPEND zo_text "\n ${line}")
  endif()
endforeach()
if(NOT zo_holders)
  message(FATAL_ERROR "LICENSE: no line 'Copyright (c) YEAR HOLDER'")
endif()
file(WRITE ${zo_deb_dir}/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ${PROJECT_NAME}

Files: *
Copyright: ${zo_holders}
License: Expat
Comment: The MIT licence (SPDX-License-Identifier: MIT).

License: Expat${zo_text}
")

# changelog.Debian.gz, compressed as the manual pages are (gzip -9n).
add_custom_command(OUTPUT ${zo_deb_dir}/changelog.Debian.gz
    COMMAND sh -c "\"$0\" -9n <\"$1\" >\"$2\"" ${ZO_GZIP} ${zo_pkg_src}/changelog
            ${zo_deb_dir}/changelog.Debian.gz
    DEPENDS ${zo_pkg_src}/changelog VERBATIM)
add_custom_target(deb_changelog DEPENDS ${zo_deb_dir}/changelog.Debian.gz)

# The packages: name, component, section, Multi-Arch (zo_pkg_NAME), the
# dependencies that dpkg-shlibdeps cannot see (zo_deps_NAME) and the
# description (zo_desc_NAME).  The library and
# its -dev package are "same" (one per architecture, installed side by
# side; whatever they share outside lib/<triplet> is byte for byte the
# same), zocat is "foreign": its behaviour does not depend on its
# architecture.
set(zo_lib_pkg libzolocale${PROJECT_VERSION_MAJOR})
set(zo_pkgs ${zo_lib_pkg} libzolocale-dev)
set(zo_pkg_${zo_lib_pkg} runtime libs same)
set(zo_desc_${zo_lib_pkg}
"message catalogues for localised user interfaces (shared library)
zolocale loads a plain-text catalogue of key=value lines for a locale and
translates the texts of an application's user interface through it.  It
also exports the arena allocator, chained hash tables, Shell sorts and
string hashes under the catalogue.")
set(zo_pkg_libzolocale-dev development libdevel same)
set(zo_deps_libzolocale-dev "${zo_lib_pkg} (= ${zo_deb_version})")
set(zo_desc_libzolocale-dev
"message catalogues for localised user interfaces (development files)
The headers, the link library, a pkg-config file, a CMake package
(find_package(zolocale), target zolocale::zolocale, the function
zolocale_add_catalogs that makes catalogues from PO files with zocat
from zolocale-tools) and the manual pages of section 3.")
if(TARGET zocat)
  list(APPEND zo_pkgs zolocale-tools)
  set(zo_pkg_zolocale-tools tools utils foreign)
  set(zo_desc_zolocale-tools
"message catalogues for localised user interfaces (tools)
zocat, the catalogue tool, reads catalogues with the library's own parser:
it reports the lines the library would skip, duplicate keys and likely
mistakes, looks keys up as an application does, lists a loaded catalogue
and shows its memory use and hash chains.")
endif()

set(zo_config "")
set(zo_build_dir ${CMAKE_BINARY_DIR})
set(zo_libdir ${CMAKE_INSTALL_LIBDIR})
foreach(var IN ITEMS zo_build_dir zo_libdir zo_deb_dir zo_pkg_src
                     zo_deb_version zo_deb_arch zo_triplet zo_lib_pkg zo_pkgs)
  string(APPEND zo_config "set(${var} [==[${${var}}]==])\n")
endforeach()
string(APPEND zo_config "set(zo_maintainer [==[${ZOLOCALE_DEB_MAINTAINER}]==])\n"
                        "set(zo_shlibs [==[libzolocale ${PROJECT_VERSION_MAJOR} "
                        "${zo_lib_pkg} (>= ${PROJECT_VERSION})]==])\n")
foreach(pkg IN LISTS zo_pkgs)
  string(APPEND zo_config "set(zo_pkg_${pkg} [==[${zo_pkg_${pkg}}]==])\n"
                          "set(zo_deps_${pkg} [==[${zo_deps_${pkg}}]==])\n"
                          "set(zo_desc_${pkg} [==[${zo_desc_${pkg}}]==])\n")
endforeach()
file(WRITE ${zo_deb_dir}/config.cmake "${zo_config}")

if(zo_deb_arch)
  add_custom_target(deb
      COMMAND ${CMAKE_COMMAND} -DCONFIG=${zo_deb_dir}/config.cmake
              -P ${CMAKE_CURRENT_LIST_DIR}/debian-packages.cmake
      COMMENT "Debian packages for ${zo_deb_arch} in ${zo_deb_dir}" VERBATIM)
  get_property(zo_installed GLOBAL PROPERTY ZO_INSTALLED_TARGETS)
  add_dependencies(deb zolocale deb_changelog ${zo_installed})
  if(TARGET zocat)
    add_dependencies(deb zocat)
  endif()
endif()

# The symbols file of the library against the library built here: a name
# exported but not listed, or listed but not exported, fails, as it fails
# the packages.
find_program(ZO_DPKG_GENSYMBOLS dpkg-gensymbols)
if(ZOLOCALE_BUILD_TESTS AND NOT ZOLOCALE_SANITIZE AND zo_deb_arch)
  add_test(NAME deb_symbols
           COMMAND ${CMAKE_COMMAND} -DLIB=$<TARGET_FILE:zolocale>
                   -DSYMBOLS=${zo_pkg_src}/${zo_lib_pkg}.symbols
                   -DPACKAGE=${zo_lib_pkg} -DVERSION=${zo_deb_version}
                   -DARCH=${zo_deb_arch} -DGENSYMBOLS=${ZO_DPKG_GENSYMBOLS}
                   -P ${CMAKE_CURRENT_LIST_DIR}/debian-symbols.cmake)
  set_tests_properties(deb_symbols PROPERTIES SKIP_REGULAR_EXPRESSION "deb_symbols: SKIP")
endif()

# The check that the changelog's newest entry is the project's version.
if(ZOLOCALE_BUILD_TESTS)
  add_test(NAME deb_changelog
           COMMAND ${CMAKE_COMMAND} -DFUNCTIONS=${CMAKE_CURRENT_LIST_DIR}/debian-changelog.cmake
                   -DWORK=${CMAKE_CURRENT_BINARY_DIR}/deb_changelog_test
                   -P ${PROJECT_SOURCE_DIR}/tests/deb_changelog_test.cmake)
endif()

# The installed tree as a consumer sees it: install into a scratch prefix,
# build a C and a C++ program against it through pkg-config and through
# find_package, and run them.  Not for cross or sanitizer builds, whose
# programs need an emulator or the sanitizer runtime.
if(ZOLOCALE_BUILD_TESTS AND NOT CMAKE_CROSSCOMPILING AND NOT ZOLOCALE_SANITIZE)
  add_test(NAME consumer
           COMMAND ${CMAKE_COMMAND} -E env CC=${CMAKE_C_COMPILER}
                   CXX=${CMAKE_CXX_COMPILER}
                   ${PROJECT_SOURCE_DIR}/tests/consumer/run.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(consumer PROPERTIES TIMEOUT 300)
endif()
