#!/usr/bin/env python3
"""Builds ruzu_quick.bin, the quick-input table, from the readable list
quick.txt. Each line of the list (UTF-8, "#" lines and empty lines skipped):

  type  level2  level3  position  triggers  text1  text2  content

separated by tabs. Types: 0 symbol, 1 emoticon, 2 character art, 3 date and
time (a content "#..." is a template of $-macros), 4 phrase. Triggers are
candidate words separated by spaces; "-" marks an absent trigger list or
text. In the content, "\\n" stands for a line break.

Output (little-endian 32-bit): magic 0x01326842, 0, data count d, trigger
count t, 28, 28 + 8t, 28 + 8t + 28d; the triggers (data index, word offset)
sorted by word; the data items (type, level 2, level 3, position, text1,
text2, content offsets; -1 when absent) sorted by type triple; the strings,
each an lstring followed by a 0 unit.
"""
import os
import struct
import sys

MAGIC = 0x01326842


def read_list(path):
    items = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            fields = line.split("\t")
            if len(fields) != 8:
                sys.exit(f"{path}:{number}: expected 8 tab-separated fields")
            kind, l2, l3, pos = (int(x) for x in fields[:4])
            triggers = [] if fields[4] == "-" else fields[4].split(" ")
            texts = [None if t == "-" else t for t in fields[5:7]]
            content = fields[7].replace("\\n", "\n")
            items.append(((kind, l2, l3), pos, triggers, texts, content))
    return items


class Store:
    def __init__(self):
        self.data = bytearray()
        self.offsets = {}

    def add(self, text):
        if text is None:
            return -1
        if text not in self.offsets:
            units = text.encode("utf-16-le")
            self.offsets[text] = len(self.data)
            self.data += struct.pack("<H", len(units)) + units + b"\0\0"
        return self.offsets[text]


def units_key(word):
    """n_lstring::Compare order: 16-bit units, then the shorter first."""
    raw = word.encode("utf-16-le")
    return [raw[i] | (raw[i + 1] << 8) for i in range(0, len(raw), 2)]


def build(items):
    items = sorted(items, key=lambda item: item[0])  # stable: list order within a type
    store = Store()
    data, triggers = [], []
    for index, (triple, pos, words, texts, content) in enumerate(items):
        data.append(struct.pack("<7i", *triple, pos, store.add(texts[0]), store.add(texts[1]), store.add(content)))
        for word in words:
            triggers.append((units_key(word), index, word))
    triggers.sort(key=lambda t: (t[0], t[1]))
    trig = [struct.pack("<2i", index, store.add(word)) for _, index, word in triggers]
    t, d = len(trig), len(data)
    header = struct.pack("<7i", MAGIC, 0, d, t, 28, 28 + 8 * t, 28 + 8 * t + 28 * d)
    return header + b"".join(trig) + b"".join(data) + bytes(store.data)


def main(argv):
    if len(argv) != 3:
        sys.exit("usage: make_quick.py quick.txt ruzu_quick.bin")
    image = build(read_list(argv[1]))
    with open(argv[2] + ".tmp", "wb") as f:
        f.write(image)
    os.replace(argv[2] + ".tmp", argv[2])


if __name__ == "__main__":
    main(sys.argv)
