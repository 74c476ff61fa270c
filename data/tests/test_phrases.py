import bz2
import os
import tempfile
import unittest

from jxdata import phrases, words


class CandidateTest(unittest.TestCase):
    UNIGRAMS = {"的": (-1.9, True), "之类": (-5.0, True), "左": (-4.2, True), "到": (-3.1, True),
                "之": (-3.5, True), "类的": (-6.0, True), "国": (-3.3, True), "這": (-5.5, True),
                "一个": (-2.8, True), "长长长": (-6.0, True)}

    def test_order_limit_and_what_is_left_out(self):
        pairs = [
            ("左", "到", -2.6),       # joint -6.8
            ("之类", "的", -0.5),     # joint -5.5: first
            ("之", "类的", -3.0),     # same text as 之类+的, less probable: dropped
            ("的", "国", -4.0),       # "的国" is a dictionary word: dropped
            ("這", "一个", -1.0),     # traditional form: dropped
            ("长长长", "一个", -1.5), # five characters: kept only with a limit above 4
            ("一个", "到", -5.0),     # joint -7.8: last
        ]
        table = [
            # (limit, max chars, expected)
            (10, 6, [("之类", "的"), ("左", "到"), ("长长长", "一个"), ("一个", "到")]),
            (10, 4, [("之类", "的"), ("左", "到"), ("一个", "到")]),
            (2, 6, [("之类", "的"), ("左", "到")]),
        ]
        for limit, max_chars, expected in table:
            with self.subTest(limit=limit, max_chars=max_chars):
                got = phrases.candidates(pairs, self.UNIGRAMS, {"的国"}, {"這"}, limit, max_chars)
                self.assertEqual(got, expected)

    def test_traditional_forms_are_characters_with_another_simplified_form(self):
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, "variants.txt.bz2")
            with bz2.open(path, "wt", encoding="utf-8") as f:
                f.write("# comment\n"
                        "U+9019\tkSimplifiedVariant\tU+8FD9\n"        # 這 -> 这
                        "U+4E7E\tkSimplifiedVariant\tU+4E7E U+5E72\n"  # 乾 -> 乾 or 干
                        "U+5E72\tkSimplifiedVariant\tU+5E72\n"         # 干 -> itself
                        "U+500B\tkTraditionalVariant\tU+4E2A\n")       # another field
            self.assertEqual(phrases.read_traditional_forms(path), {"這", "乾"})

    def test_entry_takes_the_likeliest_reading_and_the_split_penalty(self):
        readings = {"长": [(("zhang",), -0.4), (("chang",), -0.1)], "度": [(("du",), 0.0)]}
        syls, code = phrases.entry("长", "度", -6.0, readings)
        self.assertEqual(syls, ("chang", "du"))
        self.assertEqual(code, words.freq_code(-6.0, -0.1) + phrases.SPLIT_PENALTY_COST)
        self.assertEqual(phrases.entry("长", "度", -30.0, readings)[1], words.MAX_FREQ_CODE)


if __name__ == "__main__":
    unittest.main()
