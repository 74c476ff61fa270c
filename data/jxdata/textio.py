"""Reading and writing the pipeline's text files.

Files are written whole to a side file, flushed and renamed over the target,
so a failed run never leaves a half-written file under the final name. Text
holding Chinese starts with a UTF-8 byte-order mark: the engine's text reader
takes a file without one as code page 936.
"""

import os

BOM = "\ufeff"


def write_lines(path, lines, bom=False):
    """Writes `lines` (strings without line ends) with LF line ends."""
    side = path + ".part"
    with open(side, "w", encoding="utf-8", newline="\n") as f:
        if bom:
            f.write(BOM)
        for line in lines:
            f.write(line)
            f.write("\n")
        f.flush()
        os.fsync(f.fileno())
    os.replace(side, path)


def read_lines(path):
    """Lines of a UTF-8 text file (byte-order mark dropped, line ends cut)."""
    with open(path, encoding="utf-8-sig") as f:
        return [line.rstrip("\r\n") for line in f]
