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

"$bin/jx_imk_echo_server" "$name" > "$scratch/server.out" &
server=$!
cleanup() {
  tmux kill-session -t "$session" 2>/dev/null || true
  kill "$server" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

# Waits until the pane shows a line matching $1.
expect_screen() {
  for _ in $(seq 1 300); do
    if tmux capture-pane -p -t "$session" | grep -q -- "$1"; then return 0; fi
    sleep 0.1
  done
  echo "screen never showed: $1" >&2
  tmux capture-pane -p -t "$session" >&2
  return 1
}

# The server says "ready" once its name is on the bus; under a loaded
# machine or a sanitizer build that can take seconds.
for _ in $(seq 1 300); do
  grep -q '^ready$' "$scratch/server.out" 2>/dev/null && break
  kill -0 "$server" 2>/dev/null || { echo "server ended early" >&2; exit 1; }
  sleep 0.1
done
grep -q '^ready$' "$scratch/server.out" || { echo "server never became ready" >&2; exit 1; }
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
