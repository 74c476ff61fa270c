"""Character readings and stroke sequences."""

import collections
import os
import tempfile
import unittest

from jxdata import chars, costs, sources

INVENTORY = {"chang", "zhang", "xing", "hang", "heng", "me", "ma", "lue", "a"}


def unihan(**fields):
    table = {f: {} for f in sources.UNIHAN_READING_FIELDS}
    for field, values in fields.items():
        table[field].update(values)
    return table


class ReadingFieldTest(unittest.TestCase):
    def test_fields_are_split_into_readings(self):
        cases = [
            ("kMandarin", "zhǎng", [("zhǎng", None)]),
            ("kHanyuPinlu", "zhǎng(1879) cháng(1179)", [("zhǎng", 1879), ("cháng", 1179)]),
            ("kTGHZ2013", "038.110:cháng 466.110:zhǎng", [("cháng", None), ("zhǎng", None)]),
            ("kHanyuPinyin", "20811.060:háng,xìng", [("háng", None), ("xìng", None)]),
            ("kXHC1983", "0758.081,0758.091:ma 0770.150:me*", [("ma", None), ("me", None)]),
        ]
        for field, value, expected in cases:
            with self.subTest(field):
                self.assertEqual(sources.unihan_readings(field, value), expected)


class CharReadingsTest(unittest.TestCase):
    def test_corpus_counts_order_the_readings(self):
        data = unihan(kMandarin={"长": "zhǎng"}, kTGHZ2013={"长": "038.110:cháng 466.110:zhǎng"},
                      kHanyuPinlu={"长": "zhǎng(1879) cháng(1179)"})
        # libime's weights favour chang, but the corpus counts come first.
        got = chars.char_readings("长", data, {"chang": -0.2, "zhang": -0.4}, INVENTORY, collections.Counter())
        self.assertEqual([(s, t) for s, t, _ in got], [("zhang", 3), ("chang", 2)])
        self.assertEqual(got[0][2], costs.cost_of_prob(1879 / 3058))

    def test_libime_weights_without_counts_and_readings_only_libime_knows(self):
        data = unihan(kMandarin={"行": "xíng"}, kTGHZ2013={"行": "131.140:háng 408.120:xíng"})
        got = chars.char_readings("行", data, {"hang": -0.3, "xing": -0.2, "heng": -3.0},
                                  INVENTORY, collections.Counter())
        self.assertEqual([s for s, _, _ in got], ["xing", "hang", "heng"])
        # A reading only libime gives has no tone mark.
        self.assertEqual(got[2][1], 0)

    def test_readings_outside_the_inventory_are_counted_and_dropped(self):
        stats = collections.Counter()
        data = unihan(kMandarin={"嗯": "ńg"}, kTGHZ2013={"嗯": "001.010:ń 002.020:èn"})
        self.assertEqual(chars.char_readings("嗯", data, {}, INVENTORY, stats), [])
        self.assertEqual(stats["unihan readings outside the inventory"], 3)

    def test_dictionary_readings_only_when_no_modern_reading(self):
        data = unihan(kHanyuPinyin={"么": "10033.020:ma,me"}, kMandarin={"乙": "me"},
                      kXHC1983={"乙": "0001.010:ma"})
        got = chars.char_readings("么", data, {}, INVENTORY, collections.Counter())
        self.assertEqual([s for s, _, _ in got], ["ma", "me"])
        self.assertLess(got[0][2], got[1][2])
        got = chars.char_readings("乙", data, {}, INVENTORY, collections.Counter())
        self.assertEqual([s for s, _, _ in got], ["me"])


class StrokeTest(unittest.TestCase):
    def test_choice_prefers_the_last_sequence_of_the_right_length(self):
        self.assertEqual(chars.choose_strokes(["phzhznp", "phshzpn"], 7), "phshzpn")
        self.assertEqual(chars.choose_strokes(["nznnp", "nznpnx"], 5), "nznnp")
        self.assertEqual(chars.choose_strokes(["hs", "hsz"], 9), "hsz")

    def test_rime_file_body_is_read_and_bad_rows_skipped(self):
        text = ("# header\n---\nname: stroke\n...\n\n"
                "中\tszhs\n我\tphzhznp\n我\tphshzpn\n國際\thh\n乙\tz1\n丁\ths\t100\n")
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, "stroke.dict.yaml")
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
            got = sources.read_rime_strokes(path)
        self.assertEqual(got, {"中": ["szhs"], "我": ["phzhznp", "phshzpn"], "丁": ["hs"]})

    def test_table_keeps_engine_characters_and_refuses_long_sequences(self):
        stats = collections.Counter()
        rime = {"中": ["szhs"], "\U00020000": ["hs"], "龘": ["h" * 39], "必": ["nznnp", "nznpn"]}
        got = chars.build_strokes(rime, {"中": "4", "必": "5", "龘": "48"}, stats)
        self.assertEqual(got, {"中": ("szhs", 4), "必": ("nznpn", 5)})
        self.assertEqual(stats["stroke sequences over 38 strokes"], 1)


if __name__ == "__main__":
    unittest.main()
