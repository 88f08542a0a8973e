# SPDX-License-Identifier: MIT
# zo_install_man(COMPONENT SECTION PAGE...): installs each manual page as
# PAGE.gz into man<SECTION> of the install component COMPONENT.  The pages
# are compressed at build time with gzip -9n: no name and no time stamp in
# the header, so that the same page gives the same bytes in every build and
# for every architecture (packages of several architectures share them).
# The global property ZO_INSTALLED_TARGETS collects the targets that make
# them, for the packages' target.
find_program(ZO_GZIP gzip REQUIRED)
function(zo_install_man component section)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/man${section}.gz)
  set(outs "")
  foreach(page IN LISTS ARGN)
    get_filename_component(name ${page} NAME)
    add_custom_command(OUTPUT ${dir}/${name}.gz
        COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
        COMMAND sh -c "\"$0\" -9n <\"$1\" >\"$2\"" ${ZO_GZIP} ${page} ${dir}/${name}.gz
        DEPENDS ${page} VERBATIM)
    list(APPEND outs ${dir}/${name}.gz)
  endforeach()
  add_custom_target(man${section}_${component}_gz ALL DEPENDS ${outs})
  set_property(GLOBAL APPEND PROPERTY ZO_INSTALLED_TARGETS man${section}_${component}_gz)
  install(FILES ${outs} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section}
          COMPONENT ${component})
endfunction()
