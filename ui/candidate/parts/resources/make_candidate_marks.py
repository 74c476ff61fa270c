#!/usr/bin/env python3
"""Draws the marks of the candidate rows as white shapes on transparent
pixels (the view tints them through their alpha): cloud_mark_s.png, the
cloud corner mark (14 x 10); cloud_fail.png, a cloud crossed out (29 x 12);
cloud_animate_to_right_1.png to _10.png, a cloud with a dot travelling to
its right (29 x 12); fetchMore.png, a small right-pointing triangle (7 x 7).
4 x 4 supersampling; standard library only. Run it in this folder to redraw
the files."""
import math
import struct
import zlib

SS = 4


def png(width, height, inside):
    rows = []
    for py in range(height):
        row = bytearray([0])
        for px in range(width):
            n = 0
            for sy in range(SS):
                for sx in range(SS):
                    if inside(px + (sx + 0.5) / SS, py + (sy + 0.5) / SS):
                        n += 1
            row += bytes([255, 255, 255, round(255 * n / (SS * SS))])
        rows.append(bytes(row))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    ihdr = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) +
            chunk(b"IEND", b""))


def cloud(cx, cy, scale):
    """A cloud centred at (cx, cy), 14 x 10 at scale 1 (y downward)."""
    def inside(x, y):
        u, v = (x - cx) / scale, (y - cy) / scale
        bumps = [(-3.2, 1.0, 2.8), (0.3, -1.2, 3.6), (3.6, 0.9, 2.6)]
        if any((u - bx) ** 2 + (v - by) ** 2 <= r * r for bx, by, r in bumps):
            return True
        return -6.0 <= u <= 6.0 and 0.8 <= v <= 3.6 and (abs(u) <= 4.6 or (abs(u) - 4.6) ** 2 + (v - 2.2) ** 2 <= 2.0)
    return inside


def segment(ax, ay, bx, by, width):
    def inside(x, y):
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
        return (x - ax - t * dx) ** 2 + (y - ay - t * dy) ** 2 <= width * width
    return inside


def write(name, data):
    with open(name, "wb") as f:
        f.write(data)


def main():
    write("cloud_mark_s.png", png(14, 10, cloud(7, 5, 1.0)))

    body = cloud(10, 6, 1.1)
    cross = [segment(20, 3, 26, 9, 1.1), segment(26, 3, 20, 9, 1.1)]
    write("cloud_fail.png", png(29, 12, lambda x, y: body(x, y) or any(c(x, y) for c in cross)))

    small = cloud(7, 6, 0.9)
    for i in range(1, 11):
        dot_x = 15 + (i - 1) * 1.3
        write("cloud_animate_to_right_%d.png" % i,
              png(29, 12, lambda x, y, d=dot_x: small(x, y) or (x - d) ** 2 + (y - 6) ** 2 <= 2.2 ** 2))

    write("fetchMore.png", png(7, 7, lambda x, y: 1 <= x <= 6 and abs(y - 3.5) <= (6 - x) * 0.55 + 0.3))


if __name__ == "__main__":
    main()
