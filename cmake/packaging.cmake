# SPDX-License-Identifier: MIT
if(NOT DEFINED PROJECT_NAME AND CPACK_ZO_ELF_LIST)
  # Read by cpack (CPACK_PROJECT_CONFIG_FILE) for a cross build: each file
  # of CPACK_ZO_ELF_LIST ("COMPONENT=path") adds, for every NEEDED entry
  # libfoo.so.N, the package that the line "libfoo N package (>= version)"
  # of a shlibs file of Debian's cross packages names.
  file(GLOB zo_shlibs /var/lib/dpkg/info/*-${CPACK_ZO_DEB_ARCH}-cross.shlibs)
  set(zo_shlib_lines "")
  foreach(zo_f IN LISTS zo_shlibs)
    file(STRINGS ${zo_f} zo_l)
    list(APPEND zo_shlib_lines ${zo_l})
  endforeach()
  file(STRINGS ${CPACK_ZO_ELF_LIST} zo_elf_files)
  foreach(zo_pair IN LISTS zo_elf_files)
    string(REGEX MATCH "^([A-Z]+)=(.*)$" zo_m "${zo_pair}")
    set(zo_deps_var CPACK_DEBIAN_${CMAKE_MATCH_1}_PACKAGE_DEPENDS)
    set(zo_file ${CMAKE_MATCH_2})
    execute_process(COMMAND ${CPACK_ZO_READELF} -d ${zo_file}
                    OUTPUT_VARIABLE zo_dyn COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX MATCHALL "Shared library: \\[[^]]+\\]" zo_needed "${zo_dyn}")
    foreach(zo_n IN LISTS zo_needed)
      string(REGEX MATCH "\\[(.+)\\.so\\.([0-9]+)\\]" zo_m "${zo_n}")
      set(zo_key "${CMAKE_MATCH_1} ${CMAKE_MATCH_2} ")
      if(zo_key MATCHES "^libzolocale ") # named in DEPENDS already
        continue()
      endif()
      set(zo_dep "")
      foreach(zo_line IN LISTS zo_shlib_lines)
        string(FIND "${zo_line}" "${zo_key}" zo_at)
        if(zo_at EQUAL 0)
          string(REGEX MATCH "^[^ ]+ [^ ]+ (.*)$" zo_m "${zo_line}")
          string(REPLACE ":${CPACK_ZO_DEB_ARCH}" "" zo_dep "${CMAKE_MATCH_1}")
          break()
        endif()
      endforeach()
      if(NOT zo_dep)
        message(FATAL_ERROR "No ${CPACK_ZO_DEB_ARCH} package known for ${zo_n}")
      endif()
      if(${zo_deps_var})
        string(APPEND ${zo_deps_var} ", ")
      endif()
      string(APPEND ${zo_deps_var} "${zo_dep}")
    endforeach()
  endforeach()
  return()
endif()

# Debian packages (cpack -G DEB in a build directory), one per component:
#   runtime     -> libzolocale1      the shared library and its SONAME link
#   development -> libzolocale-dev   headers, the .so link, zolocale.pc, the
#                                    CMake package and the section 3 pages
#   tools       -> zolocale-tools    zocat and its page
# The package architecture is that of the target, so the cross build
# directories make armhf and arm64 packages.

set(ZOLOCALE_DEB_MAINTAINER
    "Seed 5a9a9b6a maintainers <maintainers@users.noreply.c-seed-5a9a9b6a.example>"
    CACHE STRING "Maintainer field of the Debian packages (Name <address>)")

# Debian's name for the target architecture.
if(NOT CMAKE_CROSSCOMPILING)
  find_program(ZO_DPKG dpkg)
endif()
if(ZO_DPKG)
  execute_process(COMMAND ${ZO_DPKG} --print-architecture
                  OUTPUT_VARIABLE ZO_DEB_ARCH OUTPUT_STRIP_TRAILING_WHITESPACE)
else()
  string(TOLOWER "${CMAKE_SYSTEM_PROCESSOR}" zo_cpu)
  if(zo_cpu MATCHES "^(x86_64|amd64)$")
    set(ZO_DEB_ARCH amd64)
  elseif(zo_cpu MATCHES "^(aarch64|arm64)")
    set(ZO_DEB_ARCH arm64)
  elseif(zo_cpu MATCHES "^arm")
    set(ZO_DEB_ARCH armhf) # our 32-bit ARM target is hard-float
  elseif(zo_cpu MATCHES "^i[3-6]86$")
    set(ZO_DEB_ARCH i386)
  else()
    message(WARNING "No Debian architecture known for ${CMAKE_SYSTEM_PROCESSOR}")
    set(ZO_DEB_ARCH ${zo_cpu})
  endif()
endif()

set(CPACK_PACKAGE_NAME zolocale)
set(CPACK_PACKAGE_VENDOR "zolocale")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# CPack puts this summary above every package's description unless it is
# its own default; ours carry their own first lines, so keep the default.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${CMAKE_PROJECT_NAME} built using CMake")
set(CPACK_PACKAGE_CONTACT "${ZOLOCALE_DEB_MAINTAINER}")
set(CPACK_STRIP_FILES ON)

set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL runtime development)
if(TARGET zocat)
  list(APPEND CPACK_COMPONENTS_ALL tools)
endif()

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ZOLOCALE_DEB_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${ZO_DEB_ARCH})
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # name_version-release_arch.deb
set(zo_deb_version "${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE}")

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME libzolocale${PROJECT_VERSION_MAJOR})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION
"message catalogues for localised user interfaces (shared library)
zolocale loads a plain-text catalogue of key=value lines for a locale and
translates the texts of an application's user interface through it.  It
also exports the arena allocator, chained hash tables, Shell sorts and
string hashes under the catalogue.")
# A shlibs file for every package holding a shared object (libzolocale1
# alone), so that packages built against the library depend on it; CPack
# adds the postinst and postrm that run ldconfig.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libzolocale-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS
    "${CPACK_DEBIAN_RUNTIME_PACKAGE_NAME} (= ${zo_deb_version})")
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION
"message catalogues for localised user interfaces (development files)
The headers, the link library, a pkg-config file, a CMake package
(find_package(zolocale), target zolocale::zolocale) and the manual pages
of section 3.")

set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME zolocale-tools)
set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_TOOLS_PACKAGE_DEPENDS
    "${CPACK_DEBIAN_RUNTIME_PACKAGE_NAME} (>= ${zo_deb_version})")
set(CPACK_DEBIAN_TOOLS_DESCRIPTION
"message catalogues for localised user interfaces (tools)
zocat, the catalogue tool, and its manual page.")

# Dependencies on the C library and the like: dpkg-shlibdeps natively.  It
# cannot serve a cross build (it looks for the build machine's packages),
# so there cpack reads this file again (the branch at the top), which looks
# the target files' NEEDED entries up in the shlibs files of Debian's cross
# library packages, as dpkg-shlibdeps would.
if(NOT CMAKE_CROSSCOMPILING)
  set(CPACK_DEBIAN_RUNTIME_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_TOOLS_PACKAGE_SHLIBDEPS ON)
  # zocat needs the library of this build, which no installed package holds.
  get_target_property(zo_libdir zolocale BINARY_DIR)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${zo_libdir})
else()
  set(zo_elf "RUNTIME=$<TARGET_FILE:zolocale>\n")
  if(TARGET zocat)
    string(APPEND zo_elf "TOOLS=$<TARGET_FILE:zocat>\n")
  endif()
  set(CPACK_ZO_ELF_LIST ${CMAKE_BINARY_DIR}/zolocale-deb-elf.txt)
  file(GENERATE OUTPUT ${CPACK_ZO_ELF_LIST} CONTENT "${zo_elf}")
  set(CPACK_ZO_READELF ${CMAKE_READELF})
  set(CPACK_ZO_DEB_ARCH ${ZO_DEB_ARCH})
  set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_FILE})
endif()

include(CPack)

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
