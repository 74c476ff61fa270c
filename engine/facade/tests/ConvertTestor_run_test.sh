#!/bin/bash
# Runs the built engine driver the way the evaluation pipes it, each time
# with a private TMPDIR, and checks that no run leaves its temporary user
# folder behind, whichever way the run ends; then checks that what the
# driver keeps in a user folder is private.
# Usage: ConvertTestor_run_test.sh DRIVER
set -u
driver=$1
# A folder of its own, removed however the check ends.
. "$(dirname "$0")/../../../tools/check_scratch.sh"
watched_scratch "${TMPDIR:-/tmp}"
work=$scratch
trap 'rm -rf "$work"' EXIT
export HOME=$work/home XDG_DATA_HOME=$work/home/data XDG_CONFIG_HOME=$work/home/config
export XDG_RUNTIME_DIR=$work/runtime
unset PEER_WORKDIR
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# A fresh, empty TMPDIR for one run.
fresh_tmp() {
  export TMPDIR=$work/tmp.$1
  mkdir -p "$TMPDIR"
}

expect_empty_tmp() {
  local left
  left=$(ls -A "$TMPDIR")
  [ -z "$left" ] || fail "$1: left in TMPDIR: $left"
}

# Whether the engine starts here at all (it needs the system data).
fresh_tmp probe
if "$driver" --prepare </dev/null >/dev/null 2>&1; then started=yes; else started=no; fi

# name | arguments | input lines
cases=(
  "one line||nihao"
  "several lines|--no-keystroke|nihao zhongguo women"
  "prepare only|--prepare|"
  "timing file cannot be written|--timing $work/missing/timing.tsv|nihao"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r name args lines <<<"$entry"
  fresh_tmp "${name// /_}"
  # shellcheck disable=SC2086
  out=$(printf '%s\n' $lines | "$driver" $args 2>/dev/null)
  if [ "$name" = "one line" ] && [ "$started" = yes ] && [ "$(printf '%s\n' "$out" | wc -l)" != 1 ]; then
    fail "$name: expected one result line, got: $out"
  fi
  expect_empty_tmp "$name"
done

# The reader goes away after the first result.
fresh_tmp closed_output
yes nihao | head -n 2000 | "$driver" --no-keystroke 2>/dev/null | head -n 1 >/dev/null
expect_empty_tmp "closed output"

# Ended by a signal while it waits for input. Job control keeps SIGINT
# reaching a background job.
set -m
for sig in TERM INT HUP; do
  fresh_tmp "signal_$sig"
  mkfifo "$work/in.$sig"
  "$driver" <"$work/in.$sig" >/dev/null 2>&1 &
  pid=$!
  exec 3>"$work/in.$sig"  # keeps the input open
  for _ in $(seq 300); do
    [ -n "$(ls -A "$TMPDIR")" ] && break
    sleep 0.1
  done
  [ -n "$(ls -A "$TMPDIR")" ] || fail "signal $sig: the driver made no folder"
  if [ "$started" = yes ]; then
    echo nihao >&3  # one line through, so the engine is up and reading
  fi
  sleep 0.2
  kill -s "$sig" "$pid"
  for _ in $(seq 300); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    fail "signal $sig: the driver went on running"
    kill -s KILL "$pid"
  fi
  wait "$pid" 2>/dev/null
  status=$?
  exec 3>&-
  [ "$status" = $((128 + $(kill -l "$sig"))) ] || fail "signal $sig: exit status $status"
  expect_empty_tmp "signal $sig"
done
set +m

# What the driver keeps in a user folder it made is private, even under a
# permissive umask.
if [ "$started" = yes ]; then
  fresh_tmp kept
  umask 022
  user=$work/kept/user
  "$driver" --user "$user" learn nihao 1 >/dev/null 2>&1 || fail "learn: failed"
  open=$(find "$work/kept" -mindepth 1 \( -type d ! -perm 700 \) -o \( -type f -perm /077 \))
  [ -z "$open" ] || fail "open to others: $open"
  [ -n "$(find "$user" -type f -name 'ruzu_usr*')" ] || fail "learn: no user dictionary written"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
[ "$started" = yes ] || echo "the engine does not start here (no system data): results and learning not checked"
exit 0
