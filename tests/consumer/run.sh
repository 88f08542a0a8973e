#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds and runs the consumers of this directory against an installed
# zolocale, once through pkg-config and once through find_package(zolocale):
#   run.sh BUILD_DIR   install BUILD_DIR into a scratch prefix and use that
#   run.sh --system    use what is installed on the system (the packages)
# CC and CXX name the compilers (cc and c++ by default).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cc=${CC:-cc}
cxx=${CXX:-c++}
fail() { echo "consumer: FAIL: $*" >&2; exit 1; }

cmake_args=()
if [ "${1:-}" = --system ]; then
  prefix=/usr
else
  [ -d "${1:-}" ] || fail "usage: run.sh BUILD_DIR | --system"
  prefix=$work/prefix
  cmake --install "$1" --prefix "$prefix" >"$work/install.log"
  pcdir=$(dirname "$(find "$prefix" -name zolocale.pc)")
  libdir=$(dirname "$(find "$prefix" -name 'libzolocale.so.*' -print -quit)")
  export PKG_CONFIG_PATH=$pcdir
  export LD_LIBRARY_PATH=$libdir${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}
  cmake_args=(-DCMAKE_PREFIX_PATH="$prefix")
fi

mkdir "$work/cat"
printf '%s\n' '# a catalogue for the consumers' 'Cancel=Abbrechen' 'Open=Oeffnen' \
  "Save='Speichern' (quoted)" >"$work/cat/app.de_DE"
want_c='de_DE 214573696 Abbrechen Missing'
want_cxx=$'Abbrechen\nOeffnen\nSpeichern'
want_hpp='de_DE Abbrechen Oeffnen Speichern'

# Run a program; it must load the library from the prefix and print want.
check() { # what program want
  local lib out
  lib=$(ldd "$2" | sed -n 's/.*libzolocale\.so\.[0-9]* => \([^ ]*\).*/\1/p')
  case "$(realpath "$lib")" in
    "$(realpath "$prefix")"/*) ;;
    *) fail "$1 loads the library from '$lib', not from $prefix" ;;
  esac
  out=$("$2" "$work/cat") || fail "$1 exited with status $?"
  [ "$out" = "$3" ] || fail "$1 printed '$out', want '$3'"
  echo "consumer: ok: $1"
}

# Through pkg-config.
pkg-config --exists zolocale || fail "pkg-config finds no zolocale"
case "$(realpath -m "$(pkg-config --variable=libdir zolocale)")" in
  "$(realpath "$prefix")"/*) ;;
  *) fail "pkg-config's zolocale is not the one in $prefix" ;;
esac
flags=$(pkg-config --cflags --libs zolocale)
# shellcheck disable=SC2086 # the flags are words
"$cc" -std=c99 -Wall -Wextra -Werror -o "$work/pc_c" "$here/consumer.c" $flags
# shellcheck disable=SC2086
"$cxx" -std=c++17 -Wall -Wextra -Werror -o "$work/pc_cxx" "$here/consumer.cpp" $flags
check "C through pkg-config" "$work/pc_c" "$want_c"
check "C++ through pkg-config" "$work/pc_cxx" "$want_cxx"
# shellcheck disable=SC2086 # zolocale.hpp with the usual embedded flags
"$cxx" -std=c++17 -Wall -Wextra -Werror -fno-exceptions -fno-rtti -o "$work/pc_hpp" "$here/consumer_hpp.cpp" $flags
check "zolocale.hpp through pkg-config" "$work/pc_hpp" "$want_hpp"

# Through find_package(zolocale).
cmake -S "$here" -B "$work/cm" -G Ninja -DCMAKE_C_COMPILER="$cc" \
      -DCMAKE_CXX_COMPILER="$cxx" "${cmake_args[@]}" >"$work/cm.log" ||
  { cat "$work/cm.log"; fail "configuring with find_package failed"; }
found=$(sed -n 's/^-- zolocale package: //p' "$work/cm.log")
case "$(realpath "$found")" in
  "$(realpath "$prefix")"/*) ;;
  *) fail "find_package found zolocale in '$found', not in $prefix" ;;
esac
cmake --build "$work/cm" >"$work/build.log" || { cat "$work/build.log"; fail "build failed"; }
check "C through find_package" "$work/cm/consumer_c" "$want_c"
check "C++ through find_package" "$work/cm/consumer_cxx" "$want_cxx"
check "zolocale.hpp through find_package" "$work/cm/consumer_hpp" "$want_hpp"
