#!/usr/bin/env bash
# Runs JXInput with the English helper on and the terminal client inside
# tmux: in English mode h e l go into the line and the helper's words show;
# Down selects the typed letters (the synthetic Shift+Left presses come back
# through the input method into the client's line) and Space puts the first
# word in their place, followed by a space.
#   jxinput_terminal_enhelper_check.sh <bin folder> <scratch folder>
set -euo pipefail
. "$(dirname "$0")/../../../platform/imk/tests/tmux_screen.sh"
bin=$1
watched_scratch "$2"
private_folders "$scratch"
# The user's settings with the helper on (keyEngHelper 3).
mkdir -p "$XDG_DATA_HOME/JXInput"
printf '[Setting]\r\nkeyMacEngHelper=3\r\n' > "$XDG_DATA_HOME/JXInput/env.ini"
name=JXInput_term_en_$$
session=jxinputen$$

start_jxinput_and_client "$name" 160
expect_screen '^committed:'
tmux send-keys -t "$session" C-t h e l
expect_screen '^committed:  hel$'
# The strip shows a second after the third letter.
expect_screen '^english:    1\.'
word=$(tmux capture-pane -p -t "$session" | sed -n 's/^english:    1\.\([A-Za-z]*\).*/\1/p')
[ -n "$word" ] || { echo "no first word" >&2; exit 1; }
tmux send-keys -t "$session" Down
expect_screen '^english:    \[1\.'
# (The pane's capture drops trailing blanks: a letter after the space shows it.)
tmux send-keys -t "$session" Space x
expect_screen "^committed:  $word x\$"
tmux send-keys -t "$session" C-c
echo "JXInput English helper terminal check passed"
