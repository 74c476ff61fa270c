"""Syllable unigram and bigram costs of the pinyin table, estimated from the
weighted word list.

A word entry of probability p adds p to the count of each of its syllables
and to each syllable pair inside it. Across word boundaries the next word is
taken as independent of the last: the pair (last syllable a, first syllable
b) gets P(word ends in a) * P(word starts with b). P(b | a) is the pair count
over all pairs starting with a.
"""

import math

from . import costs

# The table's costs lie between 0 and 1,250; 0 marks a missing value in its
# first and last entries, so real costs start at 1.
MIN_COST = 1
MAX_COST = 1250


def syllable_costs(entries, inventory):
    """(unigram costs [n], bigram costs [n][n]) for the n syllables of the
    inventory; bigram[a][b] is the cost of b following a. `entries` are
    (syllable ids, probability)."""
    n = len(inventory)
    uni = [0.0] * n
    first = [0.0] * n
    last = [0.0] * n
    inner = [[0.0] * n for _ in range(n)]
    for ids, p in entries:
        for i, s in enumerate(ids):
            uni[s] += p
            if i:
                inner[ids[i - 1]][s] += p
        first[ids[0]] += p
        last[ids[-1]] += p

    total_uni = sum(uni)
    total_first = sum(first)
    uni_costs = [_cost(u / total_uni) for u in uni]
    bi_costs = []
    for a in range(n):
        row = [inner[a][b] + last[a] * first[b] / total_first for b in range(n)]
        row_total = sum(row)
        bi_costs.append([_cost(v / row_total) if row_total else MAX_COST for v in row])
    return uni_costs, bi_costs


def _cost(p):
    if p <= 0.0:
        return MAX_COST
    return costs.clamp(costs.cost_of_ln(math.log(p)), MIN_COST, MAX_COST)
