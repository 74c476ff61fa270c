"""Character components for the stroke table's component filter, derived
from Unihan's radical-stroke index (kRSUnicode) and the stroke sequences.

A character C indexed under radical r with k further strokes is split when
some form of r (a character Unihan indexes as r with 0 further strokes, such
as 氵 for 水) has a stroke sequence that is the first or the last part of C's
sequence and is exactly k strokes shorter. The other part becomes a component
character when exactly one character with a reading has that stroke
sequence; otherwise it is kept as bare strokes (an "approximate component"
of the builder, keyed by C itself). Nothing else of a character's structure
is known: characters whose radical is enclosing or in the middle stay
unsplit.
"""

# Longest split record the builder accepts, in units.
MAX_PARTS = 38


def parse_rs(value):
    """(radical key, further strokes) of the first kRSUnicode value: the key
    keeps Unihan's simplified-form marks ("149'"), so 讠 and 言 differ."""
    first = value.split(" ")[0]
    radical, _, rest = first.partition(".")
    try:
        return radical, int(rest)
    except ValueError:
        return None


def radical_forms(rs_values, strokes, readings):
    """{radical key: [characters indexed with 0 further strokes]} among the
    characters that have both strokes and readings."""
    forms = {}
    for ch, value in rs_values.items():
        parsed = parse_rs(value)
        if parsed and parsed[1] == 0 and ch in strokes and ch in readings:
            forms.setdefault(parsed[0], []).append(ch)
    for chars in forms.values():
        chars.sort()
    return forms


def _split_one(ch, seq, radical, rest_count, forms, strokes):
    """(radical form, remainder sequence, radical first) or None."""
    best = None
    for form in forms.get(radical, ()):
        if form == ch:
            continue
        fseq = strokes[form]
        if len(fseq) + rest_count != len(seq):
            continue
        if seq.startswith(fseq):
            return form, seq[len(fseq):], True
        if best is None and seq.endswith(fseq):
            best = (form, seq[:len(seq) - len(fseq)], False)
    return best


def build_splits(rs_values, strokes, readings, stats):
    """(split lines, approximate-component lines, components used).

    strokes: {character: stroke letters}; readings: {character: [(syllable,
    tone, cost)]} of the hanzi table. Split lines are "C" + parts with no
    separator; an approximate component is "*C strokes" and stands in a split
    line as "*C".
    """
    by_seq = {}
    for ch, seq in strokes.items():
        if ch in readings:
            by_seq.setdefault(seq, []).append(ch)
    forms = radical_forms(rs_values, strokes, readings)
    splits, approx, used = [], [], set()
    for ch in sorted(strokes):
        if ch not in readings or ch not in rs_values:
            continue
        parsed = parse_rs(rs_values[ch])
        if not parsed or parsed[1] <= 0:
            continue
        found = _split_one(ch, strokes[ch], parsed[0], parsed[1], forms, strokes)
        if found is None:
            stats["component splits: radical not at either end"] += 1
            continue
        form, rest, radical_first = found
        owners = [c for c in by_seq.get(rest, ()) if c != ch]
        if len(owners) == 1:
            rest_part = owners[0]
            used.add(rest_part)
            stats["component splits: two characters"] += 1
        else:
            if len(rest) + 1 > MAX_PARTS:
                continue
            approx.append("*%s %s" % (ch, rest))
            rest_part = "*" + ch
            stats["component splits: character and strokes"] += 1
        used.add(form)
        used.add(ch)
        splits.append(ch + (form + rest_part if radical_first else rest_part + form))
    return splits, approx, used


def code_letter_lines(chars, readings):
    """"C" + letter for the characters whose readings begin with different
    letters: the letter of the most likely reading."""
    lines = []
    for ch in sorted(chars):
        letters = [syl[0] for syl, _, _ in readings.get(ch, ())]
        if len(set(letters)) > 1:
            lines.append(ch + letters[0])
    return lines
