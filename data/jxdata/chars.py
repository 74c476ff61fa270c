"""Character readings (Unihan and libime) and stroke sequences (rime)."""

from . import costs, pinyin, sources

# Share given to a reading that the weighting source does not count, as a
# fraction of the character's total.
_FLOOR_SHARE = 0.01

# Longest stroke sequence the stroke table stores.
MAX_STROKES = 38


def _toned_readings(unihan, ch):
    """Ordered (text, count or None) of a character's Unihan readings: the
    customary and the 2013 standard readings; the dictionary readings only
    for characters that have neither."""
    modern = []
    for field in ("kMandarin", "kTGHZ2013"):
        if ch in unihan[field]:
            modern += sources.unihan_readings(field, unihan[field][ch])
    if modern:
        return modern
    extra = []
    for field in ("kHanyuPinyin", "kXHC1983"):
        if ch in unihan[field]:
            extra += sources.unihan_readings(field, unihan[field][ch])
    return extra


def char_readings(ch, unihan, libime_weights, inventory, stats):
    """Ordered [(syllable, tone, cost)] of one character, most likely first.

    The syllables are those of Unihan (see _toned_readings) and those libime's
    dictionary gives the character alone. Their shares come from Unihan's
    corpus counts (kHanyuPinlu) where present, else from libime's reading
    weights, else the customary reading dominates; a syllable the chosen
    source does not count gets a small floor share. The tones of a syllable
    share its part by their corpus counts, else equally.
    """
    order = []          # syllables in order of first appearance
    tones = {}          # syllable -> [tone, ...] in order of appearance
    for text, _ in _toned_readings(unihan, ch):
        parsed = pinyin.parse_toned(text)
        if parsed is None or parsed[0] not in inventory:
            stats["unihan readings outside the inventory"] += 1
            continue
        syl, tone = parsed
        if syl not in tones:
            order.append(syl)
            tones[syl] = []
        if tone not in tones[syl]:
            tones[syl].append(tone)
    for syl in libime_weights:
        if syl not in tones:
            order.append(syl)
            tones[syl] = [0]
    if not order:
        return []

    pinlu = {}
    if ch in unihan["kHanyuPinlu"]:
        for text, count in sources.unihan_readings("kHanyuPinlu", unihan["kHanyuPinlu"][ch]):
            parsed = pinyin.parse_toned(text)
            if parsed is not None and parsed[0] in tones:
                pinlu[parsed] = pinlu.get(parsed, 0) + count
    if pinlu:
        raw = {s: sum(c for (ps, _), c in pinlu.items() if ps == s) for s in order}
    elif libime_weights:
        raw = {s: 10.0 ** libime_weights[s] if s in libime_weights else 0.0 for s in order}
    else:
        raw = {s: 1.0 if i == 0 else 0.0 for i, s in enumerate(order)}
    total = sum(raw.values())
    floor = _FLOOR_SHARE * total
    share = {s: (v if v > 0 else floor) for s, v in raw.items()}
    total = sum(share.values())

    result = []
    for rank, syl in enumerate(order):
        syl_tones = tones[syl]
        counts = [pinlu.get((syl, t), 0) for t in syl_tones]
        tone_total = sum(counts)
        for i, tone in enumerate(syl_tones):
            part = counts[i] / tone_total if tone_total else 1.0 / len(syl_tones)
            p = share[syl] / total * max(part, _FLOOR_SHARE)
            result.append((costs.cost_of_prob(p), rank, i, syl, tone))
    result.sort()
    return [(syl, tone, cost) for cost, _, _, syl, tone in result]


def build_readings(unihan, libime_chars, inventory, stats):
    """{character: readings} for every character the engine takes as Chinese
    that has at least one reading in the inventory."""
    candidates = set(ch for field in ("kMandarin", "kTGHZ2013", "kHanyuPinyin", "kXHC1983")
                     for ch in unihan[field])
    candidates |= set(libime_chars)
    table = {}
    for ch in sorted(candidates):
        if not pinyin.is_engine_hanzi(ch):
            continue
        readings = char_readings(ch, unihan, libime_chars.get(ch, {}), inventory, stats)
        if readings:
            table[ch] = readings
    return table


def choose_strokes(sequences, count):
    """The stroke sequence of a character among rime's alternatives: the last
    one whose length is the Unihan stroke count (rime lists the mainland
    order after the main table's), else the last one."""
    matching = [s for s in sequences if len(s) == count]
    return (matching or sequences)[-1]


def build_strokes(rime, irg_counts, stats):
    """{character: (sequence, stroke count)} for the characters the engine
    takes as Chinese."""
    table = {}
    for ch in sorted(rime):
        if not pinyin.is_engine_hanzi(ch):
            continue
        count_text = irg_counts.get(ch)
        count = int(count_text.split(" ")[0]) if count_text else 0
        seq = choose_strokes(rime[ch], count)
        if len(seq) > MAX_STROKES:
            stats["stroke sequences over 38 strokes"] += 1
            continue
        if count and len(seq) != count:
            stats["stroke sequences whose length is not the Unihan count"] += 1
        table[ch] = (seq, count or len(seq))
    return table
