"""Checks of the built system words (words.txt in the folder that
JX_DATA_WORK names; skipped without it): the single characters a user of
simplified Chinese sees first under each reading."""

import os
import shutil
import tempfile
import unittest

from jxdata import char_order, sources, textio

# Single characters of a reading shown on the first page and the next.
FIRST = 9


def single_characters(words_path):
    """{syllable: [character, ...]} in stored order (the order of the file:
    by frequency code, then text)."""
    out = {}
    for line in textio.read_lines(words_path):
        fields = line.split("\t")
        if len(fields) == 4 and len(fields[0]) == 1 and "'" not in fields[1]:
            out.setdefault(fields[1], []).append(fields[0])
    return out


@unittest.skipUnless(os.environ.get("JX_DATA_WORK"), "JX_DATA_WORK names no built data")
class BuiltSingleCharacterOrderTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.chars = single_characters(os.path.join(os.environ["JX_DATA_WORK"], "words.txt"))
        unihan = sources.read_unihan(sources.UNIHAN_READINGS, ("kTGHZ2013",))
        cls.standard = char_order.standard_readings(unihan)
        tool = os.environ.get("JX_OPENCC_DICT") or shutil.which("opencc_dict") or "opencc_dict"
        with tempfile.TemporaryDirectory() as tmp:
            dump = os.path.join(tmp, "ts.txt")
            sources.dump_opencc_dict(sources.OPENCC_TS_CHARACTERS, dump, tool)
            cls.traditional = sources.read_traditional_characters(dump)

    def traditional_only(self, ch, syllable):
        return ch in self.traditional and syllable not in self.standard.get(ch, ())

    def test_no_traditional_form_before_another_character(self):
        found = []
        for syllable, chars in sorted(self.chars.items()):
            first = chars[:FIRST]
            for i, ch in enumerate(first):
                later = [c for c in first[i + 1:] if not self.traditional_only(c, syllable)]
                if self.traditional_only(ch, syllable) and later:
                    found.append("%s: %s before %s" % (syllable, ch, "".join(later)))
        self.assertGreaterEqual(len(self.chars), 400)
        self.assertEqual(found, [], "traditional forms ahead of other characters")

    def test_standard_characters_come_first(self):
        found = []
        for syllable, chars in sorted(self.chars.items()):
            first = chars[:FIRST]
            for i, ch in enumerate(first):
                later = [c for c in first[i + 1:] if syllable in self.standard.get(c, ())]
                if syllable not in self.standard.get(ch, ()) and later:
                    found.append("%s: %s before %s" % (syllable, ch, "".join(later)))
        self.assertEqual(found, [], "characters outside the standard table ahead of standard ones")

    def test_every_character_stays_typeable(self):
        # The traditional forms are still there, further down.
        for syllable, ch in (("lai", "來"), ("cong", "從"), ("hou", "後"), ("kai", "開"), ("kai", "嘅"),
                             ("gan", "乾"), ("qian", "乾")):
            self.assertIn(ch, self.chars.get(syllable, []), syllable)


if __name__ == "__main__":
    unittest.main()
