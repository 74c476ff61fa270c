"""Order of the single characters stored under one reading.

A user of simplified Chinese expects the characters of the General Standard
Chinese Characters table (Unihan's kTGHZ2013 field, with the readings it
gives each character) first, then the other characters, and the traditional
forms (characters OpenCC's t2s turns into another character) last. The
frequency codes of the dictionary's words rank them otherwise: libime counts
來 under lai and 開 under kai, and a Cantonese 嘅 comes third under kai.

order_single_characters moves the codes of the single characters of each
reading so that these three groups follow each other, keeping the order
inside each group. Every character keeps its entry (and stays typeable); a
character of the table that t2s also maps (乾, 於) counts as standard only
under the readings the table gives it. Words of two or more characters keep
their codes.
"""

import collections

from . import pinyin, sources, words

STANDARD, OTHER, TRADITIONAL = 0, 1, 2


def standard_readings(unihan):
    """{character: set of inventory spellings} of the readings the General
    Standard Chinese Characters table gives (kTGHZ2013)."""
    table = {}
    for ch, value in unihan["kTGHZ2013"].items():
        for text, _ in sources.unihan_readings("kTGHZ2013", value):
            parsed = pinyin.parse_toned(text)
            if parsed is not None:
                table.setdefault(ch, set()).add(parsed[0])
    return table


def group_of(ch, syllable, standard, traditional):
    """STANDARD, OTHER or TRADITIONAL for a character under one reading."""
    if syllable in standard.get(ch, ()):
        return STANDARD
    if ch in traditional:
        return TRADITIONAL
    return OTHER


def order_single_characters(entries, inventory, standard, traditional, stats=None):
    """Reorders the single characters of every reading in entries ((pinyin
    ids, frequency code, word), changed in place): the standard characters
    keep their codes; each later group starts after the last code of the
    groups before it, with its own order kept (equal codes stay equal, a
    larger code stays larger), at most words.MAX_FREQ_CODE."""
    if stats is None:
        stats = collections.Counter()
    by_reading = {}
    for i, (ids, _, w) in enumerate(entries):
        if len(ids) == 1 and len(w) == 1:
            by_reading.setdefault(ids[0], []).append(i)
    for syl_id, where in by_reading.items():
        syllable = inventory[syl_id]
        where.sort(key=lambda i: (entries[i][1], entries[i][2]))
        groups = collections.defaultdict(list)
        for i in where:
            groups[group_of(entries[i][2], syllable, standard, traditional)].append(i)
        last = -1
        for group in (STANDARD, OTHER, TRADITIONAL):
            prev_code = prev_new = None
            for i in groups[group]:
                ids, code, w = entries[i]
                if prev_new is None:
                    new = max(code, last + 1) if group != STANDARD else code
                elif code == prev_code:
                    new = prev_new
                else:
                    new = max(code, prev_new + 1)
                new = min(new, words.MAX_FREQ_CODE)
                if new != code:
                    entries[i] = (ids, new, w)
                    stats["single characters moved behind the standard ones"] += 1
                prev_code, prev_new = code, new
                last = max(last, new)
    return entries
