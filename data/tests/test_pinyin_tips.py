"""The table of commonly misread words and its check against the dictionary."""

import collections
import os
import tempfile
import unittest

from jxdata import pinyin, pinyin_tips

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.dirname(HERE)
INVENTORY = {"yun", "niang", "rang", "zao", "yi", "zhi", "cu", "guang", "kuang"}
READINGS = {"酝酿": {("yun", "niang")}, "造诣": {("zao", "yi")}, "粗犷": {("cu", "guang")}}


def table(*lines):
    with tempfile.NamedTemporaryFile("w", encoding="utf-8", suffix=".txt", delete=False) as f:
        f.write("# comment\n\n" + "".join(line + "\n" for line in lines))
    try:
        return pinyin_tips.read_table(f.name)
    finally:
        os.unlink(f.name)


class CheckTest(unittest.TestCase):
    def test_a_good_row_gives_the_typed_and_the_right_reading(self):
        rows = pinyin_tips.check(table("yun'rang\t酝酿\t酝酿(yùn niàng)"), INVENTORY, READINGS)
        self.assertEqual(rows, [(["yun", "rang"], "酝酿", "酝酿(yùn niàng)", ("yun", "niang"))])
        self.assertEqual(pinyin_tips.text_lines(rows), ["yun'rang\t酝酿\t酝酿(yùn niàng)"])

    def test_rows_the_dictionary_does_not_confirm_are_refused(self):
        cases = [
            ("right reading not the dictionary's", "yun'rang\t酝酿\t酝酿(yùn ràng)"),
            ("typed reading is the right one", "yun'niang\t酝酿\t酝酿(yùn niàng)"),
            ("word not in the dictionary", "yun'rang\t酝让\t酝让(yùn ràng)"),
            ("typed syllable outside the inventory", "yun'rrang\t酝酿\t酝酿(yùn niàng)"),
            ("one syllable per character", "yun\t酝酿\t酝酿(yùn niàng)"),
            ("shown text names another word", "yun'rang\t酝酿\t造诣(yùn niàng)"),
            ("shown reading not in parentheses", "yun'rang\t酝酿\t酝酿 yùn niàng"),
            ("shown reading not syllables", "yun'rang\t酝酿\t酝酿(yùn-niàng)"),
        ]
        for what, line in cases:
            with self.subTest(what):
                with self.assertRaisesRegex(ValueError, r":3: "):
                    pinyin_tips.check(table(line), INVENTORY, READINGS, "t")

    def test_a_typed_reading_given_twice_is_refused(self):
        # The engine's lookup reaches one word per typed reading.
        rows = table("zao'zhi\t造诣\t造诣(zào yì)", "zao'zhi\t粗犷\t粗犷(cū guǎng)")
        with self.assertRaisesRegex(ValueError, "also given on line 3"):
            pinyin_tips.check(rows, INVENTORY | {"zao", "zhi"}, READINGS)

    def test_a_line_without_three_fields_is_refused(self):
        with self.assertRaisesRegex(ValueError, ":3: expected"):
            table("yun'rang\t酝酿")

    def test_misread_words_are_priced_below_their_reading(self):
        rows = pinyin_tips.check(table("yun'rang\t酝酿\t酝酿(yùn niàng)", "cu'kuang\t粗犷\t粗犷(cū guǎng)"),
                                 INVENTORY, READINGS)
        got = pinyin_tips.misread_entries(rows, {"酝酿": 771, "粗犷": 2000})
        self.assertEqual(got, [(["yun", "rang"], 771 + pinyin_tips.MISREAD_PENALTY, "酝酿"),
                               (["cu", "kuang"], 2047, "粗犷")])

    def test_a_misread_word_comes_after_the_commonest_word_of_the_typed_reading(self):
        rows = pinyin_tips.check(table("yun'rang\t酝酿\t酝酿(yùn niàng)", "cu'kuang\t粗犷\t粗犷(cū guǎng)"),
                                 INVENTORY, READINGS)
        # 酝酿 at 700 would be 800; the word read yun rang is at 820.
        got = pinyin_tips.misread_entries(rows, {"酝酿": 700, "粗犷": 700}, {("yun", "rang"): 820})
        self.assertEqual(got, [(["yun", "rang"], 821, "酝酿"), (["cu", "kuang"], 800, "粗犷")])
        got = pinyin_tips.misread_entries(rows, {"酝酿": 700, "粗犷": 700}, {("yun", "rang"): 2047})
        self.assertEqual(got[0], (["yun", "rang"], 2047, "酝酿"))

    def test_misread_words_join_the_entries_and_the_rows_are_written(self):
        lines = ["yun'rang\t酝酿\t酝酿(yùn niàng)"]
        syl_id = {s: i for i, s in enumerate(sorted(INVENTORY))}
        # A word read yun rang, commoner than the misread 酝酿 would be.
        entries = [((syl_id["yun"], syl_id["niang"]), 771, "酝酿"), ((syl_id["yun"], syl_id["rang"]), 900, "云让"),
                   ((syl_id["yun"], syl_id["rang"]), 880, "运让")]
        stats = collections.Counter()
        with tempfile.TemporaryDirectory() as out:
            path = os.path.join(out, "table.txt")
            with open(path, "w", encoding="utf-8") as f:
                f.write("\n".join(lines) + "\n")
            added = pinyin_tips.add_misread_words(path, out, INVENTORY, syl_id,
                                                  {"酝酿": [(("yun", "niang"), -0.1)]}, entries, stats)
            with open(os.path.join(out, "pinyin_tips.txt"), encoding="utf-8-sig") as f:
                self.assertEqual(f.read().splitlines(), lines)
        misread = (syl_id["yun"], syl_id["rang"])
        self.assertEqual(added, {(misread, "酝酿")})
        self.assertIn((misread, 881, "酝酿"), entries)
        self.assertEqual(stats["pinyin tips"], 1)


class ShippedTableTest(unittest.TestCase):
    """The committed table, as far as it can be checked without the
    dictionary (the data build checks the rest)."""

    def test_the_table_is_large_well_formed_and_has_one_word_per_typed_reading(self):
        inventory = set(pinyin.load_inventory(os.path.join(DATA, "syllables.txt")))
        rows = pinyin_tips.read_table(os.path.join(DATA, "pinyin_tips.txt"))
        self.assertGreaterEqual(len(rows), 150)
        # Every word's own reading, as its shown text gives it, stands in for
        # the dictionary here.
        readings = {}
        for _, _, word, shown in rows:
            spelled = shown[len(word) + 1:-1].split(" ")
            readings[word] = {tuple(pinyin.parse_toned(s)[0] for s in spelled)}
        checked = pinyin_tips.check(rows, inventory, readings)
        self.assertIn((["yun", "rang"], "酝酿", "酝酿(yùn niàng)", ("yun", "niang")), checked)


if __name__ == "__main__":
    unittest.main()
