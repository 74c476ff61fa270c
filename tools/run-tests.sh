#!/usr/bin/env bash
# Builds the project and runs every test twice: once in the normal build and
# once more in the AddressSanitizer + UndefinedBehaviorSanitizer build.
# Also refuses the 32-bit wide character type in the engine, whose text is
# char16_t. Ends with CTest's summary of the sanitizer run.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)

# L"..." literals: an L that is not part of a word or of another literal.
if grep -rnP '\bwchar_t\b|(?<![\w"])L"|std::wstring' engine/ --include='*.h' --include='*.cpp' --include='*.hpp' --include='*.cc'; then
  echo "error: the engine uses the 32-bit wide character type; use char16_t and u\"...\"" >&2
  exit 1
fi

build() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja -DJX_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

build build -DCMAKE_BUILD_TYPE=Release
# The system data is built once, in the normal build; the sanitizer build
# skips it (its tests over the real data are skipped there).
build build-asan -DCMAKE_BUILD_TYPE=Debug -DJX_SANITIZE=ON -DJX_BUILD_BENCHMARKS=OFF -DJX_BUILD_DATA=OFF

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

status=0
dbus-run-session -- ctest --test-dir build -j "$jobs" --output-on-failure || status=1
dbus-run-session -- ctest --test-dir build-asan -j "$jobs" --output-on-failure || status=1
exit $status
