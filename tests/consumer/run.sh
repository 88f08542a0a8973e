#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds and runs the consumers of this directory against an installed
# zolocale, once through pkg-config and once through find_package(zolocale),
# the latter with its catalogue made from po/de_DE.po by the installed
# zocat (zolocale_add_catalogs) where zocat is installed:
#   run.sh BUILD_DIR   install BUILD_DIR into a scratch prefix and use that
#   run.sh --system    use what is installed on the system (the packages)
# CC and CXX name the compilers (cc and c++ by default).  With --system,
# TARGET (a GNU triplet such as arm-linux-gnueabihf) builds for that
# architecture instead, against the packages of that architecture in
# /usr/lib/TARGET: its cross compilers, pkg-config on that directory's
# files, a toolchain file for find_package, and the programs run under
# qemu-user on the installed C library of that architecture.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
target=${TARGET:-}
cc=${CC:-cc}
cxx=${CXX:-c++}
fail() { echo "consumer: FAIL: $*" >&2; exit 1; }

cmake_args=()
emulator=() # runs a program of the target (empty: natively)
run_env=()  # the environment the programs run in
pc_env=()   # that of the programs linked through pkg-config
if [ "${1:-}" = --system ]; then
  prefix=/usr
  from=$prefix # where the library, .pc file and CMake package must be
  if [ -n "$target" ]; then
    from=$prefix/lib/$target
    cc=${CC:-$target-gcc}
    cxx=${CXX:-$target-g++}
    export PKG_CONFIG_LIBDIR=$from/pkgconfig:/usr/share/pkgconfig
    case $target in
      arm-*) emulator=(qemu-arm) ;;
      aarch64-*) emulator=(qemu-aarch64) ;;
      *) fail "no emulator known for $target" ;;
    esac
    printf 'set(CMAKE_%s %s)\n' SYSTEM_NAME Linux SYSTEM_PROCESSOR "${target%%-*}" \
      LIBRARY_ARCHITECTURE "$target" >"$work/toolchain.cmake"
    cmake_args=(-DCMAKE_TOOLCHAIN_FILE="$work/toolchain.cmake")
  fi
else
  [ -d "${1:-}" ] || fail "usage: run.sh BUILD_DIR | --system"
  [ -z "$target" ] || fail "TARGET needs --system"
  prefix=$work/prefix
  from=$prefix
  cmake --install "$1" --prefix "$prefix" >"$work/install.log"
  pcdir=$(dirname "$(find "$prefix" -name zolocale.pc)")
  libdir=$(dirname "$(find "$prefix" -name 'libzolocale.so.*' -print -quit)")
  export PKG_CONFIG_PATH=$pcdir
  # Programs linked with pkg-config's flags alone find the library only
  # through LD_LIBRARY_PATH; zocat and the programs CMake links carry
  # their RUNPATH, and run without it.
  pc_env=(env LD_LIBRARY_PATH="$libdir${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}")
  unset LD_LIBRARY_PATH
  cmake_args=(-DCMAKE_PREFIX_PATH="$prefix")
fi
zocat=$prefix/bin/zocat
[ -e "$zocat" ] || zocat=""

mkdir "$work/cat"
printf '%s\n' '# a catalogue for the consumers' 'Cancel=Abbrechen' 'Open=Oeffnen' \
  "Save='Speichern' (quoted)" >"$work/cat/app.de_DE"
want_c='de_DE 214573696 Abbrechen Missing'
want_cxx=$'Abbrechen\nOeffnen\nSpeichern'
want_hpp='de_DE Abbrechen Oeffnen Speichern'

# The shared objects a program loads, as ldd lists them.
loads() { # program
  if [ ${#emulator[@]} -gt 0 ]; then
    "${emulator[@]}" -E LD_TRACE_LOADED_OBJECTS=1 "$1"
  else
    "${run_env[@]}" ldd "$1"
  fi
}

# The library a program loads must be the one under the directory dir.
loads_from() { # what program dir
  local lib
  lib=$(loads "$2" | sed -n 's/.*libzolocale\.so\.[0-9]* => \([^ ]*\).*/\1/p')
  case "$(realpath "$lib")" in
    "$(realpath "$3")"/*) ;;
    *) fail "$1 loads the library from '$lib', not from $3" ;;
  esac
}

# Run a program with the catalogue directory catdir; it must load the
# library from the prefix and print want.
catdir=$work/cat
check() { # what program want
  local out
  loads_from "$1" "$2" "$from"
  out=$("${run_env[@]}" "${emulator[@]}" "$2" "$catdir") || fail "$1 exited with status $?"
  [ "$out" = "$3" ] || fail "$1 printed '$out', want '$3'"
  echo "consumer: ok: $1"
}

# The installed zocat starts under any prefix without LD_LIBRARY_PATH: its
# RUNPATH names the library relative to itself.  Run where it is and from a
# copy of the whole prefix.
if [ "${1:-}" != --system ] && [ -n "$zocat" ]; then
  cp -a "$prefix" "$work/moved"
  for p in "$prefix" "$work/moved"; do
    out=$("$p/bin/zocat" --version) || fail "$p/bin/zocat --version exited with status $?"
    case $out in
      "zocat "[0-9]*) ;;
      *) fail "$p/bin/zocat --version printed '$out'" ;;
    esac
    loads_from "zocat" "$p/bin/zocat" "$p"
    echo "consumer: ok: $p/bin/zocat starts without LD_LIBRARY_PATH"
  done
  rm -rf "$work/moved"
fi

# Through pkg-config.
run_env=("${pc_env[@]}")
pkg-config --exists zolocale || fail "pkg-config finds no zolocale"
case "$(realpath -m "$(pkg-config --variable=libdir zolocale)")/" in
  "$(realpath "$from")"/*) ;;
  *) fail "pkg-config's zolocale is not the one in $from" ;;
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

# Through find_package(zolocale): the programs carry their RUNPATH, and
# with zocat installed zolocale_add_catalogs makes their catalogue.
run_env=()
cmake -S "$here" -B "$work/cm" -G Ninja -DCMAKE_C_COMPILER="$cc" \
      -DCMAKE_CXX_COMPILER="$cxx" "${cmake_args[@]}" >"$work/cm.log" ||
  { cat "$work/cm.log"; fail "configuring with find_package failed"; }
found=$(sed -n 's/^-- zolocale package: //p' "$work/cm.log")
case "$(realpath "$found")" in
  "$(realpath "$from")"/*) ;;
  *) fail "find_package found zolocale in '$found', not in $from" ;;
esac
cmake --build "$work/cm" >"$work/build.log" || { cat "$work/build.log"; fail "build failed"; }
if [ -n "$zocat" ]; then
  found=$(sed -n 's/^-- zocat: //p' "$work/cm.log")
  [ "$(realpath "$found")" = "$(realpath "$zocat")" ] ||
    fail "find_package gives zolocale::zocat as '$found', not $zocat"
  catdir=$work/cm/catalogs
  [ -f "$catdir/app.de_DE" ] || fail "the build made no catalogue app.de_DE"
  # The test zolocale_add_catalogs adds: the catalogue against app.pot.
  ctest --test-dir "$work/cm" -R '^app_compare$' --output-on-failure >"$work/ctest.log" ||
    { cat "$work/ctest.log"; fail "app_compare failed"; }
  grep -q ' 0 tests failed out of 1$' "$work/ctest.log" || fail "no test app_compare"
  cmake --install "$work/cm" --prefix "$work/app" >"$work/app-install.log"
  cmp "$catdir/app.de_DE" "$work/app/share/consumer/locale/app.de_DE" ||
    fail "the catalogue is not installed into share/consumer/locale"
  echo "consumer: ok: zolocale_add_catalogs made, tested and installed app.de_DE"
  # MO: gettext's de_DE/LC_MESSAGES/app.mo beside it, made by msgfmt -c
  # where that is found, then (ZOLOCALE_MSGFMT set to OFF) by zocat export
  # --mo; the library reads it in gettext's layout, and so does gettext.
  check_mo() { # how
    local mo=share/consumer/locale/de_DE/LC_MESSAGES/app.mo out
    rm -rf "$work/app" # installed afresh: the two files may have one size and one mtime
    cmake --install "$work/cm" --prefix "$work/app" >"$work/app-install.log"
    cmp "$catdir/de_DE/LC_MESSAGES/app.mo" "$work/app/$mo" || fail "$1: app.mo is not installed as $mo"
    rm -rf "$work/mo" && mkdir -p "$work/mo" && cp -a "$work/app/share/consumer/locale/de_DE" "$work/mo/"
    out=$("${emulator[@]}" "$work/cm/consumer_c" "$work/mo") || fail "$1: consumer_c exited with status $?"
    [ "$out" = "$want_c" ] || fail "$1: consumer_c printed '$out' from app.mo, want '$want_c'"
    if command -v gettext >/dev/null && locale -a 2>/dev/null | grep -qix 'c\.utf-\?8'; then
      out=$(LC_ALL=C.UTF-8 LANGUAGE=de_DE TEXTDOMAINDIR="$work/mo" gettext -d app Open)
      [ "$out" = Oeffnen ] || fail "$1: gettext reads '$out' from app.mo, want Oeffnen"
    fi
    if command -v msgunfmt >/dev/null; then
      msgunfmt "$work/app/$mo" | grep -qx 'msgstr "Speichern"' || fail "$1: msgunfmt: no Speichern in app.mo"
    fi
    echo "consumer: ok: zolocale_add_catalogs made and installed app.mo ($1), read by zolocale and gettext"
  }
  msgfmt_used=$(sed -n 's/^ZOLOCALE_MSGFMT:FILEPATH=//p' "$work/cm/CMakeCache.txt")
  case $msgfmt_used in
    *NOTFOUND|""|OFF) check_mo "zocat export --mo" ;;
    *)
      check_mo "msgfmt -c"
      cmake "$work/cm" -DZOLOCALE_MSGFMT=OFF >"$work/cm.log" ||
        { cat "$work/cm.log"; fail "configuring without msgfmt failed"; }
      cmake --build "$work/cm" >"$work/build.log" || { cat "$work/build.log"; fail "build without msgfmt failed"; }
      grep -q "zocat export --mo" "$work/build.log" || fail "the build without msgfmt did not run zocat export --mo"
      check_mo "zocat export --mo"
      ;;
  esac
else
  [ "$(sed -n 's/^-- zocat: //p' "$work/cm.log")" = none ] ||
    fail "find_package gives a zolocale::zocat, but no zocat is installed"
  echo "consumer: no zocat installed: the catalogue is the one written by hand"
fi
check "C through find_package" "$work/cm/consumer_c" "$want_c"
check "C++ through find_package" "$work/cm/consumer_cxx" "$want_cxx"
check "zolocale.hpp through find_package" "$work/cm/consumer_hpp" "$want_hpp"

# A PO file that zocat import refuses stops the build, naming the file.
if [ -n "$zocat" ]; then
  printf '%s\n' 'msgid "Cancel"' 'msgstr' >"$work/fr_FR.po"
  cmake "$work/cm" -DCONSUMER_MORE_PO="$work/fr_FR.po" >"$work/cm.log" ||
    { cat "$work/cm.log"; fail "configuring with a broken PO file failed"; }
  if cmake --build "$work/cm" >"$work/broken.log" 2>&1; then
    fail "the build went on after zocat import refused fr_FR.po"
  fi
  grep -q "fr_FR\.po:2: error" "$work/broken.log" ||
    { cat "$work/broken.log"; fail "the failed build does not show zocat's error"; }
  echo "consumer: ok: a PO file that zocat import refuses stops the build"
fi
