"""Components derived from the radical index and the stroke sequences."""

import collections
import unittest

from jxdata import components

# Stroke letters as in the stroke file; readings as (syllable, tone, cost).
STROKES = {
    "氵": "nnz", "水": "szpn", "可": "hszsz", "河": "nnzhszsz",
    "女": "znh", "好": "znhzsh", "子": "zsh", "孑": "zsh",
    "阝": "zs", "邓": "znzs", "又": "zn",
    "囗": "szh", "国": "szhhshnh",
    "讠": "nz", "说": "nzpsszhpz",
}
READINGS = {ch: [("x", 0, 0)] for ch in STROKES}
READINGS["阝"] = [("fu", 0, 10), ("yi", 0, 20)]
READINGS["说"] = [("shuo", 0, 10), ("shui", 0, 20), ("yue", 0, 30)]
RS = {
    "氵": "85.0", "水": "85.0", "可": "30.2", "河": "85.5",
    "女": "38.0", "好": "38.3", "子": "39.0", "孑": "39.0",
    "阝": "163.0", "邓": "163'.2", "又": "29.0",
    "囗": "31.0", "国": "31.5",
    "讠": "149'.0", "说": "149'.7",
}


class SplitTest(unittest.TestCase):
    def build(self, strokes=STROKES, readings=READINGS, rs=RS):
        stats = collections.Counter()
        splits, approx, used = components.build_splits(rs, strokes, readings, stats)
        return {line[0]: line[1:] for line in splits}, approx, used, stats

    def test_splits_by_the_radical_form_at_either_end(self):
        splits, approx, used, stats = self.build()
        cases = [
            ("河", "氵可"),      # radical form first, the rest one character
            ("好", "女*好"),     # the rest is shared by 子 and 孑: kept as strokes
            ("国", "囗*国"),     # enclosure whose strokes begin the sequence
        ]
        for ch, parts in cases:
            with self.subTest(ch):
                self.assertEqual(splits.get(ch), parts)
        self.assertIn("*好 zsh", approx)
        self.assertIn("*国 hshnh", approx)
        self.assertTrue({"氵", "可", "女"} <= used)

    def test_radical_marks_and_stroke_counts_must_agree(self):
        splits, _, _, stats = self.build()
        # 邓 is indexed under the simplified mark 163' that no form carries.
        self.assertNotIn("邓", splits)
        # A form whose length does not leave the indexed stroke count is not used.
        rs = dict(RS, 河="85.4")
        splits, _, _, _ = self.build(rs=rs)
        self.assertNotIn("河", splits)
        # Radical forms and characters without further strokes are not split.
        self.assertNotIn("氵", splits)
        self.assertGreater(stats["component splits: two characters"], 0)

    def test_radical_form_at_the_end(self):
        rs = dict(RS, 邓="163.2")
        splits, _, _, _ = self.build(rs=rs)
        self.assertEqual(splits.get("邓"), "又阝")

    def test_code_letters_only_for_ambiguous_components(self):
        lines = components.code_letter_lines({"阝", "说", "河", "氵"}, READINGS)
        self.assertEqual(lines, ["说s", "阝f"])
        # Readings that share their first letter settle it without a line.
        lines = components.code_letter_lines({"阝"}, dict(READINGS, 阝=[("fu", 0, 1), ("fou", 0, 2)]))
        self.assertEqual(lines, [])


if __name__ == "__main__":
    unittest.main()
