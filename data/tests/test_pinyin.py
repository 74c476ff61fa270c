"""The committed syllable inventory and the spelling rules around it."""

import os
import unittest

from jxdata import pinyin

INVENTORY = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "syllables.txt")


class InventoryTest(unittest.TestCase):
    def test_committed_list_is_413_unique_sorted_syllables_in_inventory_spelling(self):
        with open(INVENTORY, "rb") as f:
            raw = f.read()
        self.assertTrue(raw.endswith(b"\n"))
        lines = raw.decode("ascii").split("\n")[:-1]
        self.assertEqual(len(lines), 413)
        self.assertEqual(len(set(lines)), 413)
        # Sorted by code unit, which is the order of the pinyin ids.
        self.assertEqual(lines, sorted(lines))
        for s in lines:
            self.assertRegex(s, r"^[a-z]{1,7}$")
        # u-umlaut is v, u-umlaut-e is ue.
        for s in ("lv", "nv", "lue", "nue", "zhuang", "a", "zuo"):
            self.assertIn(s, lines)
        for s in ("lve", "nve", "lu:", "m", "n", "ng", "r"):
            self.assertNotIn(s, lines)
        self.assertEqual(pinyin.load_inventory(INVENTORY), lines)

    def test_bad_lists_are_refused(self):
        good = pinyin.load_inventory(INVENTORY)
        cases = {
            "412 entries": good[:-1],
            "414 entries": good + ["zzz"],
            "duplicate": good[:-1] + [good[-2]],
            "source spelling": sorted(good[:-1] + ["lve"]),
            "unsorted": [good[1], good[0]] + good[2:],
            "upper case": ["A"] + good[1:],
            "too long": good[:-1] + ["zzzzzzzz"],
        }
        for name, syllables in cases.items():
            with self.subTest(name):
                with self.assertRaises(ValueError):
                    pinyin.check_inventory(syllables)


class ToneTest(unittest.TestCase):
    def test_parse_toned(self):
        cases = [
            ("zhǎng", ("zhang", 3)), ("cháng", ("chang", 2)), ("me", ("me", 0)),
            ("lüè", ("lue", 4)), ("nüè", ("nue", 4)), ("nǚ", ("nv", 3)), ("lǜ", ("lv", 4)),
            ("lü", ("lv", 0)), ("hǎǒ", None), ("ê̄", None), ("", None), ("Zhang", None),
        ]
        for text, expected in cases:
            with self.subTest(text):
                self.assertEqual(pinyin.parse_toned(text), expected)

    def test_render_places_the_mark_as_the_engine_does(self):
        cases = [
            ("lue", 4, "lüè"), ("jue", 2, "jué"), ("yue", 4, "yuè"), ("liu", 2, "liú"),
            ("gui", 4, "guì"), ("lv", 3, "lǚ"), ("lv", 0, "lv"), ("hao", 3, "hǎo"),
            ("zhuang", 1, "zhuāng"), ("er", 2, "ér"),
        ]
        for syl, tone, expected in cases:
            with self.subTest(syl=syl, tone=tone):
                self.assertEqual(pinyin.render_toned(syl, tone), expected)

    def test_every_syllable_and_tone_round_trips(self):
        for syl in pinyin.load_inventory(INVENTORY):
            for tone in range(5):
                with self.subTest(syl=syl, tone=tone):
                    self.assertEqual(pinyin.parse_toned(pinyin.render_toned(syl, tone)), (syl, tone))

    def test_engine_hanzi_ranges(self):
        for ch, expected in [("中", True), ("〇", True), ("㐀", True), ("\u9fa5", True), ("\u9fa6", False),
                             ("\U00020000", False), ("a", False), ("，", False)]:
            with self.subTest(ch=ch):
                self.assertEqual(pinyin.is_engine_hanzi(ch), expected)


if __name__ == "__main__":
    unittest.main()
