#!/usr/bin/env python3
"""Draws the English helper's full-panel images, each at one and two times
its point size (name.png, name@2x.png); standard library only, with the
drawing helpers of make_status_images.py. Run it to redraw the files:

- en_bg (19 x 50): the panel's background, a white rounded body with a grey
  edge; drawn as nine parts around the centre (5, 5, 9, 40).
- pageup_com / pageup_active / pageup_noable and the pagedown_ three
  (30 x 17): the page buttons, an upward or downward chevron in grey, blue
  and pale grey.
- en_state_normal / en_state_active (19 x 17): the switch of the cloud
  indicator, a cloud outline in grey, a filled cloud in blue.
- cloud_result (76 x 49): the cloud answer's mark, a small blue cloud with
  a white tick in its top-right corner (the rest is clear: the image lies
  over the panel's corner, where the circle was).
- enHelperCloud (16 x 11): the small cloud breathing inside the circle.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_status_images import disc, rounded, write_pairs  # noqa: E402

GREY = (120, 120, 120, 255)
BLUE = (40, 110, 230, 255)
PALE = (200, 200, 200, 255)
SKY = (90, 160, 240, 255)
WHITE = (255, 255, 255, 255)


def background(x, y):
    if rounded(x, y, 0.5, 0.5, 18.5, 49.5, 4):
        if rounded(x, y, 1.5, 1.5, 17.5, 48.5, 3):
            return (255, 255, 255, 250)
        return (190, 190, 190, 255)
    return None


def segment(x, y, ax, ay, bx, by, width):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
    return (x - ax - t * dx) ** 2 + (y - ay - t * dy) ** 2 <= width * width


def chevron(color, up):
    # Two strokes meeting at the middle of the 30 x 17 button.
    tip, ends = (5.5, 11.5) if up else (11.5, 5.5)

    def shade(x, y):
        if segment(x, y, 10, ends, 15, tip, 1.0) or segment(x, y, 20, ends, 15, tip, 1.0):
            return color
        return None
    return shade


def cloud_shape(x, y, sx, sy, ox=0.0, oy=0.0):
    # A cloud in a 16 x 11 box, stretched by (sx, sy) and moved by (ox, oy).
    u, v = (x - ox) / sx, (y - oy) / sy
    return disc(u, v, 5, 6.5, 3.3) or disc(u, v, 9, 4.5, 3.8) or disc(u, v, 12, 6.8, 3) or \
        (3 <= u <= 13 and 6.5 <= v <= 9.8)


def cloud(color):
    return lambda x, y: color if cloud_shape(x, y, 1, 1) else None


def state(color, filled):
    def shade(x, y):
        inside = cloud_shape(x, y, 1, 1, 1.5, 3)
        if not inside:
            return None
        if filled:
            return color
        # An outline: inside, but not inside a slightly smaller cloud.
        inner = cloud_shape(x, y, 0.8, 0.72, 3.1, 5.3)
        return None if inner else color
    return shade


def result(x, y):
    if not cloud_shape(x, y, 1.1, 1.15, 57, 1):
        return None
    # A white tick across the cloud's body.
    if segment(x, y, 62.5, 9, 65, 11.3, 0.8) or segment(x, y, 65, 11.3, 69.5, 6.5, 0.8):
        return WHITE
    return SKY


def main(folder):
    images = {
        "en_bg": (19, 50, background),
        "pageup_com": (30, 17, chevron(GREY, True)),
        "pageup_active": (30, 17, chevron(BLUE, True)),
        "pageup_noable": (30, 17, chevron(PALE, True)),
        "pagedown_com": (30, 17, chevron(GREY, False)),
        "pagedown_active": (30, 17, chevron(BLUE, False)),
        "pagedown_noable": (30, 17, chevron(PALE, False)),
        "en_state_normal": (19, 17, state(GREY, False)),
        "en_state_active": (19, 17, state(BLUE, True)),
        "cloud_result": (76, 49, result),
        "enHelperCloud": (16, 11, cloud(SKY)),
    }
    write_pairs(folder, images)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__)))
