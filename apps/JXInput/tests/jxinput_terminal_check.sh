#!/usr/bin/env bash
# Runs JXInput and the terminal client inside tmux and types through it:
# n i h a o shows the separated pinyin and 你好 first, space commits it,
# Ctrl-T (a lone Shift tap) switches to English and back.
#   jxinput_terminal_check.sh <bin folder> <scratch folder>
set -euo pipefail
bin=$1
scratch=$(mktemp -d -p "$2")
export TMUX_TMPDIR=$scratch
# JXInput keeps its user data and cross-process objects in folders of its own.
export HOME=$scratch/home XDG_DATA_HOME=$scratch/data XDG_CONFIG_HOME=$scratch/config \
  XDG_RUNTIME_DIR=$scratch/run TMPDIR=$scratch/tmp
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$TMPDIR"
mkdir -m 700 -p "$XDG_RUNTIME_DIR"
name=JXInput_term_check_$$
session=jxinput$$

"$bin/JXInput" "$name" > "$scratch/server.out" 2>&1 &
server=$!
cleanup() {
  tmux kill-session -t "$session" 2>/dev/null || true
  kill -TERM "$server" 2>/dev/null || true
  wait "$server" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

expect_screen() {
  for _ in $(seq 1 300); do
    if tmux capture-pane -p -t "$session" | grep -q -- "$1"; then return 0; fi
    sleep 0.1
  done
  echo "screen never showed: $1" >&2
  tmux capture-pane -p -t "$session" >&2
  return 1
}

for _ in $(seq 1 300); do
  grep -q '^ready$' "$scratch/server.out" 2>/dev/null && break
  kill -0 "$server" 2>/dev/null || { echo "JXInput ended early" >&2; cat "$scratch/server.out" >&2; exit 1; }
  sleep 0.1
done
grep -q '^ready$' "$scratch/server.out" || { echo "JXInput never became ready" >&2; exit 1; }
tmux new-session -d -s "$session" -x 100 -y 12 "$bin/JXTerminalClient $name"
expect_screen '^committed:'
tmux send-keys -t "$session" n i h a o
expect_screen "^composing:  ni'hao$"
expect_screen '^candidates: \[1\.你好\]'
tmux send-keys -t "$session" Space
expect_screen '^committed:  你好$'
expect_screen '^composing: *$'
tmux send-keys -t "$session" C-t a b C-t
expect_screen '^committed:  你好ab$'
tmux send-keys -t "$session" C-c
echo "JXInput terminal check passed"
