#!/usr/bin/env bash
# Builds the project and runs every test in the AddressSanitizer +
# UndefinedBehaviorSanitizer build (which leaves out the data build and
# builds only the test programs, the programs' tests included, with the
# programs they start), then in the normal build. Beside the sanitizer
# build's tests, each fuzz target runs for 20 seconds (tools/fuzz.sh); a
# fault it finds fails the run. First checks the tree's own rules
# (tools/check-tree.sh; the members' naming, which needs the normal build,
# among its tests). In each build CTest runs each test program whole,
# in one process, its tests shuffled, so that state one test leaves for the
# next is seen (the normal build runs them twice over in that process, so
# that state a test leaves for its own second run is seen too), and the
# script checks. Ends with CTest's summary.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)

# The tree's own rules: no 32-bit wide text in the engine, only the engine's
# front door outside it, every C++ file laid out as .clang-format says; the
# members' naming, which reads the normal build's compile commands, among
# the normal build's tests.
tools/check-tree.sh --before-build

configure() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja -DJX_WERROR=ON "$@" >/dev/null
}

configure build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j "$jobs"
# The system data is built once, in the normal build; the sanitizer build's
# tests over the real tables read the normal build's tables and their text.
# The sanitizer build is made by clang and also holds the fuzz targets, so
# the engine is compiled once for both (with the fuzzer's coverage hooks,
# which only the fuzz targets and the code they link carry).
# The programs are asked for by name, so that a sanitizer tree configured
# without them before does not keep them out through its cache.
configure build-asan -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
  -DJX_SANITIZE=ON -DJX_BUILD_FUZZERS=ON -DJX_BUILD_BENCHMARKS=OFF -DJX_BUILD_DATA=OFF \
  -DJX_SYSTEM_DATA_FROM="$PWD/build" -DJX_BUILD_PROGRAMS=ON
# Only what its tests run: the test programs (the engine's, the platform's,
# the skins' and the programs', with the programs they start), the engine
# driver and the language-model export that two tests call, and the fuzz
# targets (no data steps or builders).
mapfile -t asan_targets < <(cmake --build build-asan --target help |
  sed -n 's/^\([A-Za-z0-9_]*_tests\|jx_lmexport\|ConvertTestor\|jx_fuzzers\): .*/\1/p')
cmake --build build-asan -j "$jobs" --target "${asan_targets[@]}"
# Lend it the normal build's resources, so the engine's tests over the real
# tables run under the sanitizers too: files it lacks, and tables the normal
# build has made anew since the last run (files it made itself are kept).
cp -ru build/share/jxinput/. build-asan/share/jxinput/

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tools/sanitizers/lsan.supp
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:suppressions=$PWD/tools/sanitizers/ubsan.supp

# Every test program of each build runs whole in one process (on a session
# bus of its own), its tests in a shuffled order, so that no test leans on
# what another left behind: the CTest entries labelled "whole"
# (tools/run-whole.sh), with the script checks. The order comes from one
# seed per run, printed here and with each failure: JX_TEST_SEED=<seed>
# gives the same order again. Without it the seed is the day's number (UTC):
# the runs of one day take one order, so a failure seen today comes back
# today, and each day tries another. (The entries labelled "gtest" run the
# same tests suite by suite, to run a part alone: ctest -L gtest -R Suite.)
export JX_TEST_SEED=${JX_TEST_SEED:-$(($(date -u +%s) / 86400 % 99999 + 1))}
echo "whole runs: tests shuffled with seed $JX_TEST_SEED (JX_TEST_SEED=$JX_TEST_SEED replays this order)"

# The checks that need what the sanitizer build leaves out: the whole
# installation, the desktop frameworks' own processes (IBus, Fcitx 5, GTK
# under Xvfb) and the terminal client in tmux. They run in the normal build.
asan_skip='^(JXInputIBus|JXInputFcitx5|JXInputInstall|JXInputXvfb|JXInputTerminal|JXTerminalClient|IMKTerminalClient)\.|^JXInputCleaner\.InstallList'

status=0
# The tests wait for the programs they start, for timers and for the person
# some of them play (the kill loop, which starts first, waits most of its
# minute and a half), so CTest runs one test more than there are processors.
test_jobs=$((jobs + 1))
# The fuzz targets run while the sanitizer build's tests do, at the lowest
# priority, on the processor time the tests leave. Each runs for a time on
# the clock, however little processor time it gets, so twice as many run at
# a time as there are processors: the fuzzing ends before the tests rather
# than after them. Their report follows the tests'.
fuzz_log=build-asan/fuzz-run.log
JX_FUZZ_BUILD=build-asan JX_FUZZ_JOBS=$((jobs * 2)) nice -n 19 tools/fuzz.sh 20 >"$fuzz_log" 2>&1 &
fuzz=$!
# Under the sanitizers: every program's tests (the Qt programs' included)
# whole, and the script checks.
dbus-run-session -- ctest --test-dir build-asan -j "$test_jobs" --output-on-failure -LE '^gtest$' -E "$asan_skip" ||
  status=1
wait "$fuzz" || status=1
cat "$fuzz_log"
# The normal build likewise, each program's tests twice over in its process
# (--gtest_repeat=2, cmake/JXTesting.cmake), the installation and the
# desktop frameworks' checks included, and the members' naming over the
# normal build's files (CheckTree.MembersOfTheTree).
dbus-run-session -- ctest --test-dir build -j "$test_jobs" --output-on-failure -LE '^gtest$' || status=1
exit $status
