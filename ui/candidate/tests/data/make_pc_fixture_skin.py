#!/usr/bin/env python3
"""Writes the PC-style fixture skin "pcskin_night" of the candidate view
tests: a skin.ini with both schemes, separators, a transparent colour and
custom buttons on the whole window, the composition area and the candidate
area, and its pictures:
  bg.png (60 x 40) and its twin bg@2x.png (120 x 80): a nine-slice picture
    with 10-point corners in four colours, grey edges and a white centre
    (the twin's centre is light blue, so a test sees which one was drawn);
  bg_h2.png (80 x 30): the single-line picture, transparent above row 5;
  up.png, down.png (14 x 16) and their dimmed forms: page buttons opaque
    only in their left (up) or right (down) four to seven columns;
  c_whole.png, c_py.png (8 x 8, solid), c_cand.png (8 x 8, no alpha, a
    magenta frame that the transparent colour removes).
Standard library only; run it in this folder to redraw the files."""
import os
import struct
import zlib

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "pcskin_night")


def write_png(name, width, height, pixel, alpha=True):
    rows = []
    for y in range(height):
        row = bytearray([0])
        for x in range(width):
            p = pixel(x, y)
            row += bytes(p if alpha else p[:3])
        rows.append(bytes(row))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    head = struct.pack(">IIBBBBB", width, height, 8, 6 if alpha else 2, 0, 0, 0)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", head) + chunk(b"IDAT", zlib.compress(b"".join(rows), 9))
    data += chunk(b"IEND", b"")
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


RED, GREEN, BLUE, YELLOW = (200, 0, 0, 255), (0, 200, 0, 255), (0, 0, 200, 255), (200, 200, 0, 255)
GREY, WHITE, LIGHT_BLUE = (128, 128, 128, 255), (255, 255, 255, 255), (200, 220, 255, 255)
CLEAR = (0, 0, 0, 0)


def nine_slice(width, height, corner, centre):
    def pixel(x, y):
        left, right = x < corner, x >= width - corner
        top, bottom = y < corner, y >= height - corner
        if top and left:
            return RED
        if top and right:
            return GREEN
        if bottom and left:
            return BLUE
        if bottom and right:
            return YELLOW
        if left or right or top or bottom:
            return GREY
        return centre
    return pixel


SKIN_INI = """; The candidate view tests' PC-style skin (colours as blue, green, red)
[General]
skin_id=night
[Display]
font_size=16
font_ch=Arial
font_en=Arial
pinyin_color=FF0000
zhongwen_color=0000FF
zhongwen_first_color=00A000
[Scheme_H1]
pic=bg.png
layout_horizontal=0,10,10
layout_vertical=0,10,10
pinyin_marge=4,4,10,10
zhongwen_marge=6,6,10,10
separator=808080,3,4
separator2=EBEBEB,3,4
transparent_color_enable=1
transparent_color=FF00FF
anchor=7,-8
pageup_display=0
pagedown_display=0
passport_display=0
menu_display=0
custom_cnt=3
custom0_display=1
custom0=c_whole.png
custom0_align=0,0,0,0,0,0,0,0,3,0
custom1_display=1
custom1=c_py.png
custom1_align=0,0,0,0,0,0,0,0,6,1
custom2_display=1
custom2=c_cand.png
custom2_align=0,0,2,3,0,0,0,0,6,2
[Scheme_H2]
zhongwen_pic=bg_h2.png
zhongwen_layout_horizontal=0,10,10
zhongwen_layout_vertical=0,8,8
zhongwen_marge=4,4,8,8
cand_pageup_display=1
cand_pageup=up.png,up_off.png
cand_pageup_align=0,0,0,0,0,0,0,0,6,2
cand_pagedown_display=1
cand_pagedown=down.png,down_off.png
cand_pagedown_align=0,0,0,0,0,0,0,0,6,2
"""


def main():
    os.makedirs(HERE, exist_ok=True)
    with open(os.path.join(HERE, "skin.ini"), "w", newline="\r\n") as f:
        f.write(SKIN_INI)
    write_png("bg.png", 60, 40, nine_slice(60, 40, 10, WHITE))
    write_png("bg@2x.png", 120, 80, nine_slice(120, 80, 20, LIGHT_BLUE))
    write_png("bg_h2.png", 80, 30, lambda x, y: CLEAR if y < 5 else nine_slice(80, 30, 8, WHITE)(x, y))
    for name, colour in (("up.png", BLUE), ("up_off.png", GREY)):
        write_png(name, 14, 16, lambda x, y, c=colour: c if x < 7 else CLEAR)
    for name, colour in (("down.png", BLUE), ("down_off.png", GREY)):
        write_png(name, 14, 16, lambda x, y, c=colour: c if x >= 10 else CLEAR)
    write_png("c_whole.png", 8, 8, lambda x, y: GREEN)
    write_png("c_py.png", 8, 8, lambda x, y: YELLOW)
    magenta = (255, 0, 255, 255)
    write_png("c_cand.png", 8, 8, lambda x, y: magenta if x in (0, 7) or y in (0, 7) else RED, alpha=False)


if __name__ == "__main__":
    main()
