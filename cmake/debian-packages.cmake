# SPDX-License-Identifier: MIT
# Builds the Debian packages of a build directory, as the target "deb" runs
# it: cmake -DCONFIG=BUILD/deb/config.cmake -P debian-packages.cmake
# (config.cmake is written by packaging.cmake).  For each package:
#  1. `cmake --install --component C --prefix /usr --strip` into the
#     staging tree BUILD/deb/debian/PACKAGE, plus the copyright file and
#     changelog.Debian.gz under usr/share/doc/PACKAGE and the lintian
#     overrides of packaging/lintian-overrides, when it names any;
#  2. for the library: its symbols file, checked by dpkg-gensymbols -c4
#     (a name exported but not listed, or listed but missing, fails), the
#     shlibs file and the ldconfig trigger;
#  3. Depends from dpkg-shlibdeps for the target architecture, so that the
#     target's C library package (libc6:armhf for an armhf build) must be
#     installed; packages of this build are found in the staging trees;
#  4. control and md5sums, then dpkg-deb with root as the owner of every
#     file and the changelog's date as the newest time stamp.
include(${CONFIG})
if(NOT zo_libdir STREQUAL "lib/${zo_triplet}")
  message(FATAL_ERROR "debian packages: the build installs libraries into "
          "'${zo_libdir}', the packages need 'lib/${zo_triplet}': "
          "configure the build directory again with --fresh, without "
          "CMAKE_INSTALL_LIBDIR")
endif()
set(stage_root ${zo_deb_dir}/debian)
set(host_env DEB_HOST_ARCH=${zo_deb_arch})
find_program(DPKG_DEB dpkg-deb REQUIRED)
find_program(DPKG_SHLIBDEPS dpkg-shlibdeps REQUIRED)
find_program(DPKG_GENSYMBOLS dpkg-gensymbols REQUIRED)
find_program(DPKG_PARSECHANGELOG dpkg-parsechangelog REQUIRED)

# run(...): execute_process with the arguments; a fatal error, naming the
# command, if it fails.
function(run)
  execute_process(${ARGN} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    list(FIND ARGN COMMAND at)
    math(EXPR at "${at} + 1")
    list(SUBLIST ARGN ${at} -1 cmd)
    foreach(option IN ITEMS WORKING_DIRECTORY OUTPUT_QUIET)
      list(FIND cmd ${option} end)
      if(end GREATER_EQUAL 0)
        list(SUBLIST cmd 0 ${end} cmd)
      endif()
    endforeach()
    list(JOIN cmd " " cmd)
    message(FATAL_ERROR "debian packages: failed (${rc}): ${cmd}")
  endif()
endfunction()

# stage(PACKAGE COMPONENT): the files of COMPONENT and the package's
# documents in stage_root/PACKAGE, modes 0755 and 0644 only.
function(stage pkg component)
  set(dir ${stage_root}/${pkg})
  file(REMOVE_RECURSE ${dir})
  run(COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${dir}
              ${CMAKE_COMMAND} --install ${zo_build_dir} --component ${component}
                               --prefix /usr --strip
      OUTPUT_QUIET)
  file(COPY ${zo_deb_dir}/copyright ${zo_deb_dir}/changelog.Debian.gz
       DESTINATION ${dir}/usr/share/doc/${pkg})
  # Shipped only while it names a tag: an override file without one would
  # be noise in every package.
  file(STRINGS ${zo_pkg_src}/lintian-overrides tags REGEX "^[^#]")
  if(tags)
    file(MAKE_DIRECTORY ${dir}/usr/share/lintian/overrides)
    file(COPY_FILE ${zo_pkg_src}/lintian-overrides ${dir}/usr/share/lintian/overrides/${pkg})
  endif()
  file(MAKE_DIRECTORY ${dir}/DEBIAN)
  run(COMMAND chmod -R u=rwX,go=rX ${dir})
endfunction()

# elf_files(DIR OUT_VAR): the regular ELF files under DIR.
function(elf_files dir out_var)
  file(GLOB_RECURSE files LIST_DIRECTORIES false ${dir}/usr/*)
  set(elf "")
  foreach(f IN LISTS files)
    if(NOT IS_SYMLINK ${f})
      file(READ ${f} magic LIMIT 4 HEX)
      if(magic STREQUAL "7f454c46")
        list(APPEND elf ${f})
      endif()
    endif()
  endforeach()
  set(${out_var} ${elf} PARENT_SCOPE)
endfunction()

# library_control(PACKAGE): the symbols file (checked against the staged
# library), shlibs and the ldconfig trigger of the library package.
function(library_control pkg)
  set(dir ${stage_root}/${pkg})
  run(COMMAND ${CMAKE_COMMAND} -E env ${host_env}
              ${DPKG_GENSYMBOLS} -p${pkg} -v${zo_deb_version} -a${zo_deb_arch}
              -P${dir} -I${zo_pkg_src}/${pkg}.symbols -O${dir}/DEBIAN/symbols -c4
      WORKING_DIRECTORY ${zo_deb_dir})
  file(WRITE ${dir}/DEBIAN/shlibs "${zo_shlibs}\n")
  file(WRITE ${dir}/DEBIAN/triggers "activate-noawait ldconfig\n")
endfunction()

# shlib_depends(PACKAGE OUT_VAR): what the package's ELF files need, as
# dpkg-shlibdeps finds it for the target architecture (empty if none).
function(shlib_depends pkg out_var)
  elf_files(${stage_root}/${pkg} elf)
  set(deps "")
  if(elf)
    list(TRANSFORM elf PREPEND -e)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env ${host_env}
                            ${DPKG_SHLIBDEPS} -O -S${stage_root}/${zo_lib_pkg} ${elf}
                    WORKING_DIRECTORY ${zo_deb_dir}
                    OUTPUT_VARIABLE out RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "debian packages: dpkg-shlibdeps failed for ${pkg}; the "
              "${zo_deb_arch} build needs the ${zo_deb_arch} packages of the "
              "libraries it links, e.g. `dpkg --add-architecture ${zo_deb_arch} && "
              "apt-get update && apt-get install libc6:${zo_deb_arch} "
              "libstdc++6:${zo_deb_arch}`")
    endif()
    string(REGEX REPLACE "^shlibs:Depends=([^\n]*)\n?$" "\\1" deps "${out}")
  endif()
  set(${out_var} "${deps}" PARENT_SCOPE)
endfunction()

# installed_size(DIR OUT_VAR): the size in KiB of the files under DIR
# (DEBIAN excepted), each rounded up to a whole KiB.
function(installed_size dir out_var)
  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${dir} ${dir}/*)
  list(FILTER files EXCLUDE REGEX "^DEBIAN/")
  set(kib 0)
  foreach(f IN LISTS files)
    if(IS_SYMLINK ${dir}/${f})
      math(EXPR kib "${kib} + 1")
    else()
      file(SIZE ${dir}/${f} size)
      math(EXPR kib "${kib} + (${size} + 1023) / 1024")
    endif()
  endforeach()
  set(${out_var} ${kib} PARENT_SCOPE)
endfunction()

# write_md5sums(DIR): DEBIAN/md5sums for the regular files under DIR.
function(write_md5sums dir)
  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${dir} ${dir}/*)
  list(FILTER files EXCLUDE REGEX "^DEBIAN/")
  list(SORT files)
  set(out "")
  foreach(f IN LISTS files)
    if(NOT IS_SYMLINK ${dir}/${f})
      file(MD5 ${dir}/${f} sum)
      string(APPEND out "${sum}  ${f}\n")
    endif()
  endforeach()
  file(WRITE ${dir}/DEBIAN/md5sums "${out}")
endfunction()

# write_control(PACKAGE SECTION MULTIARCH DEPENDS): DEBIAN/control; the
# description's first line is the synopsis, the others are indented, an
# empty line written as " .".
function(write_control pkg section multiarch depends)
  set(dir ${stage_root}/${pkg})
  installed_size(${dir} size)
  string(REPLACE "\n\n" "\n.\n" desc "${zo_desc_${pkg}}")
  string(REPLACE "\n" "\n " desc "${desc}")
  string(CONCAT control "Package: ${pkg}\nSource: zolocale\nVersion: ${zo_deb_version}\n"
              "Architecture: ${zo_deb_arch}\nMaintainer: ${zo_maintainer}\n"
              "Installed-Size: ${size}\n")
  if(depends)
    string(APPEND control "Depends: ${depends}\n")
  endif()
  string(APPEND control "Section: ${section}\nPriority: optional\n"
                        "Multi-Arch: ${multiarch}\nDescription: ${desc}\n")
  file(WRITE ${dir}/DEBIAN/control "${control}")
endfunction()

execute_process(COMMAND ${DPKG_PARSECHANGELOG} -l${zo_pkg_src}/changelog -STimestamp
                OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
file(WRITE ${zo_deb_dir}/debian/control
     "Source: zolocale\n\nPackage: ${zo_lib_pkg}\nArchitecture: any\n")
file(GLOB old ${zo_deb_dir}/*.deb)
if(old)
  file(REMOVE ${old})
endif()

# The library first: the others' dpkg-shlibdeps reads its symbols file.
foreach(pkg IN LISTS zo_pkgs)
  list(GET zo_pkg_${pkg} 0 component)
  list(GET zo_pkg_${pkg} 1 section)
  list(GET zo_pkg_${pkg} 2 multiarch)
  set(depends "${zo_deps_${pkg}}")
  stage(${pkg} ${component})
  if(pkg STREQUAL zo_lib_pkg)
    library_control(${pkg})
  endif()
  shlib_depends(${pkg} found)
  if(found AND depends)
    set(depends "${depends}, ${found}")
  elseif(found)
    set(depends "${found}")
  endif()
  write_control(${pkg} ${section} ${multiarch} "${depends}")
  write_md5sums(${stage_root}/${pkg})
  set(deb ${zo_deb_dir}/${pkg}_${zo_deb_version}_${zo_deb_arch}.deb)
  run(COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${epoch}
              ${DPKG_DEB} --root-owner-group -Zxz --build ${stage_root}/${pkg} ${deb}
      OUTPUT_QUIET)
  message(STATUS "debian packages: ${deb}")
endforeach()
