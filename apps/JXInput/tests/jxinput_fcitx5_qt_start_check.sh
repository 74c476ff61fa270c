#!/usr/bin/env bash
# Types into a Qt line edit while the bus starts JXInput, through the real
# fcitx5, Fcitx's Qt module (QT_IM_MODULE=fcitx) and JXInput's addon under
# Xvfb, with each start of JXInput held until the check lets it go, so
# that the keys typed meanwhile are held by the addon for as long as the
# check needs. The line edit shows the held letters as typed; with no
# click they are composed once JXInput is up, and a letter typed then joins
# their composition. A click into the other line edit, or into another
# window of the program, while they are held commits them once, as typed,
# in the line edit where they were typed (Qt's module commits the preedit
# it shows there), and nothing of them comes later. A BackSpace held with
# them acts before their composition. A line edit for sensitive data, and
# one in the password mode that shows the text while it is edited, get
# their keys at once, while JXInput starts as once it is up: the letters
# land there as typed, once and in order, and a click into another line
# edit meanwhile brings nothing of them there.
#   jxinput_fcitx5_qt_start_check.sh <build folder> <scratch folder> <fcitx5> <Fcitx's addon folder> <entry program>
set -euo pipefail
. "$(dirname "$0")/jxinput_fcitx5_desktop.sh"
desktop_folders "$1" "$2" "$3" "$4"
entry_program=$5

start_xvfb
export QT_QPA_PLATFORM=xcb QT_IM_MODULE=fcitx
hold_jxinput_starts
start_bus_and_fcitx5
[ -z "$(owner "$service")" ] || fail "JXInput ran before the check"
start_entry 'JXInput Fcitx 5 Qt entry check' "$entry_program" "$state"
switch_to_jxinput

# No click: the held letters are composed once JXInput is up, and the next
# letter joins their composition (the line edit's first report of its
# surrounding text, its cursor alone, comes in between). (The switch asks
# for JXInput's start where the window's input context has Fcitx's focus
# then; the first key does otherwise.)
xdotool key --delay 30 n i h a
expect_held_start "the switch to JX拼音 and the first letters did not start JXInput"
expect_state "preedit=niha" || fail "the line edit does not show the held letters niha"
let_jxinput_start "JXInput did not start"
expect_state "preedit=ni'ha" || fail "the held letters were not composed"
xdotool key o
expect_state "preedit=ni'hao" || fail "the letter typed after the held ones did not join their composition"
xdotool key space
expect_state "text=你好" || fail "space did not commit 你好"
expect_state "preedit=" || fail "the composition stayed after the commit"

# A click into the other line edit while the letters are held (a focus
# change of the window's input context): they stay in the first line edit.
end_jxinput "JXInput did not end"
xdotool key --delay 30 n i h a o
expect_held_start "the letters typed without JXInput did not start it"
expect_state "preedit=nihao" || fail "the line edit does not show the held letters nihao"
click_at other_at
expect_state "text=你好nihao" || fail "the letters held at a click into the other line edit did not stay in their line edit"
let_jxinput_start "JXInput did not start the second time"
# Typing goes on there: once its keys are answered, whatever JXInput did
# with the held letters has come too.
xdotool key --delay 30 n i h a o space
expect_state "other=你好" || fail "the other line edit did not receive 你好 alone"
state_is "text=你好nihao" || fail "the first line edit changed after the click into the other"

# A click into another window of the program while the letters are held
# (a focus change to that window's input context).
end_jxinput "JXInput did not end the second time"
click_at end_at
xdotool key --delay 30 n i h a o
expect_held_start "the letters typed without JXInput did not start it again"
expect_state "preedit=nihao" || fail "the line edit does not show the held letters nihao again"
click_at second_at
expect_state "text=你好nihaonihao" ||
  fail "the letters held at a click into another window did not stay in their line edit"
let_jxinput_start "JXInput did not start the third time"
# (The other window's input context starts with the group's keyboard.)
switch_to_jxinput
xdotool key --delay 30 n i h a o space
expect_state "second=你好" || fail "the other window's line edit did not receive 你好 alone"
state_is "text=你好nihaonihao" || fail "the first line edit changed after the click into another window"
state_is "other=你好" || fail "the other line edit changed"

# A BackSpace held with the letters goes to the line edit before their
# composition shows.
end_jxinput "JXInput did not end the third time"
click_at end_at
xdotool key --delay 30 BackSpace n i h a o
expect_held_start "the BackSpace typed without JXInput did not start it"
expect_state "preedit=nihao" || fail "the line edit does not show the letters held after BackSpace"
let_jxinput_start "JXInput did not start the fourth time"
expect_state "preedit=ni'hao" || fail "the letters held after BackSpace were not composed"
xdotool key space
expect_state "text=你好nihaoniha你好" || fail "BackSpace and the letters held with it did not give 你好nihaoniha你好"

# A line edit for sensitive data and one in the password mode that shows
# the text while it is edited (in the other window; Qt's module marks both
# sensitive): no key of theirs waits for JXInput's start. The letters
# land there at once, as typed, and those typed once JXInput is up follow
# them (JXInput passes them through); nothing of them ever shows as a
# preedit. Typed again while JXInput starts (the focus stays, so the line
# edit in password mode keeps its text), then a click into the second
# window's first line edit: letters typed there are held for the same
# start (so the first ones were not held) and composed once JXInput is up,
# and nothing of the first ones lands there.
starts=(fifth sixth seventh eighth)
ends=("the fourth time" "the fifth time" "the sixth time" "the seventh time")
n=0
for field in secret echo; do
  end_jxinput "JXInput did not end ${ends[n]}"
  click_at "${field}_at"
  xdotool key --delay 30 n i h a o
  expect_held_start "the letters typed into the $field line edit did not start JXInput"
  expect_state "$field=nihao" || fail "the $field line edit did not get its letters as typed while JXInput starts"
  let_jxinput_start "JXInput did not start the ${starts[n]} time"
  n=$((n + 1))
  xdotool key --delay 30 m i m a
  expect_state "$field=nihaomima" || fail "the $field line edit did not get the letters typed once JXInput is up"

  second_before=$(value second)
  end_jxinput "JXInput did not end ${ends[n]}"
  xdotool key --delay 30 n i h a o
  expect_held_start "the letters typed again into the $field line edit did not start JXInput"
  expect_state "$field=nihaomimanihao" || fail "the $field line edit did not get its letters as typed again"
  click_at second_at
  xdotool key --delay 30 n i h a o
  expect_state "second_preedit=nihao" ||
    fail "the letters typed after a click out of the $field line edit were not held for JXInput's start"
  let_jxinput_start "JXInput did not start the ${starts[n]} time"
  n=$((n + 1))
  expect_state "second_preedit=ni'hao" || fail "the letters held after the click were not composed"
  xdotool key space
  expect_state "second=${second_before}你好" ||
    fail "letters typed into the $field line edit landed in the line edit clicked into"
  state_is "$field=nihaomimanihao" || fail "the $field line edit changed after the click"
  state_is "${field}_shown=" || fail "the $field line edit showed its letters as a preedit"
done
echo "ok: letters typed into a Qt line edit while JXInput starts stay there, once, whatever the click"
