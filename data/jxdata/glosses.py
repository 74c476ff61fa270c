"""English glosses: CC-CEDICT turned around, from an English word to the
Chinese words it translates, for the English translation file
(ruzu_engtra.bin, built by data/aux10/build_aux10.py from english_glosses.txt).

A sense gives an English word when, with "to", "a", "an" or "the" in front
and parenthesised remarks dropped, it is one plain word ("to eat" gives eat,
"hello; hi" gives hello and hi). Only Chinese words of the system dictionary
are taken, ordered: senses without a remark first (喂's "hello (when
answering the phone)" after 你好's "hello"), then by the word's weight in the
system dictionary, a later sense of its entry weighing less.
"""

import re

# Chinese words shown for one English word, and the longest English word.
MAX_SHOWN = 3
MAX_ENGLISH = 40
# Log10 weight a sense loses per place after its entry's first (up to 3).
LATER_SENSE = 0.25

_WORD = re.compile(r"^[A-Za-z][a-z]*(?:-[a-z]+)*$")
_REMARK = re.compile(r"\([^)]*\)|\[[^\]]*\]")
_LEAD = re.compile(r"^(?:to|a|an|the) ")


def english_words(sense):
    """(word, has a remark) for each plain word a sense gives."""
    remark = "(" in sense or "[" in sense
    out = []
    for part in sense.split(";"):
        text = _LEAD.sub("", _REMARK.sub("", part).strip())
        text = re.sub(r"\s+", " ", text).strip()
        if _WORD.match(text) and len(text) <= MAX_ENGLISH:
            out.append((text, remark))
    return out


def build(entries, weight, stats=None):
    """Lines "english TAB 词、词、词", ordered by English word (code units).
    weight: log10 weight of each word of the system dictionary."""
    best = {}  # english -> {chinese: key}
    for e in entries:
        w = weight.get(e.text)
        if w is None:
            continue
        for place, sense in enumerate(e.senses):
            for english, remark in english_words(sense):
                key = (remark, -(w - LATER_SENSE * min(place, 3)), e.text)
                words = best.setdefault(english, {})
                if e.text not in words or key < words[e.text]:
                    words[e.text] = key
    lines = []
    for english in sorted(best):
        chosen = sorted(best[english].values())[:MAX_SHOWN]
        lines.append("%s\t%s" % (english, "、".join(k[2] for k in chosen)))
    if stats is not None:
        stats["english glosses"] = len(lines)
    return lines
