#!/usr/bin/env bash
# Types into a Qt line edit through the real fcitx5, Fcitx's Qt module
# (QT_IM_MODULE=fcitx) and JXInput's addon under Xvfb, as the GTK check
# does: a session bus of the check's own that starts JXInput from the
# build's service file, Fcitx 5 with JX拼音 switched to. A click past the
# text in the middle of a composition (Qt sends Fcitx a click on the
# composition) commits it as shown, once; so does a click into the other
# line edit (a focus change, which Qt's module commits itself), and typing
# goes on there with nothing more committed.
#   jxinput_fcitx5_qt_check.sh <build folder> <scratch folder> <fcitx5> <Fcitx's addon folder> <entry program>
set -euo pipefail
. "$(dirname "$0")/jxinput_fcitx5_desktop.sh"
desktop_folders "$1" "$2" "$3" "$4"
entry_program=$5

start_xvfb
export QT_QPA_PLATFORM=xcb QT_IM_MODULE=fcitx
start_bus_and_fcitx5
start_entry 'JXInput Fcitx 5 Qt entry check' "$entry_program" "$state"
switch_to_jxinput

# A click past the text: Qt tells Fcitx of a click on the composition.
xdotool key --delay 30 n i h a o
expect_state "preedit=ni'hao" || fail "the line edit does not show the composition ni'hao"
click_at end_at
expect_state "preedit=" || fail "the composition stayed after a click past the text"
# Once the next composition shows, a second commit of the click would
# have come.
xdotool key --delay 30 r e n
expect_state "preedit=ren" || fail "the line edit does not show the composition ren"
state_is "text=ni'hao" || fail "a click past the text did not commit the composition as shown once"
# A click into the other line edit: Qt's module commits the composition
# into the line edit it leaves.
click_at other_at
expect_state "text=ni'haoren" || fail "a click into the other line edit did not commit the composition as shown"
expect_state "preedit=" || fail "the composition stayed after the click"
# Typing goes on there, and nothing more reaches either line edit.
xdotool key --delay 30 n i h a o space
expect_state "other=你好" || fail "the other line edit did not receive 你好 alone"
state_is "text=ni'haoren" || fail "the first line edit changed after the click"
echo "ok: clicks in a Qt line edit through Fcitx 5 commit the composition once"
