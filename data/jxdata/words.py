"""System words: libime's dictionary normalised to the syllable inventory and
weighted by libime's language model blended with an input-method word list."""

import math

from . import costs
from .pinyin import normalise

# Longest word the system dictionary stores, in syllables.
MAX_WORD_SYLLABLES = 11

# Frequency codes are 11-bit costs.
MAX_FREQ_CODE = 2047

# Gram ids are 17-bit, 0 meaning none.
MAX_GRAMS = 131071

# Words the model does not know weigh this much less (log10) than the rarest
# word it knows.
UNKNOWN_WORD_MARGIN = 1.0

# Share of the language model in a word's weight; the rest comes from the
# counts of an input-method word list. The model's corpus is written prose,
# where the words of conversation are rare (你好 has 10^-6, below ninety other
# words typed n-h), while the word list counts what people type.
MODEL_SHARE = 0.85


def normalise_rows(rows, inventory, hanzi, stats):
    """[(word, (syllables...), log10 reading weight)] of the dictionary rows
    that the tables can hold: every syllable in the inventory (after the
    inventory's spelling), one character of the hanzi table per syllable, at
    most 11 syllables, first of duplicates kept."""
    kept = []
    seen = set()
    for word, syllables, weight in rows:
        syllables = tuple(normalise(s) for s in syllables)
        if any(s not in inventory for s in syllables):
            stats["words dropped: syllable outside the inventory"] += 1
            for s in syllables:
                if s not in inventory:
                    stats["words dropped for syllable %s" % s] += 1
            continue
        if len(word) != len(syllables) or any(ch not in hanzi for ch in word):
            stats["words dropped: character not in the hanzi table or count mismatch"] += 1
            continue
        if len(syllables) > MAX_WORD_SYLLABLES:
            stats["words dropped: more than 11 syllables"] += 1
            continue
        key = (word, syllables)
        if key in seen:
            stats["words dropped: duplicate"] += 1
            continue
        seen.add(key)
        kept.append((word, syllables, weight))
    return kept


def read_unigrams(path):
    """{word: (log10 P(w), in vocabulary)} from the exporter's unigram output."""
    table = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            word, value, known = line.rstrip("\n").split("\t")
            table[word] = (float(value), known == "1")
    return table


def word_log10(unigrams):
    """{word: log10 P(w)} with the floor for words outside the vocabulary."""
    known = [v for v, k in unigrams.values() if k]
    floor = min(known) - UNKNOWN_WORD_MARGIN
    return {w: (v if k else floor) for w, (v, k) in unigrams.items()}


def blend_log10(model_log10, usage_counts, model_share=MODEL_SHARE):
    """{word: log10 of share * P_model(w) + (1 - share) * P_usage(w)} for the
    words of model_log10, where P_usage(w) is the word's part of all the
    usage counts (0 for a word they lack)."""
    total = sum(usage_counts.values())
    if total <= 0:
        return dict(model_log10)
    return {w: math.log10(model_share * 10.0 ** v + (1.0 - model_share) * usage_counts.get(w, 0) / total)
            for w, v in model_log10.items()}


def select_grams(weights, limit=MAX_GRAMS):
    """Words ordered by descending weight (log10, ties by text), at most
    `limit`; gram id i + 1 is position i. The weights are the blended ones,
    so that the grams go to the words most likely to be typed, whether the
    language model knows them or not."""
    ranked = sorted((-v, w) for w, v in weights.items())
    return [w for _, w in ranked[:limit]]


def gram_unigram_log10(word, unigrams, weights):
    """The unigram a gram is stored with: the model's own for a word it
    knows (its word pairs are stored against it), else the word's weight."""
    value, known = unigrams[word]
    return value if known else weights[word]


def freq_code(log10_word, log10_reading):
    """Frequency code of a word entry: the cost of P(w) * P(reading | w)."""
    return costs.clamp(costs.cost_of_log10(log10_word + log10_reading), 0, MAX_FREQ_CODE)
