# SPDX-License-Identifier: MIT
# The compiler checks the formats zo_getsymbol returns against their keys:
# format_arg.c is compiled as C with CC and as C++ with CXX, with
# -Wformat -Wformat-security, once for each case and once more with a
# lookup that lacks the attribute (the control):
#                          zo_getsymbol        a plain lookup
#   printf(_("%d files"), "eight")   a -Wformat warning   no warning
#   printf(_("Thermostat"))          no warning           a -Wformat-security warning
# The controls show that these flags do warn where the attribute is
# missing, so a quiet compile means the attribute is in force.
# Run as: cmake -DCC=... -DCXX=... -DINCLUDE=... -DSOURCE=... -P format_arg_check.cmake
set(ENV{LC_ALL} C)
set(failed "")

# compile(LANGUAGE COMPILER CASE UNCHECKED OUT_VAR): the diagnostics of one
# compile, or "exit N: ..." when it failed.
function(compile language compiler case unchecked out_var)
  set(defs -DZO_CASE_${case})
  if(unchecked)
    list(APPEND defs -DZO_UNCHECKED)
  endif()
  if(language STREQUAL "C")
    set(mode -x c -std=c99)
  else()
    set(mode -x c++ -std=c++17)
  endif()
  execute_process(COMMAND ${compiler} ${mode} -fsyntax-only -fdiagnostics-color=never
                          -Wall -Wextra -Wpedantic -Wformat -Wformat-security
                          -I${INCLUDE} ${defs} ${SOURCE}
                  OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    set(out "exit ${rc}: ${out}")
  endif()
  set(${out_var} "${out}" PARENT_SCOPE)
endfunction()

# expect(LANGUAGE COMPILER CASE UNCHECKED FLAG): FLAG is the one warning
# (-Wformat, -Wformat-security) the compile must give, or "" for none.
function(expect language compiler case unchecked flag)
  compile(${language} ${compiler} ${case} "${unchecked}" out)
  set(what "${language} ${case}")
  if(unchecked)
    string(APPEND what " (plain lookup)")
  endif()
  if(flag STREQUAL "")
    if(NOT out STREQUAL "")
      set(failed "${failed}${what}: want no diagnostic, got:\n${out}\n" PARENT_SCOPE)
    endif()
  else()
    # gcc tags the warning [-Wformat=] or [-Wformat-security], clang
    # [-Wformat] or [-Wformat-security].
    string(REGEX MATCHALL "warning: [^\n]*\\[${flag}=?\\]" hits "${out}")
    string(REGEX MATCHALL "(warning|error): " all "${out}")
    list(LENGTH hits n)
    list(LENGTH all total)
    if(n EQUAL 0 OR NOT n EQUAL total OR out MATCHES "^exit ")
      set(failed "${failed}${what}: want one ${flag} warning and nothing else, got:\n${out}\n"
          PARENT_SCOPE)
    endif()
  endif()
endfunction()

foreach(pair IN ITEMS "C;${CC}" "CXX;${CXX}")
  list(GET pair 0 language)
  list(GET pair 1 compiler)
  expect(${language} ${compiler} WRONG_ARGS "" -Wformat)
  expect(${language} ${compiler} NO_ARGS "" "")
  expect(${language} ${compiler} WRONG_ARGS ON "")
  expect(${language} ${compiler} NO_ARGS ON -Wformat-security)
endforeach()

if(failed)
  message(FATAL_ERROR "format_arg:\n${failed}")
endif()
message(STATUS "format_arg: translated formats are checked against their keys (C and C++)")
