#!/usr/bin/python3
"""A GTK 3 window with two entries, for typing into through Fcitx 5
(GTK_IM_MODULE=fcitx) under Xvfb.

    jxinput_fcitx5_gtk_entry.py <state file> [<first entry's text>]

After every change the state file holds: the first entry's text and
preedit, the second entry's text, the window's top and the caret of the
first entry as GTK gives it to the input method (root coordinates:
x,y,width,height: the text area's height at the end of the preedit), and
the right ends of the second and the first entry.
"""
import os
import signal
import sys

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
from gi.repository import GLib, Gdk, Gtk  # noqa: E402

state_file = sys.argv[1]
preedit = ""


def caret():
    """GTK's entry gives its input method the cursor's x in the text area
    (here the end of the preedit) and the text area's whole height."""
    window = entry.get_window()
    if window is None:
        return "0,0,0,0"
    _, ox, oy = window.get_origin()
    alloc = entry.get_allocation()
    area = entry.get_text_area()
    layout_x, _ = entry.get_layout_offsets()
    index = entry.text_index_to_layout_index(entry.get_position()) + len(preedit.encode("utf-8"))
    x = ox + alloc.x + layout_x + entry.get_layout().get_cursor_pos(index)[0].x // 1024
    return f"{x},{oy + alloc.y + area.y},0,{area.height}"


def right_end(e):
    """The root coordinates of an entry's right end (for the second entry,
    clear of the candidate window under the first entry's caret)."""
    window = e.get_window()
    if window is None:
        return "0,0"
    _, ox, oy = window.get_origin()
    alloc = e.get_allocation()
    return f"{ox + alloc.x + alloc.width - 15},{oy + alloc.y + alloc.height // 2}"


def write_state(*_):
    _, top = window.get_position()
    rect = caret()
    with open(state_file + ".new", "w", encoding="utf-8") as f:
        f.write(
            f"text={entry.get_text()}\npreedit={preedit}\nother={other.get_text()}\n"
            f"top={top}\ncaret={rect}\nother_at={right_end(other)}\nentry_at={right_end(entry)}\n"
        )
    # Whole lines only, for the reader polling it.
    os.replace(state_file + ".new", state_file)
    return False


def on_preedit(_entry, text):
    global preedit
    preedit = text
    write_state()


css = Gtk.CssProvider()
css.load_from_data(b"entry { font-size: 28px; }")
Gtk.StyleContext.add_provider_for_screen(Gdk.Screen.get_default(), css, Gtk.STYLE_PROVIDER_PRIORITY_APPLICATION)
window = Gtk.Window(title="JXInput Fcitx 5 entry check")
window.set_default_size(600, 120)
window.move(20, 100)
box = Gtk.Box(orientation=Gtk.Orientation.VERTICAL)
entry = Gtk.Entry()
other = Gtk.Entry()
for e in (entry, other):
    e.connect("changed", write_state)
    box.pack_start(e, False, False, 0)
if len(sys.argv) > 2:
    # The text stays unselected when the entry takes the focus, the caret
    # at its end.
    Gtk.Settings.get_default().set_property("gtk-entry-select-on-focus", False)
    entry.set_text(sys.argv[2])
    entry.set_position(-1)
entry.connect("preedit-changed", on_preedit)
# The window's moves (the check moves it) change the caret.
window.connect("configure-event", lambda *_: GLib.idle_add(write_state) and False)
window.add(box)
window.connect("destroy", Gtk.main_quit)
window.show_all()
GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, Gtk.main_quit)
write_state()
Gtk.main()
