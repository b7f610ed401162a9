#!/usr/bin/env bash
# Builds Mavo four ways from this tree (Linux x86-64 and x86, Windows x86-64 and x86), runs
# the unit tests of the Linux x86 build, the perft suites, bench and the pipe checks of every
# build (the Windows ones under wine), and prints the four bench lines side by side.
#
#   tools/check_builds.sh                    perft depths up to 2000000 nodes
#   PERFT_MAX_NODES=0 tools/check_builds.sh  every perft depth
#
# Needs: cmake, g++-multilib, mingw-w64, wine (with wine32), googletest (the source tree in
# /usr/src/googletest, or GTEST_SOURCE=<dir>), Fathom's source archive (../shared/tools/, or
# FATHOM_ARCHIVE=<file>). Exits 1 when any check fails.
# No -e: every build goes through every check, and the failures are listed at the end.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1

jobs=${JOBS:-$(nproc)}
perft_max=${PERFT_MAX_NODES:-2000000}
gtest_source=${GTEST_SOURCE:-/usr/src/googletest}
fathom_archive=${FATHOM_ARCHIVE:-../shared/tools/fathom_1.0+git.20190811.97fb5c.orig.tar.gz}
export WINEDEBUG=${WINEDEBUG:--all}
suites=(../shared/perft/*.epd)
[ -n "${PERFT_SUITES:-}" ] && read -r -a suites <<< "$PERFT_SUITES"

failed=()
step() { echo; echo "=== $*"; }
check() {  # check NAME COMMAND...: runs the command, notes a failure under NAME
  local name=$1
  shift
  "$@" || failed+=("$name")
}

configure_and_build() {  # DIR CMAKE_ARGS...
  local dir=$1
  shift
  if ! cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release "$@" > "$dir/configure.log" 2>&1 ||
    ! cmake --build "$dir" -j "$jobs" > "$dir/build.log" 2>&1; then
    echo "build of $dir failed: see $dir/configure.log, $dir/build.log"
    exit 1
  fi
}

step "building"
mkdir -p build-linux64 build-linux32 build-win64 build-win32 build-fathom  # the logs go inside
# The cross builds compile Fathom (the Syzygy prober) from Debian's source archive.
tar -xzf "$fathom_archive" -C build-fathom || exit 1
fathom_source=$(echo "$PWD"/build-fathom/fathom-*/src)
configure_and_build build-linux64 -DBUILD_TESTING=OFF
configure_and_build build-linux32 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-linux-x86.cmake -DBUILD_TESTING=ON -DMAVO_GTEST_SOURCE="$gtest_source" -DMAVO_FATHOM_SOURCE="$fathom_source"
configure_and_build build-win64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-windows-x86_64.cmake -DBUILD_TESTING=OFF -DMAVO_FATHOM_SOURCE="$fathom_source"
configure_and_build build-win32 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-windows-x86.cmake -DBUILD_TESTING=OFF -DMAVO_FATHOM_SOURCE="$fathom_source"
# Under wine the engine gets a Windows pipe through the relay, as from an interface on Windows.
x86_64-w64-mingw32-g++ -O2 -static tools/pipe_relay.cpp -o build-win64/pipe_relay.exe || exit 1
i686-w64-mingw32-g++ -O2 -static tools/pipe_relay.cpp -o build-win32/pipe_relay.exe || exit 1
for exe in build-win64/mavo.exe build-win32/mavo.exe; do
  # Linked statically: only system DLLs may be imported.
  dlls=$(x86_64-w64-mingw32-objdump -p "$exe" | awk '/DLL Name:/ {print tolower($3)}' | grep -v -x -e kernel32.dll -e msvcrt.dll)
  [ -z "$dlls" ] || { echo "$exe needs $dlls"; failed+=("$exe DLLs"); }
done

names=(linux-x86-64 linux-x86 windows-x86-64 windows-x86)
engines=(build-linux64/mavo build-linux32/mavo build-win64/mavo.exe build-win32/mavo.exe)
prefixes=("" "" wine wine)
relays=("" "" "wine build-win64/pipe_relay.exe" "wine build-win32/pipe_relay.exe")

step "unit tests, linux-x86"
check "unit tests linux-x86" ctest --test-dir build-linux32 -j "$jobs" --output-on-failure

benches=()
for i in "${!names[@]}"; do
  name=${names[$i]} engine=${engines[$i]}
  step "perft, $name"
  # shellcheck disable=SC2086  # the prefix is split into words on purpose
  check "perft $name" python3 tools/perft_suite.py --max-nodes "$perft_max" "${suites[@]}" -- ${prefixes[$i]} "$engine"
  step "bench, $name"
  # shellcheck disable=SC2086
  line=$(python3 tools/bench.py ${prefixes[$i]} "$engine")
  echo "$line"
  benches+=("$line")
  step "pipe checks, $name"
  # shellcheck disable=SC2086
  check "pipe checks $name" python3 tools/pipe_check.py ${relays[$i]} "$engine"
done

step "bench signatures"
reference=$(awk '{print $3}' <<< "${benches[0]}")
for i in "${!names[@]}"; do
  nodes=$(awk '{print $3}' <<< "${benches[$i]}")
  nps=$(awk '{print $7}' <<< "${benches[$i]}")
  printf "%-16s %10s nodes %10s nps\n" "${names[$i]}" "${nodes:-?}" "${nps:-?}"
  [ -n "$nodes" ] && [ "$nodes" = "$reference" ] || failed+=("bench nodes ${names[$i]}")
done

echo
if [ ${#failed[@]} -gt 0 ]; then
  printf "FAILED: %s\n" "${failed[@]}"
  exit 1
fi
echo "all four builds passed"
