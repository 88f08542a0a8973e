# SPDX-License-Identifier: MIT
# Checks the manual pages of a build directory:
#  - mandoc -T lint reports no warning or error for any page;
#  - no font macro line (.B, .BI, .BR, ...) has an argument that opens
#    with a double quote and closes inside a word, as in
#    printf(f("%d file", "%d files", n)): roff takes the quotes for the
#    argument's delimiters, drops them and cuts the word in two;
#  - man -l renders every page and every link without a warning, from a
#    directory of its own (not the pages' one), and a link as its page;
#  - man -M renders every name of section 3;
#  - the rendered texts of the table below are there, whole;
#  - every exported name has a page;
#  - OTHER_PAGES (full paths, other sections) lint clean and render too.
# Run as: cmake -DMANDOC=... -DMAN=... -DMAN_DIR=.../man3 -DPAGES=... -DLINKS=...
#               -DOTHER_PAGES=... -DEXPORTS=... -DWORK_DIR=... -P check.cmake
set(failed "")
set(files "")
foreach(page IN LISTS PAGES)
  list(APPEND files ${MAN_DIR}/${page})
endforeach()
set(link_files "")
foreach(name IN LISTS LINKS)
  list(APPEND link_files ${MAN_DIR}/${name}.3)
endforeach()

foreach(file IN LISTS files OTHER_PAGES)
  execute_process(COMMAND ${MANDOC} -T lint -W warning ${file}
                  OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR out)
    string(APPEND failed "mandoc on ${file}:\n${out}\n")
  endif()
endforeach()

# The arguments of the font macros, read as roff reads them: a quoted one
# runs to the quote that ends it ("" is a quote within); an unquoted one to
# the next blank.
foreach(file IN LISTS files OTHER_PAGES)
  file(READ ${file} text)
  string(REPLACE ";" "<semicolon>" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(n 0)
  foreach(line IN LISTS lines)
    math(EXPR n "${n} + 1")
    if(NOT line MATCHES "^\\.(B|I|R|BI|IB|BR|RB|IR|RI|SB|SM)[ \t]+(.*)$")
      continue()
    endif()
    set(rest "${CMAKE_MATCH_2}")
    while(NOT rest STREQUAL "")
      string(REGEX REPLACE "^[ \t]+" "" rest "${rest}")
      if(rest STREQUAL "")
        break()
      endif()
      set(quoted FALSE)
      if(rest MATCHES "^\"")
        set(quoted TRUE)
        string(REGEX MATCH "^\"([^\"]|\"\")*(\"|$)" arg "${rest}")
      else()
        # To the next blank that is no escape ("\ "); quotes within are text.
        string(REGEX MATCH "^([^ \t\\\\]|\\\\.)+" arg "${rest}")
      endif()
      string(LENGTH "${arg}" len)
      if(len EQUAL 0)
        set(len 1) # a lone backslash at the end
      endif()
      string(SUBSTRING "${rest}" ${len} -1 rest)
      # A quoted argument that closes inside a word: the quotes vanish and
      # the word is cut in two.
      if(quoted AND NOT rest STREQUAL "" AND NOT rest MATCHES "^[ \t]")
        string(REPLACE "<semicolon>" ";" line "${line}")
        string(APPEND failed "${file}:${n}: a quote that roff takes for an argument's delimiter "
                             "(write \\(dq, or quote the whole argument): ${line}\n")
        break()
      endif()
    endwhile()
  endforeach()
endforeach()

# Rendering: man -l from a directory of its own, so that nothing resolves
# against the pages' directory by chance.
set(render_env MANWIDTH=80 MANPAGER=cat PAGER=cat LC_ALL=C.UTF-8)
set(elsewhere ${WORK_DIR}/man-render-cwd)
file(MAKE_DIRECTORY ${elsewhere})
foreach(file IN LISTS files link_files OTHER_PAGES)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${render_env} ${MAN} --warnings -l ${file}
                  WORKING_DIRECTORY ${elsewhere}
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR err OR NOT out MATCHES "NAME" OR NOT out MATCHES "DESCRIPTION|SYNOPSIS")
    string(APPEND failed "man -l ${file} from ${elsewhere} (status ${rc}):\n${err}\n")
  endif()
  get_filename_component(name ${file} NAME)
  set(rendered_${name} "${out}")
endforeach()
# A link renders as its page.
foreach(file IN LISTS link_files)
  get_filename_component(name ${file} NAME)
  file(READ_SYMLINK ${file} target)
  if(NOT IS_SYMLINK ${file} OR NOT DEFINED rendered_${target})
    string(APPEND failed "${file} is not a link to a page\n")
  elseif(NOT rendered_${name} STREQUAL rendered_${target})
    string(APPEND failed "${file} does not render as ${target}\n")
  endif()
endforeach()

get_filename_component(manpath ${MAN_DIR} DIRECTORY)
foreach(name IN LISTS PAGES LINKS)
  string(REGEX REPLACE "\\.3$" "" name ${name})
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${render_env}
                          ${MAN} --warnings -M ${manpath} 3 ${name}
                  WORKING_DIRECTORY ${elsewhere}
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR err OR NOT out MATCHES "NAME")
    string(APPEND failed "man 3 ${name} (status ${rc}):\n${err}\n")
  endif()
endforeach()

# Texts that must come out as written (page|text, blanks compared as one):
# code with quotes in it, which a font macro once broke up.
set(rendered_texts
  "zolocale_locale.3|printf(zo_ngetsymbol(\"%d file\", \"%d files\", n), n) is checked"
  "zo_ngetsymbol.3|printf(zo_ngetsymbol(\"%d file\", \"%d files\", n), n) is checked"
  "zolocale.hpp.3|printf(zo::tr(\"%d files\"), \"eight\") draws"
  "zolocale.hpp.3|printf(zo::tr(\"Thermostat\")) none of"
  "zolocale.hpp.3|tr_n(\"one file\", \"%lu files\", n)"
  "zolocale_locale.3|printf(zo_getsymbol(\"%d files\"), n)"
  "zolocale_catalog.5|zo_pgetsymbol(\"Menu\", \"Open\")")
foreach(entry IN LISTS rendered_texts)
  string(REGEX REPLACE "^([^|]*)\\|.*" "\\1" name "${entry}")
  string(REGEX REPLACE "^[^|]*\\|" "" want "${entry}")
  string(REGEX REPLACE "[ \n]+" " " got "${rendered_${name}}")
  string(FIND "${got}" "${want}" at)
  if(at LESS 0)
    string(APPEND failed "${name} does not render the text: ${want}\n")
  endif()
endforeach()

file(STRINGS ${EXPORTS} exported)
foreach(name IN LISTS exported)
  if(NOT EXISTS ${MAN_DIR}/${name}.3)
    string(APPEND failed "no page for the exported name ${name}\n")
  endif()
endforeach()

if(failed)
  message(FATAL_ERROR "man pages:\n${failed}")
endif()
list(LENGTH PAGES npages)
list(LENGTH LINKS nlinks)
list(LENGTH OTHER_PAGES nother)
message(STATUS "man pages: ${npages} pages, ${nlinks} links and ${nother} other pages lint clean and render")
