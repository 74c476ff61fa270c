#!/usr/bin/env bash
# Runs one test program whole, in one process, on a session bus of its own,
# its tests in a shuffled order, so that a test leaning on what another left
# behind fails:
#
#   tools/run-whole.sh PROGRAM [--gtest_repeat=N]
#
# With --gtest_repeat=N the tests run N times over in the one process (the
# normal build's entries run them twice), so that a test that leaves
# behind what it made, or finds it the second time, fails.
#
# Its output goes to Testing/whole/<program>.log of the program's build
# tree; a failure shows the end of it. The order comes from one seed: $JX_TEST_SEED, else the day's number (UTC),
# so that the runs of one day take one order (a failure seen today comes
# back today) and each day tries another. A failure names the seed and the
# command that replays it. CTest runs it for every test program (the entries
# labelled "whole", cmake/JXTesting.cmake).
set -uo pipefail
if [ $# -lt 1 ] || [ $# -gt 2 ] || { [ $# -eq 2 ] && [[ $2 != --gtest_repeat=[1-9]* ]]; }; then
  echo "usage: tools/run-whole.sh PROGRAM [--gtest_repeat=N]" >&2
  exit 2
fi
program=$1
repeat=${2:-}
seed=${JX_TEST_SEED:-$(($(date -u +%s) / 86400 % 99999 + 1))}
logs=$(cd "$(dirname "$program")/.." && pwd)/Testing/whole
mkdir -p "$logs"
log=$logs/$(basename "$program").log
# The run's session bus listens in a folder of the run's own in /tmp (a
# socket's path must be short), which goes however the run ends: CTest's
# timeout kills every process below the entry, the bus daemon too, and a
# killed daemon leaves its socket. So a watch that is no child of this
# script (setsid forks it off) makes the folder, tells where, and removes
# it once the pipe it reads has no writer left, that is once this script
# has ended: there is no moment in which the folder stands and nothing
# would remove it, whenever the timeout comes. The coprocess only hands
# the watch its pipes and holds them until this script has taken them
# (its end would close them); it ends with the script's pipe, as the
# watch does. The bus is the system's session bus but for where it
# listens (session_bus_config, tools/check_scratch.sh).
coproc bus_watch {
  setsid --fork sh -c 'trap "" INT TERM HUP PIPE
dir=$(mktemp -d /tmp/jxwhole-XXXXXX) && echo "$dir"
exec >/dev/null
cat
[ -z "$dir" ] || rm -rf -- "$dir"' jxwhole-watch
  exec cat >/dev/null
}
exec {watch}>&"${bus_watch[1]}"
IFS= read -r bus <&"${bus_watch[0]}"
[ -n "$bus" ] || { echo "run-whole.sh: cannot make a folder in /tmp for the run's bus" >&2; exit 2; }
. "$(dirname "$0")/check_scratch.sh"
session_bus_config "$bus" || exit 2
dbus-run-session "${session_bus_config[@]}" -- "$program" --gtest_shuffle --gtest_random_seed="$seed" ${repeat:+"$repeat"} \
  >"$log" 2>&1 {watch}>&-
rc=$?
runs=${repeat:+, ${repeat#--gtest_repeat=} runs}
if [ $rc -eq 0 ]; then
  echo "whole: $(basename "$program") passed (seed $seed$runs)"
else
  tail -n 60 "$log"
  echo "whole: $(basename "$program") FAILED with seed $seed$runs (all of its output: $log;" \
    "again: JX_TEST_SEED=$seed tools/run-whole.sh $program${repeat:+ $repeat})"
fi
exit $rc
