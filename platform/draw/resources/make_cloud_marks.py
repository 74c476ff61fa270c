#!/usr/bin/env python3
"""Draws the two cloud marks of the candidate row (cloudRequesting.png, a
grey cloud with three dots for a pending request, and cloudReceived.png, a
blue cloud with a white tick for a received result), 32 x 24 pixels, with
4 x 4 supersampling. Standard library only; run it to redraw the files."""
import struct
import sys
import zlib

W, H, SS = 32, 24, 4


def cloud(x, y):
    """Inside the cloud: three bumps over a flat rounded base."""
    circles = [(10, 14, 6), (17, 10, 8), (24, 14, 5.5)]
    if any((x - cx) ** 2 + (y - cy) ** 2 <= r * r for cx, cy, r in circles):
        return True
    return 4 <= x <= 29 and 13 <= y <= 20 and not (
        (x < 8 and (x - 8) ** 2 + (y - 16) ** 2 > 16) or (x > 25.5 and (x - 25.5) ** 2 + (y - 16.5) ** 2 > 12.25))


def dots(x, y):
    return any((x - cx) ** 2 + (y - 15) ** 2 <= 2.2 ** 2 for cx in (11, 17, 23))


def tick(x, y):
    def near(ax, ay, bx, by, width):
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
        return (x - ax - t * dx) ** 2 + (y - ay - t * dy) ** 2 <= width * width
    return near(11, 14, 15, 18, 1.6) or near(15, 18, 23, 9, 1.6)


def render(body, mark):
    rows = []
    for py in range(H):
        row = bytearray([0])
        for px in range(W):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SS):
                for sx in range(SS):
                    x, y = px + (sx + 0.5) / SS, py + (sy + 0.5) / SS
                    if not cloud(x, y):
                        continue
                    color = (255, 255, 255) if mark(x, y) else body
                    for i in range(3):
                        acc[i] += color[i]
                    acc[3] += 1
            n = acc[3]
            if n == 0:
                row += bytes(4)
            else:
                row += bytes([round(acc[0] / n), round(acc[1] / n), round(acc[2] / n), round(255 * n / (SS * SS))])
        rows.append(bytes(row))
    return png(b"".join(rows))


def png(raw):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    header = struct.pack(">IIBBBBB", W, H, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


if __name__ == "__main__":
    folder = sys.argv[1] if len(sys.argv) > 1 else "."
    with open(f"{folder}/cloudRequesting.png", "wb") as f:
        f.write(render((150, 150, 150), dots))
    with open(f"{folder}/cloudReceived.png", "wb") as f:
        f.write(render((56, 117, 215), tick))
