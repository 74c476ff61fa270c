#!/usr/bin/env python3
"""Writes punctures.ini from the tab-separated list punctures.txt.

Every section name and value is the engine's letter-pair encoding: each byte
becomes two letters ('a' + high nibble, 'a' + low nibble), followed by the pair
for the exclusive-or of all the bytes. Texts are encoded as UTF-16LE with their
zero terminator; a section name encodes the key's code unit, low byte first,
one byte when the code is below 256. The file is UTF-16LE behind FF FE.
"""
import sys


def encode(data: bytes) -> str:
    check = 0
    out = []
    for b in data:
        out.append(chr(ord('a') + (b >> 4)) + chr(ord('a') + (b & 15)))
        check ^= b
    out.append(chr(ord('a') + (check >> 4)) + chr(ord('a') + (check & 15)))
    return ''.join(out)


def encode_text(text: str) -> str:
    return encode(text.encode('utf-16-le') + b'\0\0')


def encode_key(code: int) -> str:
    return encode(bytes([code & 255]) if code < 256 else bytes([code & 255, code >> 8]))


def parse_key(field: str) -> int:
    if field.startswith('U+') and len(field) > 2:
        return int(field[2:], 16)
    if len(field) != 1:
        raise ValueError('a key is one character or U+XXXX: %r' % field)
    return ord(field)


def main(source: str, target: str) -> int:
    lines = ['[version]', 'main=1']
    seen = set()
    with open(source, encoding='utf-8') as f:
        for number, raw in enumerate(f, 1):
            line = raw.rstrip('\n')
            if not line or line.startswith('#') and '\t' not in line:
                continue
            fields = line.split('\t')
            if len(fields) != 4:
                raise SystemExit('%s:%d: four tab-separated fields expected' % (source, number))
            key = parse_key(fields[0])
            if key in seen:
                raise SystemExit('%s:%d: key listed twice' % (source, number))
            seen.add(key)
            lines += ['', '[%s]' % encode_key(key), 'Name=' + encode_text(fields[1]),
                      'ChHalf=' + encode_text(fields[2]), 'ChFull=' + encode_text(fields[3])]
    if len(seen) > 34:
        raise SystemExit('%s: at most 34 keys fit the table' % source)
    with open(target, 'wb') as out:
        out.write(b'\xff\xfe' + '\r\n'.join(lines).encode('utf-16-le') + b'\r\0\n\0')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1], sys.argv[2]))
