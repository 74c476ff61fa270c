#!/usr/bin/env python3
"""Draws the preferences program's own pictures, with the status windows'
supersampled renderer; standard library only. Run it to redraw the files:

- JXInput.png (128 x 128): the program's icon, white "JX" on a blue rounded
  square (the About window and the window icon).
- glass.png (82 x 84): the thin round frame laid over the account photo.
- default_photo.png (70 x 70): the account photo shown when there is none,
  a head and shoulders on a grey-blue ground.
- authorize_window_bg.png (32 x 32): the authorisation window's tiled
  background, a faint two-tone check.
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "JXInput", "resources"))
from make_status_images import disc, png, render, rounded  # noqa: E402

WHITE = (255, 255, 255, 255)


def segment(x, y, ax, ay, bx, by, width):
    """Within width/2 of the segment from (ax, ay) to (bx, by)."""
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(x - (ax + t * dx), y - (ay + t * dy)) <= width / 2


def icon(x, y):
    if not rounded(x, y, 4, 4, 124, 124, 22):
        return None
    # J: a stem and a hook that turns left at its foot.
    stem = 50 <= x <= 61 and 38 <= y <= 78
    ring = math.hypot(x - 44, y - 78)
    hook = y >= 78 and 6 <= ring <= 17 and x <= 61
    # X: two strokes crossing.
    cross = segment(x, y, 70, 40, 94, 88, 11) or segment(x, y, 94, 40, 70, 88, 11)
    if stem or hook or cross:
        return WHITE
    return (52, 108, 214, 255)


def glass(x, y):
    r = math.hypot(x - 41, y - 42)
    return (150, 150, 150, 255) if 39 <= r <= 40 else None


def photo(x, y):
    if disc(x, y, 35, 27, 12) or disc(x, y, 35, 72, 25):
        return (122, 138, 165, 255)
    return (206, 214, 228, 255)


def check(x, y):
    return (236, 240, 250, 255) if (x < 16) == (y < 16) else (224, 231, 246, 255)


def main(folder):
    images = {
        "JXInput": (128, 128, icon),
        "glass": (82, 84, glass),
        "default_photo": (70, 70, photo),
        "authorize_window_bg": (32, 32, check),
    }
    for name, (w, h, shade) in images.items():
        with open(os.path.join(folder, name + ".png"), "wb") as f:
            f.write(png(w, h, render(w, h, shade)))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__)))
