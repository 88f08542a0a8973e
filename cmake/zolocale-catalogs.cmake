# SPDX-License-Identifier: MIT
# Catalogues from PO files at build time, for projects that use zolocale
# (find_package(zolocale) includes this file) and for this project's own
# examples (included from the source tree).
#
# zolocale_add_catalogs(TARGET DOMAIN PO_FILES...
#                       [TEMPLATE file] [DESTINATION dir] [COMPONENT name]
#                       [NO_INSTALL] [MO])
#   Each PO file, named LOCALE.po (de_DE.po, sr@latin.po), becomes the
#   catalogue DOMAIN.LOCALE in CMAKE_CURRENT_BINARY_DIR/catalogs, made by
#   `zocat import` at build time; an import that exits with any status but
#   0 fails the build.  TARGET, when it names a target, depends on the
#   catalogues (the custom target DOMAIN_catalogs, built by default);
#   otherwise TARGET becomes that custom target itself.
#   TEMPLATE (a .pot file; relative paths are taken from the current source
#   directory, as the PO files' are) adds the test DOMAIN_compare, which
#   runs `zocat compare` of the template against every catalogue: keys
#   missing or left over, directives that do not fit.  A test, not a build
#   step, so that a partly translated catalogue still builds and ships, and
#   ctest shows what it lacks.
#   The catalogues are installed into DESTINATION (default
#   CMAKE_INSTALL_LOCALEDIR, else share/locale: the library's default
#   directory, /usr/share/locale/, under the prefix /usr), in the install
#   component COMPONENT if given; NO_INSTALL installs nothing.
#   MO also compiles each PO file to gettext's LOCALE/LC_MESSAGES/DOMAIN.mo
#   in CMAKE_CURRENT_BINARY_DIR/catalogs, installed under DESTINATION in
#   that layout too, so that the project's catalogues serve zolocale and
#   gettext alike: with `msgfmt -c` when ZOLOCALE_MSGFMT names one (found
#   on the PATH by default), else (not found, or ZOLOCALE_MSGFMT set to
#   OFF) with `zocat export --mo` of the catalogue.  A compiler that exits with any status but 0 fails the build.
#
# zolocale_zocat_command(CMD_VAR DEPENDS_VAR)
#   Sets CMD_VAR to the command that runs zocat on the build machine, for
#   add_custom_command and add_test, and DEPENDS_VAR to what a rule that
#   runs it depends on; both empty when no zocat can run here.  The zocat is
#   ZOLOCALE_HOST_ZOCAT when that is set, else the target zolocale::zocat:
#   natively as it is; in a cross build, one built there runs through
#   CMAKE_CROSSCOMPILING_EMULATOR, and an installed one runs as it is when
#   it starts on this machine (a build machine's zocat), else through the
#   emulator.
include_guard(GLOBAL)

set(ZOLOCALE_HOST_ZOCAT "" CACHE FILEPATH
    "A zocat that runs on the build machine, for the catalogues of cross builds")

function(zolocale_zocat_command cmd_var dep_var)
  set(cmd "")
  set(dep "")
  if(ZOLOCALE_HOST_ZOCAT)
    set(cmd ${ZOLOCALE_HOST_ZOCAT})
    set(dep ${ZOLOCALE_HOST_ZOCAT})
  elseif(TARGET zolocale::zocat)
    get_target_property(imported zolocale::zocat IMPORTED)
    if(imported)
      get_target_property(location zolocale::zocat LOCATION)
      set(dep ${location})
      set(cmd ${location})
      if(CMAKE_CROSSCOMPILING)
        # Whether it starts here is asked once per location.
        get_property(runs GLOBAL PROPERTY "zolocale_zocat_runs:${location}")
        if("${runs}" STREQUAL "") # get_property unsets runs: not asked yet
          execute_process(COMMAND ${location} --version RESULT_VARIABLE rc
                          OUTPUT_QUIET ERROR_QUIET)
          if(rc EQUAL 0)
            set(runs YES)
          else()
            set(runs NO)
          endif()
          set_property(GLOBAL PROPERTY "zolocale_zocat_runs:${location}" ${runs})
        endif()
        if(NOT runs AND CMAKE_CROSSCOMPILING_EMULATOR)
          set(cmd ${CMAKE_CROSSCOMPILING_EMULATOR} ${location})
        elseif(NOT runs)
          set(cmd "")
        endif()
      endif()
    else()
      get_target_property(real zolocale::zocat ALIASED_TARGET)
      if(NOT real)
        set(real zolocale::zocat)
      endif()
      if(NOT CMAKE_CROSSCOMPILING)
        set(cmd $<TARGET_FILE:${real}>)
      elseif(CMAKE_CROSSCOMPILING_EMULATOR)
        set(cmd ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:${real}>)
      endif()
      if(cmd)
        set(dep ${real})
      endif()
    endif()
  endif()
  set(${cmd_var} "${cmd}" PARENT_SCOPE)
  set(${dep_var} "${dep}" PARENT_SCOPE)
endfunction()

function(zolocale_add_catalogs target domain)
  cmake_parse_arguments(PARSE_ARGV 2 arg "NO_INSTALL;MO" "TEMPLATE;DESTINATION;COMPONENT" "")
  set(po_files ${arg_UNPARSED_ARGUMENTS})
  if(NOT po_files)
    message(FATAL_ERROR "zolocale_add_catalogs(${target} ${domain}): no PO files")
  endif()
  if(NOT domain MATCHES "^[^/]+$")
    message(FATAL_ERROR "zolocale_add_catalogs(${target}): '${domain}' is no catalogue name")
  endif()
  zolocale_zocat_command(zocat zocat_dep)
  if(NOT zocat)
    if(NOT ZOLOCALE_HOST_ZOCAT AND NOT TARGET zolocale::zocat)
      set(why "there is no zolocale::zocat (install zocat with the library, or the "
              "package zolocale-tools)")
    else()
      set(why "zocat does not run on this machine and no CMAKE_CROSSCOMPILING_EMULATOR "
              "is set")
    endif()
    string(CONCAT why ${why})
    message(FATAL_ERROR "zolocale_add_catalogs(${target} ${domain}): ${why}; set "
            "ZOLOCALE_HOST_ZOCAT to a zocat built for the build machine")
  endif()

  if(arg_MO)
    # Asked once: a cache entry, which a path or OFF (no msgfmt) set
    # beforehand overrides.
    find_program(ZOLOCALE_MSGFMT msgfmt DOC "msgfmt, for the .mo files of zolocale_add_catalogs(MO)")
  endif()

  set(dir ${CMAKE_CURRENT_BINARY_DIR}/catalogs)
  file(MAKE_DIRECTORY ${dir})
  set(outs "")
  set(mos "")
  set(mo_locales "")
  foreach(po IN LISTS po_files)
    get_filename_component(name ${po} NAME)
    if(NOT name MATCHES "^([^/]+)\\.po$")
      message(FATAL_ERROR "zolocale_add_catalogs(${target} ${domain}): '${po}' is not "
              "named LOCALE.po")
    endif()
    set(out ${dir}/${domain}.${CMAKE_MATCH_1})
    get_filename_component(po_path ${po} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    # Run from the source directory with the path as given, so that the
    # diagnostics name the file as the project does (po/de_DE.po:12).
    add_custom_command(OUTPUT ${out}
        COMMAND ${zocat} import -o ${out} ${po}
        WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
        DEPENDS ${po_path} ${zocat_dep}
        COMMENT "zocat import: ${domain}.${CMAKE_MATCH_1}" VERBATIM)
    list(APPEND outs ${out})
    if(arg_MO)
      set(locale ${CMAKE_MATCH_1})
      set(mo ${dir}/${locale}/LC_MESSAGES/${domain}.mo)
      file(MAKE_DIRECTORY ${dir}/${locale}/LC_MESSAGES)
      if(ZOLOCALE_MSGFMT)
        add_custom_command(OUTPUT ${mo}
            COMMAND ${ZOLOCALE_MSGFMT} -c -o ${mo} ${po}
            WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
            DEPENDS ${po_path} ${out}
            COMMENT "msgfmt -c: ${locale}/LC_MESSAGES/${domain}.mo" VERBATIM)
      else()
        add_custom_command(OUTPUT ${mo}
            COMMAND ${zocat} export --mo -o ${mo} ${out}
            DEPENDS ${out} ${zocat_dep}
            COMMENT "zocat export --mo: ${locale}/LC_MESSAGES/${domain}.mo" VERBATIM)
      endif()
      list(APPEND mos ${mo})
      list(APPEND mo_locales ${locale})
    endif()
  endforeach()

  if(TARGET ${target})
    add_custom_target(${domain}_catalogs ALL DEPENDS ${outs} ${mos})
    add_dependencies(${target} ${domain}_catalogs)
  else()
    add_custom_target(${target} ALL DEPENDS ${outs} ${mos})
  endif()

  if(arg_TEMPLATE)
    get_filename_component(template ${arg_TEMPLATE} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    add_test(NAME ${domain}_compare COMMAND ${zocat} compare ${template} ${outs})
  endif()

  if(NOT arg_NO_INSTALL)
    set(dest ${arg_DESTINATION})
    if(NOT dest AND CMAKE_INSTALL_LOCALEDIR)
      set(dest ${CMAKE_INSTALL_LOCALEDIR})
    elseif(NOT dest)
      set(dest share/locale)
    endif()
    set(component "")
    if(arg_COMPONENT)
      set(component COMPONENT ${arg_COMPONENT})
    endif()
    install(FILES ${outs} DESTINATION ${dest} ${component})
    foreach(mo locale IN ZIP_LISTS mos mo_locales)
      install(FILES ${mo} DESTINATION ${dest}/${locale}/LC_MESSAGES ${component})
    endforeach()
  endif()
endfunction()
