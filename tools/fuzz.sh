#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz/) with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer in build-fuzz/ and runs each for SECONDS
# seconds, up to nproc (or $JX_FUZZ_JOBS) at a time:
#
#   tools/fuzz.sh SECONDS
#
# The seed corpora are written fresh by the tree's own file writers; what a
# run adds is kept in build-fuzz/corpus/<target>/ for the next run. Inputs
# that once made a target fail are kept in fuzz/regressions/<target>/ and
# replayed by every run. The
# conversion target needs the built system data: the normal build's
# (build/share/jxinput) unless $JX_FUZZ_SYSTEM_DATA names another. Prints the
# runs per target; a target that finds a fault prints its report and the
# path of the input that caused it (build-fuzz/crashes/), and the script
# fails. Replay one input: build-fuzz/fuzz/<target>_fuzzer <file>.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -ne 1 ] || ! [[ $1 =~ ^[0-9]+$ ]] || [ "$1" -eq 0 ]; then
  echo "usage: tools/fuzz.sh SECONDS" >&2
  exit 2
fi
seconds=$1
jobs=${JX_FUZZ_JOBS:-$(nproc)}
# $JX_FUZZ_BUILD names a tree already configured with clang and
# JX_BUILD_FUZZERS=ON (the test command's sanitizer build); the targets are
# built there instead of in build-fuzz/.
dir=${JX_FUZZ_BUILD:-build-fuzz}
data=${JX_FUZZ_SYSTEM_DATA:-$PWD/build/share/jxinput}
if [ ! -f "$data/ruzu_core.bin" ]; then
  echo "error: no built system data in $data: build the normal tree first (cmake --build build)" >&2
  exit 1
fi
if ! command -v clang++ >/dev/null; then
  echo "error: clang++ is missing: run ./install-deps.sh" >&2
  exit 1
fi

mkdir -p "$dir"
if [ -z "${JX_FUZZ_BUILD:-}" ]; then
  cmake -S . -B "$dir" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS=-O1 -DCMAKE_CXX_FLAGS=-O1 -DJX_SANITIZE=ON -DJX_WERROR=ON \
    -DJX_BUILD_FUZZERS=ON -DJX_BUILD_DATA=OFF -DJX_BUILD_BENCHMARKS=OFF >"$dir/configure.log" 2>&1 ||
    { cat "$dir/configure.log" >&2; exit 1; }
fi
if ! cmake --build "$dir" -j "$jobs" --target jx_fuzzers >"$dir/build.log" 2>&1; then
  grep -E 'error|FAILED' "$dir/build.log" | head -40 >&2
  echo "error: the fuzz build failed (log: $dir/build.log)" >&2
  exit 1
fi

rm -rf "$dir/seeds" "$dir/run" "$dir/logs"
mkdir -p "$dir/seeds" "$dir/run" "$dir/logs" "$dir/crashes"
"$dir/fuzz/jx_fuzz_seeds" "$dir/seeds" >/dev/null

export JX_FUZZ_SYSTEM_DATA=$data
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

targets=()
for exe in "$dir"/fuzz/*_fuzzer; do targets+=("$(basename "$exe" _fuzzer)"); done

# The memory a target may take. The skin package reader is held to 512 MB:
# its packages and images have limits of their own (an skn image of 32 MB,
# XML streams of 1 MB, an image budget of 64 MB a document), so more is a
# fault. Its freed memory is kept for the use-after-free checks up to 64 MB
# instead of AddressSanitizer's 256 MB, which would otherwise take half the
# limit by itself (a run settles near 220 MB so, near 430 MB without).
rss_limit() {
  case $1 in
    skn) echo 512 ;;
    *) echo 2048 ;;
  esac
}
asan_options() {
  case $1 in
    skn) echo "$ASAN_OPTIONS:quarantine_size_mb=64" ;;
    *) echo "$ASAN_OPTIONS" ;;
  esac
}

run_one() {
  local t=$1 rc=0
  mkdir -p "$dir/corpus/$t" "$dir/run/$t" "$dir/seeds/$t"
  ASAN_OPTIONS=$(asan_options "$t") TMPDIR=$PWD/$dir/run/$t \
    "$dir/fuzz/${t}_fuzzer" -max_total_time="$seconds" -print_final_stats=1 \
    -timeout=25 -rss_limit_mb="$(rss_limit "$t")" -artifact_prefix="$dir/crashes/$t-" \
    "$dir/corpus/$t" "$dir/seeds/$t" $(test -d "fuzz/regressions/$t" && echo "fuzz/regressions/$t") \
    >"$dir/logs/$t.log" 2>&1 || rc=$?
  echo "$rc" >"$dir/logs/$t.rc"
}

echo "fuzzing ${#targets[@]} targets for ${seconds} s each, $jobs at a time"
running=0
for t in "${targets[@]}"; do
  if [ "$running" -ge "$jobs" ]; then
    wait -n
    running=$((running - 1))
  fi
  # (the shell's own notice of a fuzzer killed by its abort is not wanted)
  run_one "$t" 2>/dev/null &
  running=$((running + 1))
done
wait

status=0
for t in "${targets[@]}"; do
  rc=$(cat "$dir/logs/$t.rc")
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/logs/$t.log" | tail -1)
  if [ "$rc" -eq 0 ]; then
    printf '  %-8s %10s runs\n' "$t" "${runs:-?}"
  else
    status=1
    printf '  %-8s FAILED (exit %d) after %s runs\n' "$t" "$rc" "${runs:-?}"
    grep -E '^==[0-9]+==|SUMMARY|runtime error|Test unit written|^ *#[0-9]+ ' "$dir/logs/$t.log" |
      grep -vE 'in fuzzer::|__sanitizer_print_stack_trace|__libc_start|in _start|in main ' | head -30 |
      sed -e 's/^/    /' -e 's/ (BuildId: [0-9a-f]*)//'
    echo "    full report: $dir/logs/$t.log"
  fi
done
rm -rf "$dir/run"
exit $status
