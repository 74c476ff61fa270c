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
# fails. A unit is too slow when it takes more than 25 s of processor time,
# however long a loaded machine makes it take on the clock (see run_one).
# Replay one input: build-fuzz/fuzz/<target>_fuzzer <file>.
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

# libFuzzer stops a target when one unit runs past its -timeout, which it
# measures on the clock. A loaded machine stretches the clock: a fuzzer at the
# lowest priority beside busy processors can wait half a minute for the
# processor inside a unit that needs a second of it. So a timeout is judged
# by processor time: the unit is replayed alone in a process limited to
# cpu_limit seconds of processor time (its start included), and it is a fault
# only when it uses them up (a hang, or far too slow) or fails otherwise on
# that replay. A unit that does neither is not kept in crashes/, and the
# target goes on, for the rest of its seconds and in any case until it has
# replayed every seed and kept input once, with the clock's bound raised to
# what cpu_limit seconds of processor time took on the clock during the
# replay (and at least doubled), so that only a heavier load stops it again.
cpu_limit=25
timeout_rc=70

# Runs target $1's fuzzer with the arguments that follow.
fuzzer() {
  local t=$1
  shift
  ASAN_OPTIONS=$(asan_options "$t") TMPDIR=$PWD/$dir/run/$t "$dir/fuzz/${t}_fuzzer" "$@"
}

# Replays unit $2 of target $1 alone on at most cpu_limit seconds of
# processor time (then SIGXCPU ends it, SIGKILL 5 s later) and prints
# "STATUS CLOCK CPU": its exit status and the seconds it took on the clock
# and of processor time.
replay_alone() {
  local t=$1 unit=$2 rc=0 TIMEFORMAT='%3R %3U %3S' clock=0 user=0 sys=0
  {
    time (
      ulimit -c 0
      ulimit -St "$cpu_limit"
      ulimit -Ht $((cpu_limit + 5))
      fuzzer "$t" -timeout=0 -rss_limit_mb="$(rss_limit "$t")" -artifact_prefix="$dir/crashes/$t-" "$unit" \
        >"$dir/logs/$t.replay.log" 2>&1
    )
  } 2>"$dir/logs/$t.replay.times" || rc=$?
  read -r clock user sys < <(tail -1 "$dir/logs/$t.replay.times") || true
  awk -v r="$rc" -v c="$clock" -v u="$user" -v s="$sys" 'BEGIN { printf "%d %.1f %.1f\n", r, c, u + s }'
}

run_one() {
  local t=$1 rc round=1 bound=$cpu_limit runs=0 replayed=0 left unit clock replay status replay_clock cpu
  local end=$(($(date +%s) + seconds)) log="$dir/logs/$t.log" notes="$dir/logs/$t.notes"
  mkdir -p "$dir/corpus/$t" "$dir/run/$t" "$dir/seeds/$t"
  : >"$notes"
  while :; do
    left=$((end - $(date +%s)))
    [ "$left" -ge 1 ] || left=1
    rc=0
    fuzzer "$t" -max_total_time="$left" -print_final_stats=1 -timeout="$bound" -timeout_exitcode=$timeout_rc \
      -rss_limit_mb="$(rss_limit "$t")" -artifact_prefix="$dir/crashes/$t-" \
      "$dir/corpus/$t" "$dir/seeds/$t" $(test -d "fuzz/regressions/$t" && echo "fuzz/regressions/$t") \
      >"$log" 2>&1 || rc=$?
    runs=$((runs + $(sed -n 's/^stat::number_of_executed_units: *\([0-9]*\).*/\1/p' "$log" | tail -1 | grep . || echo 0)))
    if grep -qw INITED "$log"; then replayed=1; fi
    unit=$(sed -n 's/.*Test unit written to \(.*timeout-[0-9a-f]*\)$/\1/p' "$log" | tail -1)
    if [ "$rc" -ne $timeout_rc ] || [ -z "$unit" ] || ! grep -q 'ERROR: libFuzzer: timeout' "$log"; then break; fi
    clock=$(sed -n 's/.*ERROR: libFuzzer: timeout after \([0-9]*\) seconds.*/\1/p' "$log" | tail -1)
    replay=$(replay_alone "$t" "$unit")
    read -r status replay_clock cpu <<<"$replay"
    # (SIGXCPU: 128 + 24.)
    if [ "$status" -eq 152 ] || awk -v c="$cpu" -v l="$cpu_limit" 'BEGIN { exit !(c >= l) }'; then
      echo "a unit that timed out ran past $cpu_limit s of processor time replayed alone: a hang ($unit)" >>"$notes"
      break
    elif [ "$status" -ne 0 ]; then
      echo "a unit that timed out failed replayed alone (exit $status, report: $dir/logs/$t.replay.log): $unit" >>"$notes"
      break
    fi
    echo "a unit took ${clock:-?} s of the clock but $cpu s of processor time replayed alone:" \
      "the machine was loaded, not a fault" >>"$notes"
    rm -f "$unit"
    mv "$log" "$log.$round"
    round=$((round + 1))
    bound=$(awk -v b="$bound" -v r="$replay_clock" -v c="$cpu" -v l="$cpu_limit" \
      'BEGIN { if (c < 0.1) c = 0.1; n = int(l * r / c) + 1; print (n > 2 * b ? n : 2 * b) }')
    if [ "$(date +%s)" -ge "$end" ] && [ "$replayed" -eq 1 ]; then
      rc=0
      break
    fi
  done
  echo "$rc" >"$dir/logs/$t.rc"
  echo "$runs" >"$dir/logs/$t.runs"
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
  runs=$(cat "$dir/logs/$t.runs")
  if [ "$rc" -eq 0 ]; then
    printf '  %-8s %10s runs\n' "$t" "$runs"
    sed 's/^/    /' "$dir/logs/$t.notes"
  else
    status=1
    printf '  %-8s FAILED (exit %d) after %s runs\n' "$t" "$rc" "$runs"
    sed 's/^/    /' "$dir/logs/$t.notes"
    grep -E '^==[0-9]+==|SUMMARY|runtime error|Test unit written|^ *#[0-9]+ ' "$dir/logs/$t.log" |
      grep -vE 'in fuzzer::|__sanitizer_print_stack_trace|__libc_start|in _start|in main ' | head -30 |
      sed -e 's/^/    /' -e 's/ (BuildId: [0-9a-f]*)//'
    echo "    full report: $dir/logs/$t.log"
  fi
done
rm -rf "$dir/run"
exit $status
