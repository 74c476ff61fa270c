#!/usr/bin/env bash
# The input method's windows on a real X server: starts its own Xvfb and
#  1. runs jxinput_window_xvfb (QT_QPA_PLATFORM=xcb): the candidate window
#     above a covering window that keeps the focus;
#  2. runs the main job as a person would with a display: JXInput (which
#     picks xcb itself) and the terminal client inside an xterm; typing
#     n i h a o into the xterm shows the candidate window at the terminal
#     client's caret cell, filled with the page's colour. The screen is
#     kept as <scratch folder>/jxinput-window-xterm.png.
#   jxinput_xvfb_check.sh <build folder> <scratch folder>
set -euo pipefail
. "$(dirname "$0")/../../../platform/imk/tests/tmux_screen.sh"
build=$1
watched_scratch "$2"
private_folders "$scratch"
pids=()
xvfb=
cleanup() {
  for p in "${pids[@]}" $xvfb; do kill -TERM "$p" 2>/dev/null || true; done
  for p in "${pids[@]}" $xvfb; do wait "$p" 2>/dev/null || true; done
  rm -rf "$scratch"
}
trap cleanup EXIT

start_display "$scratch"

# 1.
QT_QPA_PLATFORM=xcb "$build/tests/jxinput_window_xvfb"

# 2. The program chooses its platform from DISPLAY.
unset QT_QPA_PLATFORM
name=JXInput_xvfb_check_$$
"$build/bin/JXInput" "$name" > "$scratch/server.out" 2>&1 &
pids+=($!)
wait_ready "${pids[-1]}" "$scratch/server.out"
xterm -geometry 80x24+40+60 -e "$build/bin/JXTerminalClient" "$name" &
pids+=($!)
xterm_window=
xterm_shown() { xterm_window=$(xdotool search --onlyvisible --class xterm 2>/dev/null | head -n 1) && [ -n "$xterm_window" ]; }
wait_until xterm_shown || true
[ -n "$xterm_window" ] || { echo "xterm did not show" >&2; exit 1; }
sleep 0.5  # the client opens its session
# Keys through XTEST into the focused xterm (xterm ignores sent events).
timeout "$wait_s" xdotool windowfocus --sync "$xterm_window" || { echo "xterm did not take the focus" >&2; exit 1; }
xdotool type --delay 50 nihao
# JXInput's own window, mapped at the caret.
candidate=
candidate_shown() { candidate=$(xdotool search --onlyvisible --class JXInput 2>/dev/null | head -n 1) && [ -n "$candidate" ]; }
wait_until candidate_shown || true
[ -n "$candidate" ] || { echo "no candidate window appeared" >&2; cat "$scratch/server.out" >&2; exit 1; }
# It may show before it is moved to the caret and painted.
wait_until "$build/tests/jx_root_check" "$xterm_window" "$candidate" > /dev/null 2>&1 || true
"$build/tests/jx_root_check" "$xterm_window" "$candidate"
# The whole screen, for a person to look at.
/usr/bin/python3 - "$2/jxinput-window-xterm.png" <<'PY' || echo "no screenshot taken" >&2
import sys
import gi
gi.require_version("Gdk", "3.0")
from gi.repository import Gdk
root = Gdk.get_default_root_window()
Gdk.pixbuf_get_from_window(root, 0, 0, root.get_width(), root.get_height()).savev(sys.argv[1], "png", [], [])
PY
echo "JXInput Xvfb check passed"
