"""System words, grams, the cost scale and the syllable model."""

import collections
import math
import os
import tempfile
import unittest

from jxdata import costs, sources, syllable_model, words

INVENTORY = {"lue", "nue", "lv", "zhong", "guo", "ren", "min", "ce", "e"}
HANZI = set("略中国人民侧测恶嗯")


class CostScaleTest(unittest.TestCase):
    def test_each_unit_is_a_factor_0_985(self):
        self.assertEqual(costs.cost_of_prob(1.0), 0)
        self.assertEqual(costs.cost_of_prob(0.985), 1)
        self.assertEqual(costs.cost_of_prob(0.985 ** 350), 350)
        self.assertEqual(costs.cost_of_log10(math.log10(0.985 ** 1400)), 1400)
        # A probability ratio of 2 is about 45.86 units.
        self.assertEqual(costs.cost_of_prob(2.0), -46)
        self.assertEqual(costs.cost_of_log10(-1.94956), 297)


class NormaliseRowsTest(unittest.TestCase):
    def test_rows_are_respelled_or_dropped(self):
        rows = [
            ("略", ["lve"], 0.0),                 # respelled lue
            ("中国", ["zhong", "guo"], 0.0),
            ("中国", ["zhong", "guo"], -1.0),     # duplicate
            ("嗯", ["ng"], 0.0),                  # syllable outside the inventory
            ("人民", ["ren"], 0.0),               # count mismatch
            ("中國", ["zhong", "guo"], 0.0),      # character outside the hanzi table
            ("略" * 12, ["lue"] * 12, 0.0),       # too long
        ]
        stats = collections.Counter()
        got = words.normalise_rows(rows, INVENTORY, HANZI, stats)
        self.assertEqual(got, [("略", ("lue",), 0.0), ("中国", ("zhong", "guo"), 0.0)])
        self.assertEqual(stats["words dropped for syllable ng"], 1)
        self.assertEqual(stats["words dropped: syllable outside the inventory"], 1)
        self.assertEqual(stats["words dropped: character not in the hanzi table or count mismatch"], 2)
        self.assertEqual(stats["words dropped: more than 11 syllables"], 1)
        self.assertEqual(stats["words dropped: duplicate"], 1)

    def test_libime_dump_lines(self):
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, "dump.txt")
            with open(path, "w", encoding="utf-8") as f:
                f.write("银行 yin'hang 0\n长 zhang -0.4007\nbroken line\n从 cong x\n")
            rows, bad = sources.read_libime_dump(path)
        self.assertEqual(rows, [("银行", ["yin", "hang"], 0.0), ("长", ["zhang"], -0.4007)])
        self.assertEqual(bad, 2)


class GramTest(unittest.TestCase):
    UNIGRAMS = {"的": (-1.9, True), "中国": (-3.6, True), "人民": (-3.6, True), "略": (-5.0, True),
                "僻词": (-14.0, False)}

    def test_grams_are_words_by_weight_then_text_known_to_the_model_or_not(self):
        weights = words.word_log10(self.UNIGRAMS)
        weights["僻词"] = -3.0  # lifted by the input-method word list
        self.assertEqual(words.select_grams(weights), ["的", "僻词", "中国", "人民", "略"])
        self.assertEqual(words.select_grams(weights, limit=2), ["的", "僻词"])
        # A gram the model knows keeps the model's unigram; one it does not
        # know is stored with its weight.
        self.assertEqual(words.gram_unigram_log10("中国", self.UNIGRAMS, weights), -3.6)
        self.assertEqual(words.gram_unigram_log10("僻词", self.UNIGRAMS, weights), -3.0)

    def test_unknown_words_get_a_floor_below_the_rarest_known(self):
        got = words.word_log10(self.UNIGRAMS)
        self.assertEqual(got["僻词"], -5.0 - words.UNKNOWN_WORD_MARGIN)
        self.assertEqual(got["的"], -1.9)

    def test_usage_counts_lift_words_the_model_underrates(self):
        # Values and counts of the real sources, with the rest of the list's
        # 95 million counts on one word.
        model = {"男孩": -4.56, "你好": -5.99, "僻词": -9.0}
        usage = {"男孩": 4258, "你好": 20728, "其他": 95_000_000}
        got = words.blend_log10(model, usage, model_share=0.85)
        self.assertGreater(got["你好"], got["男孩"])
        self.assertGreater(got["男孩"], model["男孩"])
        # A word the list lacks keeps the model's share of its probability;
        # words outside the model are not added.
        self.assertAlmostEqual(got["僻词"], -9.0 + math.log10(0.85))
        self.assertEqual(set(got), set(model))
        # Without counts, or with the model's share at 1, nothing changes.
        self.assertEqual(words.blend_log10(model, {}), model)
        for w, v in words.blend_log10(model, usage, model_share=1.0).items():
            self.assertAlmostEqual(v, model[w])

    def test_rime_word_counts_sum_the_readings_of_a_word(self):
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, "simp.dict.yaml")
            with open(path, "w", encoding="utf-8") as f:
                f.write("---\nname: x\n...\n\n长\tchang\t30\n长\tzhang\t12\n你好\tni hao\t7\n"
                        "坏\thuai\tx\n短\tduan\n")
            self.assertEqual(sources.read_rime_word_counts(path), {"长": 42, "你好": 7})

    def test_frequency_code_is_the_cost_of_word_and_reading_within_11_bits(self):
        self.assertEqual(words.freq_code(-1.94956, 0.0), 297)
        self.assertEqual(words.freq_code(-3.0, -1.0), costs.cost_of_log10(-4.0))
        self.assertEqual(words.freq_code(-20.0, 0.0), 2047)
        self.assertEqual(words.freq_code(0.5, 0.0), 0)


class SyllableModelTest(unittest.TestCase):
    def test_costs_follow_the_counts_and_stay_in_range(self):
        inventory = ["a", "b", "c"]
        entries = [((0, 1), 0.5), ((0,), 0.25), ((1, 0), 0.25)]
        uni, bi = syllable_model.syllable_costs(entries, inventory)
        # a: 0.5 + 0.25 + 0.25 of 1.75 syllables; c never occurs.
        self.assertEqual(uni[0], costs.cost_of_prob(1.0 / 1.75))
        self.assertEqual(uni[2], syllable_model.MAX_COST)
        # After a: b inside words (0.5), then a or b as the next word's first
        # syllable (words ending in a: 0.5; starting with a: 0.75 of 1.0).
        after_a = {0: 0.5 * 0.75, 1: 0.5 + 0.5 * 0.25}
        total = sum(after_a.values())
        self.assertEqual(bi[0][0], costs.cost_of_prob(after_a[0] / total))
        self.assertEqual(bi[0][1], costs.cost_of_prob(after_a[1] / total))
        # Nothing ever follows c, and nothing is cost 0.
        self.assertEqual(bi[2], [syllable_model.MAX_COST] * 3)
        for row in [uni] + bi:
            for v in row:
                self.assertGreaterEqual(v, syllable_model.MIN_COST)
                self.assertLessEqual(v, syllable_model.MAX_COST)


if __name__ == "__main__":
    unittest.main()
