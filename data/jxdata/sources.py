"""Readers of the packaged open data the pipeline starts from."""

import bz2
import subprocess

LIBIME_DICT = "/usr/share/libime/sc.dict"
LIBIME_LM = "/usr/lib/x86_64-linux-gnu/libime/zh_CN.lm"
UNIHAN_READINGS = "/usr/share/unicode/Unihan_Readings.txt.bz2"
UNIHAN_IRG = "/usr/share/unicode/Unihan_IRGSources.txt.bz2"
UNIHAN_VARIANTS = "/usr/share/unicode/Unihan_Variants.txt.bz2"
RIME_STROKE = "/usr/share/rime-data/stroke.dict.yaml"
RIME_PINYIN_SIMP = "/usr/share/rime-data/pinyin_simp.dict.yaml"
# OpenCC's traditional-to-simplified character table (the one its t2s
# conversion applies to single characters), a marisa-trie file.
OPENCC_TS_CHARACTERS = "/usr/share/opencc/TSCharacters.ocd2"

UNIHAN_READING_FIELDS = ("kMandarin", "kTGHZ2013", "kHanyuPinlu", "kHanyuPinyin", "kXHC1983")


def dump_libime_dict(dict_path, out_path, tool="libime_pinyindict"):
    """Dumps libime's binary pinyin dictionary to text with its own tool.
    Lines are "word pinyin log10-weight", pinyin syllables joined by "'"."""
    subprocess.run([tool, "-d", dict_path, out_path], check=True)


def read_libime_dump(path):
    """(word, [syllables], log10 P(reading|word)) per line of a dump, in file
    order; lines that do not have three fields are counted and skipped."""
    rows = []
    bad = 0
    with open(path, encoding="utf-8") as f:
        for line in f:
            parts = line.rstrip("\n").split(" ")
            if len(parts) != 3 or not parts[0] or not parts[1]:
                bad += 1
                continue
            try:
                weight = float(parts[2])
            except ValueError:
                bad += 1
                continue
            rows.append((parts[0], parts[1].split("'"), weight))
    return rows, bad


def dump_opencc_dict(ocd2_path, out_path, tool="opencc_dict"):
    """Dumps one of OpenCC's binary dictionaries to text with its own tool.
    Lines are "key TAB value value ...", the conversion's choice first."""
    subprocess.run([tool, "-i", ocd2_path, "-o", out_path, "-f", "ocd2", "-t", "text"], check=True)


def read_traditional_characters(path):
    """The characters a dump of OpenCC's TSCharacters turns into another
    character: the traditional forms (來 to 来, 乾 to 干). A key whose first
    value is itself (覆, 阪) is a simplified character as well."""
    forms = set()
    with open(path, encoding="utf-8") as f:
        for line in f:
            key, _, values = line.rstrip("\n").partition("\t")
            first = values.split(" ")[0]
            if len(key) == 1 and first and first != key:
                forms.add(key)
    return forms


def read_unihan(path, fields):
    """{field: {character: value}} for the requested Unihan fields."""
    wanted = set(fields)
    out = {f: {} for f in fields}
    with bz2.open(path, "rt", encoding="utf-8") as f:
        for line in f:
            if line.startswith("#"):
                continue
            parts = line.rstrip("\n").split("\t")
            if len(parts) != 3 or parts[1] not in wanted:
                continue
            out[parts[1]][chr(int(parts[0][2:], 16))] = parts[2]
    return out


def unihan_readings(field, value):
    """The tone-marked readings of one Unihan reading field, in order, with a
    count where the field gives one (kHanyuPinlu), else None."""
    readings = []
    for item in value.split(" "):
        if field == "kHanyuPinlu":
            text, _, count = item.partition("(")
            readings.append((text, int(count.rstrip(")"))))
            continue
        if field in ("kTGHZ2013", "kHanyuPinyin", "kXHC1983"):
            item = item.partition(":")[2]
        for text in item.split(","):
            text = text.rstrip("*")
            if text:
                readings.append((text, None))
    return readings


def rime_body_rows(path):
    """The TAB-separated fields of each row of a rime dictionary's body (the
    lines after the "..." line)."""
    in_body = False
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not in_body:
                in_body = line == "..."
                continue
            yield line.split("\t")


def read_rime_word_counts(path):
    """{word: summed weight of its rows} from a rime pinyin dictionary whose
    rows are "word TAB pinyin TAB weight"; rows without a whole-number weight
    are skipped."""
    counts = {}
    for parts in rime_body_rows(path):
        if len(parts) < 3 or not parts[0] or not parts[2].isdigit():
            continue
        counts[parts[0]] = counts.get(parts[0], 0) + int(parts[2])
    return counts


def read_rime_strokes(path):
    """{character: [stroke sequences in file order]} from rime's stroke
    dictionary: TSV rows after the "..." line, "hspnz" letters."""
    strokes = {}
    for parts in rime_body_rows(path):
        if len(parts) < 2 or len(parts[0]) != 1 or not parts[1]:
            continue
        if parts[1].strip("hspnz"):
            continue
        strokes.setdefault(parts[0], []).append(parts[1])
    return strokes
