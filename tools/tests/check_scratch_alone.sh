#!/usr/bin/env bash
# A check that sources tools/check_scratch.sh alone has all it calls: it
# starts a program out of its process tree (start_detached), and once the
# check has ended its watch ends that program, the very process it found,
# and removes the check's scratch folder.
#
#   tools/tests/check_scratch_alone.sh
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
. "$here/tools/check_scratch.sh"
watched_scratch "${TMPDIR:-/tmp}"
trap 'rm -rf "$scratch"' EXIT

fail() {
  echo "FAIL: $1" >&2
  exit 1
}

# The check, with a watch of its own in this one's folder: it writes down
# the program it started, as pid:start time, and its scratch folder.
cat > "$scratch/check.sh" << 'CHECK'
set -euo pipefail
. "$1/tools/check_scratch.sh"
unset JX_CHECK_MARK
watched_scratch "$2"
start_detached sleep 600
echo "$detached:$(jx_since "$detached") $scratch" > "$2/started"
CHECK
bash "$scratch/check.sh" "$here" "$scratch" > "$scratch/out" 2>&1 || fail "the check failed: $(cat "$scratch/out")"
[ ! -s "$scratch/out" ] || fail "the check said: $(cat "$scratch/out")"
read -r found folder < "$scratch/started"
pid=${found%%:*}
start=${found#*:}
is_pid "$pid" && [ -n "$start" ] || fail "start_detached gave no process: $found"
gone() { [ "$(jx_since "$pid")" != "$start" ] && [ ! -e "$folder" ]; }
wait_until gone || fail "the check's watch left its program ($found) or its folder ($folder)"
echo "check_scratch.sh alone: passed"
