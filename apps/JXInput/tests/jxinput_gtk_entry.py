#!/usr/bin/python3
"""A GTK 3 window with one entry, for typing into through the desktop's
input method (GTK_IM_MODULE picks the framework's module).

    jxinput_gtk_entry.py <state file> <screenshot prefix>

After every change the state file holds three lines: the entry's text, its
preedit (the composition the input method shows) and the number of
screenshots taken. SIGUSR1 saves the whole screen as <prefix>-<n>.png.
"""
import os
import signal
import sys

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, GLib, Gtk  # noqa: E402

state_file, shot_prefix = sys.argv[1], sys.argv[2]
preedit = ""
shots = 0


def write_state(*_):
    with open(state_file + ".new", "w", encoding="utf-8") as f:
        f.write(f"text={entry.get_text()}\npreedit={preedit}\nshots={shots}\n")
    # Whole lines only, for the reader polling it.
    os.replace(state_file + ".new", state_file)


def on_preedit(_entry, text):
    global preedit
    preedit = text
    write_state()


def screenshot():
    global shots
    root = Gdk.get_default_root_window()
    pixbuf = Gdk.pixbuf_get_from_window(root, 0, 0, root.get_width(), root.get_height())
    shots += 1
    pixbuf.savev(f"{shot_prefix}-{shots}.png", "png", [], [])
    write_state()
    return GLib.SOURCE_CONTINUE


css = Gtk.CssProvider()
css.load_from_data(b"entry { font-size: 28px; }")
Gtk.StyleContext.add_provider_for_screen(Gdk.Screen.get_default(), css, Gtk.STYLE_PROVIDER_PRIORITY_APPLICATION)
window = Gtk.Window(title="JXInput entry check")
window.set_default_size(400, 80)
window.move(20, 20)
entry = Gtk.Entry()
entry.connect("changed", write_state)
entry.connect("preedit-changed", on_preedit)
window.add(entry)
window.connect("destroy", Gtk.main_quit)
window.show_all()
GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGUSR1, screenshot)
GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, Gtk.main_quit)
write_state()
Gtk.main()
