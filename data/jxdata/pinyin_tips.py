"""The authored table of commonly misread words (data/pinyin_tips.txt):
checked against the pinyin dictionary, it gives the pinyin-tip table's rows
and the misread readings the system dictionary adds to its words."""

import os
import re

from . import pinyin, textio, words

# A misread reading is priced this many cost units above the word's
# commonest reading (a factor of about 0.22), and always after the commonest
# word whose own reading is the typed one: a tip is for the misreading and
# never displaces the word that is right for what was typed (typing huxu
# gives 胡须 before 呼吁, read hu yu).
MISREAD_PENALTY = 100
MAX_SYLLABLES = 7  # of a typed reading, and units of a word: the tip table's fields

_SHOWN = re.compile(r"^(?P<word>[^()]+)\((?P<reading>[^()]+)\)$")


def read_table(path):
    """[(line number, typed syllables, word, shown text)] of the table; '#'
    lines and empty lines are skipped."""
    rows = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, start=1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            fields = line.split("\t")
            if len(fields) != 3:
                raise ValueError("%s:%d: expected typed reading, word, shown text" % (path, number))
            rows.append((number, fields[0].split("'"), fields[1], fields[2]))
    return rows


def check(rows, inventory, readings_of, path="pinyin_tips.txt"):
    """The rows as (typed syllables, word, shown text, right syllables).

    readings_of maps a word to its readings in the pinyin dictionary (tuples
    of syllables). Raises ValueError naming the line unless the word is in
    the dictionary, the shown text is the word followed by a tone-marked
    reading in parentheses that is one of the word's readings there, the
    typed reading is not one of them and has only syllables of the
    inventory, one per character, and no typed reading is given twice."""
    out, seen = [], {}
    for number, typed, word, shown in rows:
        def fail(what):
            raise ValueError("%s:%d: %s" % (path, number, what))
        if any(s not in inventory for s in typed):
            fail("a typed syllable is not in the inventory")
        if len(typed) != len(word) or not 1 <= len(word) <= MAX_SYLLABLES:
            fail("the word needs one typed syllable per character, 1 to %d" % MAX_SYLLABLES)
        if word not in readings_of:
            fail("the word is not in the pinyin dictionary")
        match = _SHOWN.match(shown)
        if not match or match.group("word") != word:
            fail("the shown text is not the word and its reading in parentheses")
        right = [pinyin.parse_toned(s) for s in match.group("reading").split(" ")]
        if any(r is None for r in right):
            fail("the shown reading is not tone-marked syllables separated by spaces")
        right = tuple(s for s, _ in right)
        if right not in readings_of[word]:
            fail("the shown reading is not the word's reading in the pinyin dictionary")
        if tuple(typed) in readings_of[word]:
            fail("the typed reading is one of the word's readings in the pinyin dictionary")
        key = "'".join(typed)
        if key in seen:
            fail("the typed reading is also given on line %d" % seen[key])
        seen[key] = number
        out.append((typed, word, shown, right))
    return out


def text_lines(tips):
    """Lines of pinyin_tips.txt in data-work: typed reading, word, shown text."""
    return ["%s\t%s\t%s" % ("'".join(typed), word, shown) for typed, word, shown, _ in tips]


def misread_entries(tips, code_of, typed_code_of=None):
    """(typed syllables, frequency code, word) for the system dictionary:
    the word under its misread reading, MISREAD_PENALTY above the code of its
    commonest reading (code_of: word -> that code) and at least one above the
    code of the commonest word stored under the typed reading (typed_code_of:
    tuple of typed syllables -> that code, absent when none is), at most
    words.MAX_FREQ_CODE."""
    typed_code_of = typed_code_of or {}
    out = []
    for typed, word, _, _ in tips:
        code = code_of[word] + MISREAD_PENALTY
        if tuple(typed) in typed_code_of:
            code = max(code, typed_code_of[tuple(typed)] + 1)
        out.append((typed, min(words.MAX_FREQ_CODE, code), word))
    return out


def add_misread_words(table, out, inventory, syl_id, readings_of, entries, stats):
    """Checks the table against the dictionary (readings_of: word -> [(syllables,
    weight)]), writes its rows to OUT/pinyin_tips.txt and adds each word under
    its misread reading to entries ((pinyin ids, frequency code, word)). Returns
    the added (pinyin ids, word) pairs: they get no gram, since the sentence
    search should not build on a misreading."""
    rows = read_table(table)
    wanted = {word for _, _, word, _ in rows}
    tips = check(rows, inventory, {w: {s for s, _ in readings_of[w]} for w in wanted if w in readings_of}, table)
    code_of = {}
    typed_ids = {tuple(syl_id[s] for s in typed): tuple(typed) for typed, _, _, _ in tips}
    typed_code_of = {}
    for ids, code, w in entries:
        if w in wanted:
            code_of[w] = min(code, code_of.get(w, code))
        typed = typed_ids.get(ids)
        if typed is not None:
            typed_code_of[typed] = min(code, typed_code_of.get(typed, code))
    added = set()
    for typed, code, w in misread_entries(tips, code_of, typed_code_of):
        ids = tuple(syl_id[s] for s in typed)
        entries.append((ids, code, w))
        added.add((ids, w))
    textio.write_lines(os.path.join(out, "pinyin_tips.txt"), text_lines(tips), bom=True)
    stats["pinyin tips"] = len(tips)
    return added
