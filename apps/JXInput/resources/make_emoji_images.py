#!/usr/bin/env python3
"""Draws the emoji popup's images, each at one and two times its point size
(name.png, name@2x.png); standard library only, with the drawing helpers of
make_status_images.py. Run it to redraw the files:

- emoji_window_rect (30 x 30): the bubble, a white rounded body (radius 5)
  with a light grey edge; cut into nine parts with 10-point corners.
- emoji_window_arrow (20 x 11): the arrow strip's triangle pointing up at
  the caret, white with the same grey edge on its two slanted sides; its
  bottom row is white, as it covers the bubble's edge by one point (the
  popup turns it over when it stands above the caret).
- emoji_more_normal (16 x 16): the "more" button, three grey dots.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_status_images import disc, rounded, write_pairs  # noqa: E402

EDGE = (200, 200, 200, 255)
BODY = (255, 255, 255, 255)
DOTS = (140, 140, 140, 255)


def bubble(x, y):
    if rounded(x, y, 0.5, 0.5, 29.5, 29.5, 5):
        if rounded(x, y, 1.5, 1.5, 28.5, 28.5, 4):
            return BODY
        return EDGE
    return None


def arrow(x, y):
    # The triangle from the tip (10, 0.5) to the base corners (0, 11) and
    # (20, 11); the edge is the outer point of its slanted sides.
    half = (y - 0.5) * 10 / 10.5
    if y < 0.5 or abs(x - 10) > half:
        return None
    if y >= 10 or abs(x - 10) <= half - 1.2:
        return BODY
    return EDGE


def more(x, y):
    for cx in (3.5, 8, 12.5):
        if disc(x, y, cx, 8, 1.6):
            return DOTS
    return None


def main(folder):
    images = {
        "emoji_window_rect": (30, 30, bubble),
        "emoji_window_arrow": (20, 11, arrow),
        "emoji_more_normal": (16, 16, more),
    }
    write_pairs(folder, images)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__)))
