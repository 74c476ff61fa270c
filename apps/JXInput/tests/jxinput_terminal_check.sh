#!/usr/bin/env bash
# Runs JXInput and the terminal client inside tmux and types through it:
# n i h a o shows the separated pinyin and 你好 first, space commits it,
# Ctrl-T (a lone Shift tap) switches to English and back.
#   jxinput_terminal_check.sh <bin folder> <scratch folder>
set -euo pipefail
. "$(dirname "$0")/../../../platform/imk/tests/tmux_screen.sh"
bin=$1
scratch=$(mktemp -d -p "$2")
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
tmux send-keys -t "$session" C-c
echo "JXInput terminal check passed"
