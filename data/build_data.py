#!/usr/bin/env python3
"""Derives the text inputs of the system-data builders from Debian-packaged
open data: libime's dictionary and language model, Unihan, rime's strokes
and rime's simplified pinyin word list.

    build_data.py OUT_DIR --lmexport PATH [--heads N] [--threads N]

Writes the files described in data/formats.md into OUT_DIR (intermediate
exports under OUT_DIR/raw). The output depends only on the installed
packages and data/syllables.txt: two runs give identical bytes.
"""

import argparse
import collections
import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from jxdata import chars, components, costs, pinyin, sources, syllable_model, textio, words  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
SYLLABLES = os.path.join(HERE, "syllables.txt")

# First line of the syllable list: the pinyin table's magic number.
PINYIN_TABLE_MAGIC = 20091118
# First line of the reading list: stored as header value 0 of the hanzi table.
HANZI_DATA_VERSION = 1
# Bigram heads exported by default: the 30,000 most probable first words
# carry about 94% of the model's explicit pairs between grams; every further
# 10,000 heads add about 2% and a third of the export time.
DEFAULT_HEADS = 30000

LICENCE_PACKAGES = ("libime-data", "libime-data-language-model", "unicode-data", "rime-data-stroke",
                    "rime-data-pinyin-simp")


class Step:
    """Prints each step's wall time to stderr."""

    def __init__(self):
        self.t0 = time.monotonic()
        self.last = self.t0

    def done(self, name):
        now = time.monotonic()
        print("  %-28s %6.1f s" % (name, now - self.last), file=sys.stderr)
        self.last = now


def run_lmexport(tool, args):
    subprocess.run([tool] + [str(a) for a in args], check=True)


def write_syllable_files(out, inventory, entries):
    textio.write_lines(os.path.join(out, "pinyin_syllables.txt"),
                       [str(PINYIN_TABLE_MAGIC)] + inventory + [chr(ord("A") + k) for k in range(26)])
    uni, bi = syllable_model.syllable_costs(entries, inventory)
    textio.write_lines(os.path.join(out, "pinyin_unigram.txt"),
                       ["Prob(%s)\t%d\t%.6g" % (s, uni[i], costs.COST_BASE ** uni[i])
                        for i, s in enumerate(inventory)])
    # "Prob(X|Y)": the value of X following Y.
    lines = []
    for y, sy in enumerate(inventory):
        for x, sx in enumerate(inventory):
            lines.append("Prob(%s|%s)\t%d\t%.6g" % (sx, sy, bi[y][x], costs.COST_BASE ** bi[y][x]))
    textio.write_lines(os.path.join(out, "pinyin_bigram.txt"), lines)


def write_char_files(out, readings, strokes, stats):
    lines = [str(HANZI_DATA_VERSION)]
    for ch in sorted(readings):
        for syl, tone, cost in readings[ch]:
            lines.append("%s%s\t%s\t%d" % (ch, syl, pinyin.render_toned(syl, tone), cost))
    textio.write_lines(os.path.join(out, "hanzi_readings.txt"), lines, bom=True)
    stats["hanzi readings"] = len(lines) - 1

    lines = []
    for ch in sorted(strokes):
        if ch not in readings:
            stats["stroke characters left out: no reading"] += 1
            continue
        seq, count = strokes[ch]
        toned = []
        for syl, tone, _ in readings[ch]:
            text = pinyin.render_toned(syl, tone)
            if text not in toned:
                toned.append(text)
        lines.append('%s,%s,"%s",%d' % (ch, seq, ",".join(toned), count))
    textio.write_lines(os.path.join(out, "char_strokes.txt"), lines, bom=True)
    stats["stroke characters"] = len(lines)


def write_component_files(out, rs_values, readings, strokes, stats):
    """The split file (approximate components first: a split line uses
    them) and the code letters of its ambiguous components."""
    seqs = {ch: seq for ch, (seq, _) in strokes.items() if ch in readings}
    splits, approx, used = components.build_splits(rs_values, seqs, readings, stats)
    textio.write_lines(os.path.join(out, "char_splits.txt"), approx + splits, bom=True)
    letters = components.code_letter_lines(used, readings)
    textio.write_lines(os.path.join(out, "component_letters.txt"), letters, bom=True)
    stats["component splits"] = len(splits)
    stats["component code letters"] = len(letters)


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("out_dir")
    ap.add_argument("--lmexport", required=True, help="path of the jx_lmexport tool")
    ap.add_argument("--heads", type=int, default=DEFAULT_HEADS, help="bigram heads to export")
    ap.add_argument("--threads", type=int, default=os.cpu_count() or 1)
    ap.add_argument("--pinyindict", default="libime_pinyindict", help="libime's dictionary tool")
    args = ap.parse_args(argv)

    out = os.path.abspath(args.out_dir)
    raw = os.path.join(out, "raw")
    os.makedirs(raw, exist_ok=True)
    stats = collections.Counter()
    step = Step()

    inventory = pinyin.load_inventory(SYLLABLES)
    inv_set = set(inventory)
    syl_id = {s: i for i, s in enumerate(inventory)}

    dump = os.path.join(raw, "sc_dict.txt")
    sources.dump_libime_dict(sources.LIBIME_DICT, dump, args.pinyindict)
    rows, bad = sources.read_libime_dump(dump)
    stats["libime dictionary rows"] = len(rows)
    stats["libime dictionary rows unreadable"] = bad
    step.done("libime dictionary")

    unihan = sources.read_unihan(sources.UNIHAN_READINGS, sources.UNIHAN_READING_FIELDS)
    irg_fields = sources.read_unihan(sources.UNIHAN_IRG, ("kTotalStrokes", "kRSUnicode"))
    irg = irg_fields["kTotalStrokes"]
    rime = sources.read_rime_strokes(sources.RIME_STROKE)
    step.done("Unihan and rime")

    # Per-character reading weights of libime: its one-character words.
    libime_chars = {}
    for word, syls, weight in rows:
        if len(word) == 1 and len(syls) == 1:
            syl = pinyin.normalise(syls[0])
            if syl in inv_set:
                libime_chars.setdefault(word, {})[syl] = weight
    readings = chars.build_readings(unihan, libime_chars, inv_set, stats)
    strokes = chars.build_strokes(rime, irg, stats)
    stats["hanzi characters"] = len(readings)
    write_char_files(out, readings, strokes, stats)
    write_component_files(out, irg_fields["kRSUnicode"], readings, strokes, stats)
    step.done("characters and strokes")

    kept = words.normalise_rows(rows, inv_set, readings, stats)
    word_list = sorted(set(w for w, _, _ in kept))
    textio.write_lines(os.path.join(raw, "words.txt"), word_list)
    run_lmexport(args.lmexport, ["unigram", sources.LIBIME_LM, os.path.join(raw, "words.txt"),
                                 os.path.join(raw, "lm_unigram.txt")])
    unigrams = words.read_unigrams(os.path.join(raw, "lm_unigram.txt"))
    usage = sources.read_rime_word_counts(sources.RIME_PINYIN_SIMP)
    log10_of = words.blend_log10(words.word_log10(unigrams), usage)
    grams = words.select_grams(unigrams)
    gram_id = {w: i + 1 for i, w in enumerate(grams)}
    stats["words outside the language model"] = sum(1 for _, k in unigrams.values() if not k)
    stats["words counted by the input-method word list"] = sum(1 for w in unigrams if w in usage)
    step.done("word weights")

    entries = []
    for word, syls, weight in kept:
        ids = tuple(syl_id[s] for s in syls)
        entries.append((ids, words.freq_code(log10_of[word], weight), word))
    entries.sort()
    textio.write_lines(os.path.join(out, "words.txt"),
                       ["%s\t%s\t%d\t%d" % (w, "'".join(inventory[i] for i in ids), code, gram_id.get(w, 0))
                        for ids, code, w in entries], bom=True)
    stats["words"] = len(entries)
    stats["distinct word texts"] = len(word_list)
    stats["grams"] = len(grams)

    prob_entries = [(tuple(syl_id[s] for s in syls), 10.0 ** (log10_of[w] + weight))
                    for w, syls, weight in kept]
    write_syllable_files(out, inventory, prob_entries)
    step.done("words and syllable tables")

    grams_path = os.path.join(raw, "grams.txt")
    textio.write_lines(grams_path, grams)
    pairs_raw = os.path.join(raw, "lm_pairs.txt")
    backoff_raw = os.path.join(raw, "lm_backoff.txt")
    run_lmexport(args.lmexport, ["pairs", sources.LIBIME_LM, grams_path, args.heads, args.threads,
                                 pairs_raw, backoff_raw])
    step.done("word pairs (%d heads)" % min(args.heads, len(grams)))

    backoff = {}
    for line in textio.read_lines(backoff_raw):
        w, value = line.split("\t")
        backoff[w] = costs.cost_of_log10(float(value))
    textio.write_lines(os.path.join(out, "grams.txt"),
                       ["%s\t%d\t%d" % (w, costs.cost_of_log10(unigrams[w][0]), backoff.get(w, 0))
                        for w in grams], bom=True)
    pair_lines = []
    for line in textio.read_lines(pairs_raw):
        w1, w2, value = line.split("\t")
        pair_lines.append("%s\t%s\t%d" % (w1, w2, costs.cost_of_log10(float(value))))
    textio.write_lines(os.path.join(out, "word_pairs.txt"), pair_lines, bom=True)
    stats["bigram heads"] = min(args.heads, len(grams))
    stats["back-offs"] = len(backoff)
    stats["word pairs"] = len(pair_lines)

    # No openly licensed surname list is packaged; the file stays empty.
    textio.write_lines(os.path.join(out, "surnames.txt"), [])
    stats["surnames"] = 0

    lic = os.path.join(out, "licenses")
    os.makedirs(lic, exist_ok=True)
    for pkg in LICENCE_PACKAGES:
        shutil.copyfile("/usr/share/doc/%s/copyright" % pkg, os.path.join(lic, pkg + ".copyright"))

    textio.write_lines(os.path.join(out, "build_report.txt"),
                       ["%s\t%d" % (k, stats[k]) for k in sorted(stats)])
    step.done("pairs, grams, report")
    print("  %-28s %6.1f s" % ("total", time.monotonic() - step.t0), file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
