#!/usr/bin/env python3
"""Draws the default images of the shared skin folder (Skins/_common), the
ones a skin description names with a "_def" base when it brings no image of
its own: skin_def.png, a light rounded candidate-window frame with a grey
outline (16 x 16); chars_def.png, a small grey dot for a decoration (8 x 8);
growl_def.png, a dark rounded notice (120 x 40); humming_def.png, a dark
rounded mode badge (40 x 20). Each also at double size as "@2x". 4 x 4
supersampling; standard library only. Run it in this folder to redraw the
files."""
import struct
import zlib

SS = 4


def png(width, height, colour_at):
    """colour_at(x, y) gives (r, g, b, a) 0..255 or None at a sample point."""
    rows = []
    for py in range(height):
        row = bytearray([0])
        for px in range(width):
            acc = [0, 0, 0, 0]
            for sy in range(SS):
                for sx in range(SS):
                    c = colour_at(px + (sx + 0.5) / SS, py + (sy + 0.5) / SS)
                    if c is not None:
                        for i in range(3):
                            acc[i] += c[i] * c[3]
                        acc[3] += c[3]
            n = SS * SS
            a = acc[3] / n
            if acc[3] > 0:
                row += bytes([round(acc[0] / acc[3]), round(acc[1] / acc[3]), round(acc[2] / acc[3]), round(a)])
            else:
                row += bytes([0, 0, 0, 0])
        rows.append(bytes(row))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    ihdr = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) +
            chunk(b"IEND", b""))


def rounded(w, h, r, inset=0.0):
    """Whether a point lies in the rounded rectangle (inset from the edges)."""
    def inside(x, y):
        x0, y0, x1, y1 = inset, inset, w - inset, h - inset
        if x < x0 or y < y0 or x > x1 or y > y1:
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return inside


def framed(w, h, r, line, fill, outline):
    outer = rounded(w, h, r)
    inner = rounded(w, h, max(r - line, 0), line)

    def colour(x, y):
        if not outer(x, y):
            return None
        return fill if inner(x, y) else outline
    return colour


def dot(w, colour):
    def at(x, y):
        c = w / 2
        return colour if (x - c) ** 2 + (y - c) ** 2 <= (w * 0.35) ** 2 else None
    return at


IMAGES = {
    "skin_def": (16, 16, lambda s: framed(16 * s, 16 * s, 2 * s, s, (255, 255, 255, 217), (128, 128, 128, 255))),
    "chars_def": (8, 8, lambda s: dot(8 * s, (160, 160, 160, 255))),
    "growl_def": (120, 40, lambda s: framed(120 * s, 40 * s, 6 * s, s, (40, 40, 40, 220), (90, 90, 90, 255))),
    "humming_def": (40, 20, lambda s: framed(40 * s, 20 * s, 5 * s, s, (30, 30, 30, 200), (80, 80, 80, 255))),
}

if __name__ == "__main__":
    for name, (w, h, make) in IMAGES.items():
        for scale, suffix in ((1, ""), (2, "@2x")):
            with open(f"{name}{suffix}.png", "wb") as f:
                f.write(png(w * scale, h * scale, make(scale)))
