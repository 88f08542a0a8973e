# SPDX-License-Identifier: MIT
# zo_deb_revision(CHANGELOG SOURCE UPSTREAM OUT_VAR): reads the newest
# entry of the Debian changelog CHANGELOG (its first line, such as
# "zolocale (1.0.0-1) unstable; urgency=medium") and sets OUT_VAR to the
# Debian revision of its version ("1").  A fatal error unless that entry
# is one of the source package SOURCE with the upstream version UPSTREAM
# and a revision, so that the changelog can never lag behind the
# project's version.
function(zo_deb_revision changelog source upstream out_var)
  file(READ ${changelog} text)
  string(REGEX REPLACE "\n.*" "" head "${text}")
  set(header_re "^([a-z0-9][a-z0-9.+-]+) \\(([^ ()]+)\\) [a-z0-9 -]+; [^ ]")
  if(NOT head MATCHES "${header_re}")
    message(FATAL_ERROR "${changelog}: the first line is not an entry's header "
            "(\"${source} (VERSION-REVISION) unstable; urgency=medium\"): '${head}'")
  endif()
  set(name ${CMAKE_MATCH_1})
  set(version ${CMAKE_MATCH_2})
  if(NOT name STREQUAL source)
    message(FATAL_ERROR "${changelog}: the newest entry is for '${name}', not '${source}'")
  endif()
  # The upstream part is everything up to the last '-'; no epoch.
  if(NOT version MATCHES "^([^:]+)-([0-9A-Za-z.+~]+)$")
    message(FATAL_ERROR "${changelog}: version '${version}' of the newest entry "
            "is not UPSTREAM-REVISION")
  endif()
  if(NOT CMAKE_MATCH_1 STREQUAL upstream)
    message(FATAL_ERROR "${changelog}: the newest entry is ${version}, the project "
            "version is ${upstream}: add an entry for ${upstream} at the top")
  endif()
  set(${out_var} ${CMAKE_MATCH_2} PARENT_SCOPE)
endfunction()
