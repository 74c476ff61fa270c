#!/usr/bin/env bash
# Runs JXInput and the terminal client inside tmux and uses the keys of the
# composition: the paging keys (- and =, Page Up and Page Down, comma and
# period), Backspace, a lone Escape, a digit choice, space and Return. Then
# JXInput ends while the client runs: the client says so, types the keys in
# order as they are, and composes again once JXInput is back.
#   jxinput_keys_check.sh <bin folder> <scratch folder>
# Skipped (77) when the input method was not built.
set -euo pipefail
. "$(dirname "$0")/../../tests/tmux_screen.sh"
bin=$1
[ -x "$bin/JXInput" ] || { echo "JXInput not built"; exit 77; }
watched_scratch "$2"
private_folders "$scratch"
name=JXInput_keys_check_$$
session=jxkeys$$

server=
start_server() {
  "$bin/JXInput" "$name" > "$scratch/server$1.out" 2>&1 &
  server=$!
  wait_ready "$server" "$scratch/server$1.out"
}
stop_server() {
  kill -TERM "$server" 2>/dev/null || true
  wait "$server" 2>/dev/null || true
}
cleanup() {
  tmux kill-session -t "$session" 2>/dev/null || true
  stop_server
  rm -rf "$scratch"
}
trap cleanup EXIT

# The pane's line that starts with $1.
line() { tmux capture-pane -p -t "$session" | grep -m1 -- "^$1" || true; }
# Waits until the pane's candidate line is exactly $1.
expect_page() {
  wait_until page_is "$1" && return 0
  echo "candidate line never became: $1" >&2
  tmux capture-pane -p -t "$session" >&2
  return 1
}
page_is() { [ "$(line candidates:)" = "$1" ]; }
# Waits until the candidate line shows a page other than $1 and prints it.
next_page() {
  wait_until page_turned_from "$1" || { echo "the candidate page never turned" >&2; return 1; }
  echo "$now"
}
page_turned_from() {
  now=$(line candidates:)
  [ -n "$now" ] && [ "$now" != "$1" ] && [ "$now" != "candidates: " ]
}

start_server 1
tmux new-session -d -s "$session" -x 100 -y 12 "$bin/JXTerminalClient $name"
expect_screen '^committed:'

tmux send-keys -t "$session" n i h a o
expect_screen "^composing:  ni'hao$"
expect_screen '^candidates: \[1\.你好\]'
first=$(line candidates:)
# Each pair of paging keys turns to the next page and back.
tmux send-keys -t "$session" =
second=$(next_page "$first")
tmux send-keys -t "$session" -
expect_page "$first"
tmux send-keys -t "$session" PageDown
expect_page "$second"
tmux send-keys -t "$session" PageUp
expect_page "$first"
tmux send-keys -t "$session" .
expect_page "$second"
tmux send-keys -t "$session" ,
expect_page "$first"
expect_screen "^composing:  ni'hao$"
expect_screen '^committed: *$'

# Backspace edits; Escape with nothing after it clears.
tmux send-keys -t "$session" BSpace
expect_screen "^composing:  ni'ha$"
tmux send-keys -t "$session" Escape
expect_screen '^composing: *$'
expect_screen '^candidates: *$'
expect_screen '^committed: *$'

# A digit chooses the candidate of that number.
tmux send-keys -t "$session" w o
expect_screen '^composing:  wo$'
expect_screen '^candidates: .* 2\.'
choice=$(line candidates: | sed -n 's/^candidates: .* 2\.\([^ ]*\) .*/\1/p')
[ -n "$choice" ] || { echo "no second candidate" >&2; exit 1; }
tmux send-keys -t "$session" 2
expect_screen "^committed:  $choice$"
expect_screen '^composing: *$'
# Space commits the first candidate, Return the letters.
tmux send-keys -t "$session" n i h a o Space
expect_screen "^committed:  ${choice}你好$"
tmux send-keys -t "$session" h a o Enter
expect_screen "^committed:  ${choice}你好hao$"

# JXInput ends: one notice, and the keys are typed in order as they are.
stop_server
tmux send-keys -t "$session" a b c d e f
expect_screen 'input method not running$'
expect_screen "^committed:  ${choice}你好haoabcdef$"
# It comes back: typing composes again.
start_server 2
expect_screen '^JXInput terminal client  (Ctrl-T: Shift tap, Ctrl-C: quit)$'
tmux send-keys -t "$session" n i h a o
expect_screen "^composing:  ni'hao$"
tmux send-keys -t "$session" Space
expect_screen "^committed:  ${choice}你好haoabcdef你好$"
tmux send-keys -t "$session" C-c
echo "JXInput keys check passed"
