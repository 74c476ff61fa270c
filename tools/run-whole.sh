#!/usr/bin/env bash
# Runs one test program whole, in one process, on a session bus of its own,
# its tests in a shuffled order, so that a test leaning on what another left
# behind fails:
#
#   tools/run-whole.sh PROGRAM
#
# Its output goes to Testing/whole/<program>.log of the program's build
# tree; a failure shows the end of it. The order comes from one seed: $JX_TEST_SEED, else the day's number (UTC),
# so that the runs of one day take one order (a failure seen today comes
# back today) and each day tries another. A failure names the seed and the
# command that replays it. CTest runs it for every test program (the entries
# labelled "whole", cmake/JXTesting.cmake).
set -uo pipefail
if [ $# -ne 1 ]; then
  echo "usage: tools/run-whole.sh PROGRAM" >&2
  exit 2
fi
program=$1
seed=${JX_TEST_SEED:-$(($(date -u +%s) / 86400 % 99999 + 1))}
logs=$(cd "$(dirname "$program")/.." && pwd)/Testing/whole
mkdir -p "$logs"
log=$logs/$(basename "$program").log
dbus-run-session -- "$program" --gtest_shuffle --gtest_random_seed="$seed" >"$log" 2>&1
rc=$?
if [ $rc -eq 0 ]; then
  echo "whole: $(basename "$program") passed (seed $seed)"
else
  tail -n 60 "$log"
  echo "whole: $(basename "$program") FAILED with seed $seed (all of its output: $log;" \
    "again: JX_TEST_SEED=$seed tools/run-whole.sh $program)"
fi
exit $rc
