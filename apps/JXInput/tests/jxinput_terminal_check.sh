#!/usr/bin/env bash
# Runs JXInput and the terminal client inside tmux and types through it:
# n i h a o shows the separated pinyin and 你好 first, space commits it,
# Ctrl-T (a lone Shift tap) switches to English and back; an emoji that
# another program commits (a distributed notice, sent by the platform's test
# peer) lands in the line; with JXInput stopped past the client's wait, the
# keys sent meanwhile are typed once and never composed too.
#   jxinput_terminal_check.sh <bin folder> <scratch folder> [test peer]
set -euo pipefail
. "$(dirname "$0")/../../../platform/imk/tests/tmux_screen.sh"
watched_scratch "$2"
# The emoji notice reaches every input method on the session bus: the check
# runs on a bus of its own.
if [ -n "${3:-}" ]; then on_own_session_bus "$@"; fi
bin=$1
private_folders "$scratch"
name=JXInput_term_check_$$
session=jxinput$$

# The server says "ready" once its name is on the bus; under a loaded
# machine or a sanitizer build that can take seconds.
start_jxinput_and_client "$name" 100
expect_screen '^committed:'
tmux send-keys -t "$session" n i h a o
expect_screen "^composing:  ni'hao$"
expect_screen '^candidates: \[1\.你好\]'
tmux send-keys -t "$session" Space
expect_screen '^committed:  你好$'
expect_screen '^composing: *$'
tmux send-keys -t "$session" C-t a b C-t
expect_screen '^committed:  你好ab$'
if [ -n "${3:-}" ]; then
  "$3" post kZVNotifyCommitEmojiDistribute "😀" from test
  expect_screen '^committed:  你好ab😀$'
fi
tmux send-keys -t "$session" C-c
# A client that waits 3 s for each key: JXInput stopped longer than that,
# the keys typed meanwhile are typed as they are once the client gives up,
# the resumed JXInput leaves them alone, and the next keys compose.
tmux kill-session -t "$session" 2>/dev/null || true
start_client "$name" 100 3000
expect_screen '^committed:'
# Its session is open once a key composes.
compose_and_clear a
kill -STOP "$server"
tmux send-keys -t "$session" n i
expect_screen '^committed:  ni$'
kill -CONT "$server"
tmux send-keys -t "$session" n i h a o
expect_screen "^composing:  ni'hao$"
tmux send-keys -t "$session" Space
expect_screen '^committed:  ni你好$'
tmux send-keys -t "$session" C-c
echo "JXInput terminal check passed"
