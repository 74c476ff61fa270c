#!/usr/bin/env python3
"""Draws the images of the input method's status windows, with 4 x 4
supersampling; standard library only. Run it to redraw the files:

- bubble.png (168 x 48): the status toast's speech bubble, a dark
  translucent rounded body with a small tail at the bottom left and a clear
  margin; white text goes on it.
- humming.chn/eng/simpCN/tradCN/full/half.png (34 x 27): the plain badges of
  the mode-state popup's skin-node look, one tint per pair of states; the
  popup draws the state's text on them.
- banner.png (300 x 60) and alert.png (300 x 66): the in-app notices'
  light rounded cards (an alert's buttons sit at x 232 to 290 on it, an
  accent strip at the left marks the notice); black text goes on them.
- skin_bg_mask.png (4 x 4): the faint texture tiled over the default
  candidate-window background, one dark dot per tile.
- tip_icon_qj.png / tip_icon_bj.png (30 x 30): the full-width and
  half-width icons, a full disc and a crescent.
"""
import os
import struct
import sys
import zlib

SS = 4


def rounded(x, y, left, top, right, bottom, r):
    if not (left <= x <= right and top <= y <= bottom):
        return False
    cx = min(max(x, left + r), right - r)
    cy = min(max(y, top + r), bottom - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def disc(x, y, cx, cy, r):
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def render(w, h, shade):
    """shade(x, y) -> (r, g, b, a) or None for a clear sample."""
    rows = []
    for py in range(h):
        row = bytearray([0])
        for px in range(w):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SS):
                for sx in range(SS):
                    c = shade(px + (sx + 0.5) / SS, py + (sy + 0.5) / SS)
                    if c is None:
                        continue
                    a = c[3] / 255.0
                    for i in range(3):
                        acc[i] += c[i] * a
                    acc[3] += a
            n = SS * SS
            alpha = acc[3] / n
            if alpha == 0:
                row += bytes(4)
            else:
                row += bytes([round(acc[i] / acc[3]) for i in range(3)] + [round(alpha * 255)])
        rows.append(bytes(row))
    return rows


def png(w, h, rows):
    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) +
            chunk(b"IEND", b""))


def write_pairs(folder, images):
    """Writes each image (width, height, shade) at one and two times its size,
    as name.png and name@2x.png."""
    for name, (w, h, shade) in images.items():
        for k, suffix in ((1, ""), (2, "@2x")):
            with open(os.path.join(folder, name + suffix + ".png"), "wb") as f:
                f.write(png(w * k, h * k, render(w * k, h * k, lambda x, y: shade(x / k, y / k))))


def bubble(x, y):
    body = rounded(x, y, 2, 2, 166, 42, 10)
    tail = 42 <= y <= 47 and 18 + (y - 42) * 0.6 <= x <= 32 - (y - 42) * 2.2
    if body or tail:
        return (34, 34, 38, 215)
    return None


def badge(tint):
    def shade(x, y):
        return (*tint, 255) if rounded(x, y, 1, 1, 33, 26, 4) else None
    return shade


def full_icon(x, y):
    return (255, 255, 255, 255) if disc(x, y, 15, 15, 11) else None


def half_icon(x, y):
    return (255, 255, 255, 255) if disc(x, y, 15, 15, 11) and not disc(x, y, 9, 11, 10) else None


def card(w, h):
    def shade(x, y):
        if not rounded(x, y, 0, 0, w, h, 8):
            return None
        if 12 <= x <= 16 and 10 <= y <= h - 10:
            return (52, 120, 220, 255)
        return (246, 246, 248, 250)
    return shade


def mask_dot(x, y):
    return (0, 0, 0, 10) if x < 1 and y < 1 else None


def main(folder):
    images = {
        "bubble.png": (168, 48, bubble),
        "humming.chn.png": (34, 27, badge((52, 120, 220))),
        "humming.eng.png": (34, 27, badge((52, 150, 90))),
        "humming.simpCN.png": (34, 27, badge((210, 120, 40))),
        "humming.tradCN.png": (34, 27, badge((190, 80, 40))),
        "humming.full.png": (34, 27, badge((120, 80, 190))),
        "humming.half.png": (34, 27, badge((150, 100, 200))),
        "banner.png": (300, 60, card(300, 60)),
        "alert.png": (300, 66, card(300, 66)),
        "skin_bg_mask.png": (4, 4, mask_dot),
        "tip_icon_qj.png": (30, 30, full_icon),
        "tip_icon_bj.png": (30, 30, half_icon),
    }
    for name, (w, h, shade) in images.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(png(w, h, render(w, h, shade)))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__)))
