"""The one cost scale of the system data.

Every cost the data build writes (word frequency codes, unigram, back-off and
pair costs, syllable and reading costs) is an integer on one scale: each unit
stands for a factor 0.985 of probability, so cost = ln p / ln 0.985, about
66 times the negative natural log. Smaller is more likely.
"""

import math

COST_BASE = 0.985

_LN_BASE = math.log(COST_BASE)
_LN_10 = math.log(10.0)


def cost_of_ln(ln_p):
    """Cost of a probability given by its natural log, rounded to an integer."""
    return int(round(ln_p / _LN_BASE))


def cost_of_log10(log10_p):
    """Cost of a probability given by its base-10 log (the language model's)."""
    return cost_of_ln(log10_p * _LN_10)


def cost_of_prob(p):
    """Cost of a probability; p must be above 0."""
    return cost_of_ln(math.log(p))


def clamp(value, low, high):
    return max(low, min(high, value))
