"""The syllable inventory and the spelling rules around it.

The inventory (data/syllables.txt) is the closed set of 413 syllables of the
pinyin table, sorted by code unit; the table numbers them 0 to 412 in that
order and user dictionaries store those numbers, so the list never changes
casually. It spells u-umlaut as "v" (lv, nv) and u-umlaut-e as "ue" (lue,
nue). Sources that write lve and nve are normalised here.
"""

import re
import unicodedata

SYLLABLE_COUNT = 413
MAX_SYLLABLE_LEN = 7

# Spellings of the sources that the inventory writes differently.
_RESPELL = {"lve": "lue", "nve": "nue"}

# Combining tone marks after NFD, by tone number.
_TONE_MARKS = {"\u0304": 1, "\u0301": 2, "\u030c": 3, "\u0300": 4}
_DIAERESIS = "\u0308"

# Vowels with their tone marks, in the order a e i o u v (v is u-umlaut).
_VOWELS = "aeiouv"
_MARKED = ["aeiouv", "āēīōūǖ", "áéíóúǘ", "ǎěǐǒǔǚ", "àèìòùǜ"]

_LETTERS = re.compile(r"^[a-z]+$")


def load_inventory(path):
    """The inventory from its file: one syllable per line. Raises ValueError
    unless it holds exactly 413 distinct syllables of a to z, each at most 7
    letters, in strictly ascending code-unit order."""
    with open(path, encoding="ascii") as f:
        syllables = [line.rstrip("\n") for line in f]
    check_inventory(syllables)
    return syllables


def check_inventory(syllables):
    if len(syllables) != SYLLABLE_COUNT:
        raise ValueError("inventory holds %d syllables, not %d" % (len(syllables), SYLLABLE_COUNT))
    for s in syllables:
        if not _LETTERS.match(s) or len(s) > MAX_SYLLABLE_LEN:
            raise ValueError("bad syllable %r" % s)
        if s in _RESPELL:
            raise ValueError("syllable %r is spelled %r in the inventory" % (s, _RESPELL[s]))
    for a, b in zip(syllables, syllables[1:]):
        if not a < b:
            raise ValueError("syllables not strictly ascending at %r, %r" % (a, b))


def normalise(syllable):
    """A source's toneless syllable in the inventory's spelling."""
    return _RESPELL.get(syllable, syllable)


def parse_toned(text):
    """(toneless syllable in the inventory's spelling, tone 0-4) of a
    tone-marked syllable such as "zhǎng" or "lüè"; None when the text is not
    a plain lower-case syllable with at most one mark."""
    tone = 0
    letters = []
    for ch in unicodedata.normalize("NFD", text):
        if ch in _TONE_MARKS:
            if tone:
                return None
            tone = _TONE_MARKS[ch]
        elif ch == _DIAERESIS:
            if not letters or letters[-1] != "u":
                return None
            letters[-1] = "v"
        elif "a" <= ch <= "z":
            letters.append(ch)
        else:
            return None
    if not letters:
        return None
    return normalise("".join(letters)), tone


def render_toned(syllable, tone):
    """The written form of a syllable with its tone, placing the mark as the
    engine's tone-marked pinyin does: a, e and o always carry it, in iu and ui
    the second vowel does; the u of ue after consonants other than j, q, x
    and y is written u-umlaut. Tone 0 gives the plain spelling."""
    out = list(syllable)
    carrier = None
    done = False
    for i, ch in enumerate(syllable):
        if done or ch not in _VOWELS:
            continue
        if ch in "iu":
            if carrier is not None:
                done = True
            carrier = i
        else:
            done = True
            carrier = i
            if ch == "e" and i >= 1 and syllable[i - 1] == "u" and (i < 2 or syllable[i - 2] not in "jqxy"):
                out[i - 1] = "ü"
    if 1 <= tone <= 4 and carrier is not None:
        out[carrier] = _MARKED[tone][_VOWELS.index(syllable[carrier])]
    return "".join(out)


def is_engine_hanzi(ch):
    """True for the characters the engine's tables take as Chinese."""
    c = ord(ch)
    return (0x4E00 <= c <= 0x9FA5 or 0x3400 <= c <= 0x4DB7 or 0xE817 <= c <= 0xE863
            or 0x2E80 <= c <= 0x2FDF or c == 0xF979 or c == 0x3007)
