#!/usr/bin/env bash
# Runs the terminal client inside tmux against the demonstration server and
# checks that typed keys reach the server and its answers reach the screen.
#   terminal_client_check.sh <bin folder> <scratch folder>
set -euo pipefail
bin=$1
scratch=$(mktemp -d -p "$2")
export TMUX_TMPDIR=$scratch
name=JXInput_term_check_$$
session=jxterm$$

"$bin/jx_imk_echo_server" "$name" &
server=$!
cleanup() {
  tmux kill-session -t "$session" 2>/dev/null || true
  kill "$server" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

# Waits until the pane shows a line matching $1.
expect_screen() {
  for _ in $(seq 1 50); do
    if tmux capture-pane -p -t "$session" | grep -q -- "$1"; then return 0; fi
    sleep 0.1
  done
  echo "screen never showed: $1" >&2
  tmux capture-pane -p -t "$session" >&2
  return 1
}

sleep 0.3
tmux new-session -d -s "$session" -x 100 -y 12 "$bin/JXTerminalClient $name"
expect_screen '^committed:'
tmux send-keys -t "$session" n i
expect_screen '^composing:  ni$'
expect_screen '^candidates: \[1\.NI\] 2\.\[ni\]'
tmux send-keys -t "$session" 2
expect_screen '^committed:  \[ni\]$'
tmux send-keys -t "$session" h a o C-t
expect_screen '^committed:  \[ni\]hao$'
tmux send-keys -t "$session" x y
expect_screen '^committed:  \[ni\]haoxy$'
tmux send-keys -t "$session" C-c
echo "terminal client check passed"
