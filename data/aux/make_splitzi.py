#!/usr/bin/env python3
"""Builds ruzu_splitzi.bin, the split-character table: characters typed
through the readings of their parts ("mu'mu'mu" for 森).

Inputs: the component readings of fcitx5-pinyin's chaizi.dict as dumped by
`libime_pinyindict -d` (lines "char parts weight"), Unihan's readings for the
characters' own tone-marked readings, and the syllable inventory, whose line
order gives the syllable ids. Rows whose parts are not 2 to 4 syllables of
the inventory, characters outside the BMP and characters without a Unihan
reading are left out. Parts shared by several characters keep at most two:
characters of the 2013 standard list first, then by code point.

Output (little-endian): magic 20240611, record count, then per record
n (u16), four syllable ids (i16, unused ones 0), result count (u16), and two
results of a character (u16) and its reading (8 UTF-16 units, 0-padded).
"""
import bz2
import struct
import sys

MAGIC = 20240611
READING_UNITS = 8


def load_syllables(path):
    with open(path, encoding="utf-8") as f:
        names = [line.strip() for line in f if line.strip()]
    return {name: i for i, name in enumerate(names)}


def load_unihan(path):
    """{char: (reading, in standard list)} from kMandarin, else kTGHZ2013."""
    mandarin, standard = {}, {}
    with bz2.open(path, "rt", encoding="utf-8") as f:
        for line in f:
            if line.startswith("#") or "\t" not in line:
                continue
            code, field, value = line.rstrip("\n").split("\t", 2)
            ch = chr(int(code[2:], 16))
            if field == "kMandarin":
                mandarin[ch] = value.split(" ")[0]
            elif field == "kTGHZ2013":
                standard[ch] = value.split(" ")[0].split(":")[1].split(",")[0]
    out = {}
    for ch in set(mandarin) | set(standard):
        out[ch] = (mandarin.get(ch) or standard[ch], ch in standard)
    return out


def build(chaizi_lines, readings, syllables):
    groups = {}
    for line in chaizi_lines:
        fields = line.split()
        if len(fields) < 2 or len(fields[0]) != 1:
            continue
        ch, parts = fields[0], fields[1].split("'")
        if ord(ch) > 0xFFFF or ch not in readings or not 2 <= len(parts) <= 4:
            continue
        if any(p not in syllables for p in parts):
            continue
        reading = readings[ch][0]
        if len(reading) >= READING_UNITS:
            continue
        key = tuple(syllables[p] for p in parts)
        chars = groups.setdefault(key, [])
        if ch not in chars:
            chars.append(ch)
    records = []
    for key in sorted(groups):
        chars = sorted(groups[key], key=lambda c: (not readings[c][1], ord(c)))[:2]
        records.append((key, [(c, readings[c][0]) for c in chars]))
    return records


def pack(records):
    out = [struct.pack("<II", MAGIC, len(records))]
    for key, results in records:
        ids = list(key) + [0] * (4 - len(key))
        out.append(struct.pack("<H4hH", len(key), *ids, len(results)))
        for i in range(2):
            ch, reading = results[i] if i < len(results) else ("\0", "")
            units = reading.encode("utf-16-le").ljust(2 * READING_UNITS, b"\0")
            out.append(struct.pack("<H", ord(ch)) + units)
    return b"".join(out)


def main(argv):
    if len(argv) != 5:
        sys.exit("usage: make_splitzi.py chaizi-dump.txt Unihan_Readings.txt.bz2 syllables.txt out.bin")
    with open(argv[1], encoding="utf-8") as f:
        lines = f.readlines()
    records = build(lines, load_unihan(argv[2]), load_syllables(argv[3]))
    with open(argv[4] + ".tmp", "wb") as f:
        f.write(pack(records))
    import os
    os.replace(argv[4] + ".tmp", argv[4])
    print(f"{len(records)} split-character records")


if __name__ == "__main__":
    main(sys.argv)
