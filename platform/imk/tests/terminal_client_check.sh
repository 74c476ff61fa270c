#!/usr/bin/env bash
# Runs the terminal client inside tmux against the demonstration server and
# checks that typed keys reach the server and its answers reach the screen.
#   terminal_client_check.sh <bin folder> <scratch folder>
set -euo pipefail
. "$(dirname "$0")/tmux_screen.sh"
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

# The server says "ready" once its name is on the bus; under a loaded
# machine or a sanitizer build that can take seconds.
wait_ready "$server" "$scratch/server.out"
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
