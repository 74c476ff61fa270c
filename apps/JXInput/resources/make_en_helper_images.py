#!/usr/bin/env python3
"""Draws the English helper's compact-strip images, each at one and two
times its point size (name.png, name@2x.png); standard library only, with
the drawing helpers of make_status_images.py. Run it to redraw the files:

- en_pre_bg_normal (70 x 30): the strip's background, a white rounded body
  with a soft grey edge; drawn as nine parts around the centre
  (10, 10, 50, 10).
- en_pre_cloud_normal / en_pre_cloud_active (16 x 12): the small cloud
  shown with cloud words, grey and blue.
- en_pre_btn_normal / en_pre_btn_active (14 x 14): the arrow that asks for
  the full panel, grey and blue.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_status_images import disc, rounded, write_pairs  # noqa: E402

GREY = (130, 130, 130, 255)
BLUE = (40, 110, 230, 255)


def background(x, y):
    if rounded(x, y, 0.5, 0.5, 69.5, 29.5, 4):
        if rounded(x, y, 1.5, 1.5, 68.5, 28.5, 3):
            return (255, 255, 255, 250)
        return (200, 200, 200, 255)
    return None


def cloud(color):
    def shade(x, y):
        if disc(x, y, 5, 7.5, 3.5) or disc(x, y, 9, 5, 4) or disc(x, y, 12, 7.5, 3.2) or \
                (3 <= x <= 13 and 7.5 <= y <= 10.7):
            return color
        return None
    return shade


def arrow(color):
    # A downward chevron: two strokes meeting at the bottom centre.
    def shade(x, y):
        for (ax, ay, bx, by) in ((3, 5, 7, 9.5), (11, 5, 7, 9.5)):
            dx, dy = bx - ax, by - ay
            t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
            if (x - ax - t * dx) ** 2 + (y - ay - t * dy) ** 2 <= 1.0:
                return color
        return None
    return shade


def main(folder):
    images = {
        "en_pre_bg_normal": (70, 30, background),
        "en_pre_cloud_normal": (16, 12, cloud(GREY)),
        "en_pre_cloud_active": (16, 12, cloud(BLUE)),
        "en_pre_btn_normal": (14, 14, arrow(GREY)),
        "en_pre_btn_active": (14, 14, arrow(BLUE)),
    }
    write_pairs(folder, images)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__)))
