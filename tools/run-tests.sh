#!/usr/bin/env bash
# Builds the project and runs every test in the normal build, then the
# engine's tests once more in the AddressSanitizer + UndefinedBehaviorSanitizer
# build (which leaves out the data build and the Qt programs' layers and
# builds only the test programs). Before the tests, each fuzz target runs for
# 20 seconds (tools/fuzz.sh); a fault it finds fails the run. First checks
# the tree's own rules (tools/check-tree.sh). Ends with CTest's summary of the
# sanitizer run.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)

# The tree's own rules: no 32-bit wide text in the engine, only the engine's
# front door outside it, every C++ file laid out as .clang-format says.
tools/check-tree.sh

configure() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja -DJX_WERROR=ON "$@" >/dev/null
}

configure build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j "$jobs"
# The system data is built once, in the normal build; the sanitizer build's
# tests over the real tables read the normal build's tables and their text.
# The sanitizer build is made by clang and also holds the fuzz targets, so
# the engine is compiled once for both (with the fuzzer's coverage hooks).
configure build-asan -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
  -DJX_SANITIZE=ON -DJX_BUILD_FUZZERS=ON -DJX_BUILD_BENCHMARKS=OFF -DJX_BUILD_DATA=OFF \
  -DJX_BUILD_PROGRAMS=OFF -DJX_SYSTEM_DATA_FROM="$PWD/build"
# Only what its tests run: the test programs, the engine driver and the
# language-model export that two tests call, and the fuzz targets (no data
# steps or builders).
mapfile -t asan_targets < <(cmake --build build-asan --target help |
  sed -n 's/^\([A-Za-z0-9_]*_tests\|jx_lmexport\|ConvertTestor\|jx_fuzzers\): .*/\1/p')
cmake --build build-asan -j "$jobs" --target "${asan_targets[@]}"
# Lend it the normal build's resources, so the engine's tests over the real
# tables run under the sanitizers too: files it lacks, and tables the normal
# build has made anew since the last run (files it made itself are kept).
cp -ru build/share/jxinput/. build-asan/share/jxinput/

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

status=0
JX_FUZZ_BUILD=build-asan tools/fuzz.sh 20 || status=1
dbus-run-session -- ctest --test-dir build -j "$jobs" --output-on-failure || status=1
dbus-run-session -- ctest --test-dir build-asan -j "$jobs" --output-on-failure || status=1
exit $status
