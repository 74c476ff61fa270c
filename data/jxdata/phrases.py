"""Two-word phrases as system words.

The engine's sentence search prices a word by the one word before it. The
language model also knows three-word contexts: P(c | a b) for the pairs a b
it has seen often, where the one word b alone says much less (从 左 到: 到
after 左 alone is 10^-2.6, after 从左 10^-0.4). A phrase a b stored as a word
of its own, with a gram whose word pairs are those three-word contexts,
carries that knowledge into the search: the phrase gram's pair with c is
P(c | a b), and the pair of a word h with the phrase is P(a b | h).
"""

from . import costs, textio, words
from .sources import read_unihan

# Phrases drawn from the model's explicit pairs, the most probable first.
MAX_CANDIDATES = 30000

# Longest phrase text, in characters.
MAX_PHRASE_CHARS = 6

# What the sentence search charges for each word of a sentence (its word
# penalty); a phrase pays it once more, as its two words would.
SPLIT_PENALTY_COST = 60


def read_traditional_forms(path):
    """Characters that Unihan maps to a simplified form other than
    themselves (kSimplifiedVariant)."""
    forms = set()
    for ch, value in read_unihan(path, ("kSimplifiedVariant",))["kSimplifiedVariant"].items():
        for item in value.split(" "):
            if chr(int(item.partition("<")[0][2:], 16)) != ch:
                forms.add(ch)
    return forms


def candidates(pairs, unigrams, dictionary_texts, traditional, limit=MAX_CANDIDATES,
               max_chars=MAX_PHRASE_CHARS):
    """[(a, b)] of the explicit pairs [(a, b, log10 P(b | a))] by descending
    log10 P(a) P(b | a) (ties by text), at most `limit`: the text a + b is
    not a dictionary word, has at most `max_chars` characters and no
    traditional form; of two pairs with the same text the more probable."""
    ranked = []
    for a, b, value in pairs:
        text = a + b
        if text in dictionary_texts or len(text) > max_chars or not traditional.isdisjoint(text):
            continue
        ranked.append((-(unigrams[a][0] + value), text, a, b))
    ranked.sort()
    out = []
    seen = set()
    for _, text, a, b in ranked:
        if text in seen:
            continue
        seen.add(text)
        out.append((a, b))
        if len(out) == limit:
            break
    return out


def read_stats(path):
    """{(a, b): (log10 P(a b), log10 back-off)} from the exporter's phrase
    output."""
    table = {}
    for line in textio.read_lines(path):
        a, b, joint, backoff = line.split("\t")
        table[(a, b)] = (float(joint), float(backoff))
    return table


def entry(a, b, joint, readings):
    """(syllables, frequency code) of the phrase a b: the most likely
    reading of each word, and the cost of the phrase and its readings plus
    the word penalty its split would pay. `readings` maps a word to
    [(syllables, log10 reading weight)]."""
    sa, wa = max(readings[a], key=lambda r: r[1])
    sb, wb = max(readings[b], key=lambda r: r[1])
    code = words.freq_code(joint, wa + wb) + SPLIT_PENALTY_COST
    return tuple(sa) + tuple(sb), costs.clamp(code, 0, words.MAX_FREQ_CODE)
