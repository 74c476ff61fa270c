#!/usr/bin/env bash
# Types into a GTK 3 window through the real fcitx5 and JXInput's addon
# under Xvfb, as a new user would: a session bus of the check's own whose
# service folder is the build tree's, so that JXInput is not running until
# the addon first needs it and the bus starts it (D-Bus activation); Fcitx
# 5 from the build's profile with JX拼音 as the input method switched to;
# GTK's Fcitx module (GTK_IM_MODULE=fcitx) in jxinput_fcitx5_gtk_entry.py.
# Right after the switch, in the entry holding abc, BackSpace, nihao then
# women gives ab你好我们 with the window at two heights of the screen
# (y=100 and y=400), and the candidate window's top lies within a line
# below the caret each time; the BackSpace held while the bus starts
# JXInput goes to GTK after the held letters reached JXInput, and GTK's
# reset in answer to it keeps their composition; a click into
# the other entry in the middle of a composition commits it as shown, and
# typing goes on there, also after JXInput ended while fcitx5 ran; letters
# typed while it starts again stay in their entry, as typed, when a click
# moves on. Each start of JXInput is held until the check lets it go, so
# that the keys typed meanwhile are held by the addon, whatever the
# machine's pace.
#   jxinput_fcitx5_gtk_check.sh <build folder> <scratch folder> <fcitx5> <Fcitx's addon folder>
set -euo pipefail
. "$(dirname "$0")/jxinput_fcitx5_desktop.sh"
desktop_folders "$1" "$2" "$3" "$4"

start_xvfb
unset QT_QPA_PLATFORM
export GTK_IM_MODULE=fcitx GDK_BACKEND=x11 NO_AT_BRIDGE=1
hold_jxinput_starts
start_bus_and_fcitx5
[ -z "$(owner "$service")" ] || fail "JXInput ran before the check"
start_entry 'JXInput Fcitx 5 entry check' /usr/bin/python3 "$(dirname "$0")/jxinput_fcitx5_gtk_entry.py" "$state" abc
switch_to_jxinput

# Whether the candidate window $candidate lies within a line (the caret's
# height) below the caret; sets top and caret.
placed() {
  local cy ch
  top=$(xdotool getwindowgeometry --shell "$candidate" 2> /dev/null | sed -n 's/^Y=//p') || true
  caret=$(value caret)
  cy=$(echo "$caret" | cut -d, -f2)
  ch=$(echo "$caret" | cut -d, -f4)
  [ -n "$top" ] && [ -n "$cy" ] && [ -n "$ch" ] && [ "$top" -ge $((cy + ch)) ] && [ "$top" -le $((cy + 2 * ch)) ]
}
# Whether JXInput shows a candidate window; sets candidate.
candidate_shown() {
  # (The GTK window's title names JXInput too.)
  candidate=$(xdotool search --onlyvisible --class JXInput 2> /dev/null | grep -vx "$window" | head -n 1) &&
    [ -n "$candidate" ]
}
# The candidate window JXInput shows: its top must lie within a line
# below the caret.
candidate_below_caret() {
  local candidate top caret
  wait_until candidate_shown || fail "no candidate window at y=$1"
  # It may show before it is moved below the caret.
  wait_until placed || true
  echo "window at y=$1: caret $caret, candidate window's top $top"
  placed || fail "the candidate window's top ($top) is not within a line below the caret ($caret) at y=$1"
}
# Moves the window's top to y=$1.
move_to() {
  timeout "$wait_s" xdotool windowmove --sync "$window" 20 "$1"
  expect_state "top=$1" || fail "the window did not move to y=$1"
  timeout "$wait_s" xdotool windowfocus --sync "$window"
}

# At once after the switch: the keys wait while the bus starts JXInput,
# the entry showing the letters as typed.
xdotool key --delay 30 BackSpace n i h a o
expect_held_start "the switch and the first keys did not start JXInput"
expect_state "preedit=nihao" || fail "the entry does not show the held letters nihao"
let_jxinput_start "JXInput did not start"
expect_state "preedit=ni'hao" || fail "the entry does not show the composition ni'hao"
candidate_below_caret 100
xdotool key space
expect_state "text=ab你好" || fail "the entry did not become ab你好"
expect_state "preedit=" || fail "the composition stayed after the commit"

move_to 400
xdotool key --delay 30 w o m e n
expect_state "preedit=wo'men" || fail "the entry does not show the composition wo'men"
candidate_below_caret 400
xdotool key space
expect_state "text=ab你好我们" || fail "the entry did not receive 你好我们"

# A click into the other entry in the middle of a composition (a focus
# change) commits it as shown.
xdotool key --delay 30 r e n
expect_state "preedit=ren" || fail "the entry does not show the composition ren"
click_at other_at
expect_state "text=ab你好我们ren" || fail "a click into the other entry did not commit the composition as shown"
expect_state "preedit=" || fail "the composition stayed after the click"
# (Each input context starts with the group's keyboard.)
switch_to_jxinput
xdotool key --delay 30 n i h a o space
expect_state "other=你好" || fail "the other entry did not receive 你好"

# JXInput ends while fcitx5 runs: the bus starts it again for the next
# keys, which wait for it as at first, and the held BackSpace again keeps
# the composition of the letters behind it; what JXInput sends goes to this
# entry alone (the first entry's session went with the JXInput that ended).
end_jxinput "JXInput did not end"
xdotool key --delay 30 BackSpace n i h a o
expect_held_start "the keys typed without JXInput did not start it"
let_jxinput_start "JXInput did not start again"
expect_state "other=你" || fail "the held BackSpace did not reach the other entry"
xdotool key space
expect_state "other=你你好" || fail "after JXInput's restart the other entry did not become 你你好"
state_is "text=ab你好我们ren" || fail "after JXInput's restart the first entry changed"

# JXInput ends again; the letters typed meanwhile into the other entry,
# followed at once by a click into the first, belong to the other entry,
# as typed.
end_jxinput "JXInput did not end the second time"
entry=$(value entry_at)
timeout "$wait_s" xdotool key n i h a o mousemove --sync "${entry%,*}" "${entry#*,}" click 1
expect_state "other=你你好nihao" ||
  fail "the letters typed while JXInput started did not stay in the entry they were typed into"
expect_held_start "the letters typed without JXInput did not start it again"
let_jxinput_start "JXInput did not start the third time"
# Typing goes on in the first entry.
switch_to_jxinput
xdotool key --delay 30 n i h a o space
expect_state "text=ab你好我们ren你好" || fail "the first entry did not receive 你好 alone"
echo "ok: typed 你好我们 through Fcitx 5 into a GTK entry, JXInput started by the bus, the candidate window under the caret"
