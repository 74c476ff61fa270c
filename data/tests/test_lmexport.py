"""jx_lmexport against libime's installed language model (skipped where the
tool or the model is missing)."""

import os
import shutil
import subprocess
import tempfile
import unittest

from jxdata import sources, textio

TOOL = os.environ.get("JX_LMEXPORT", "")
WORDS = ["的", "中国", "人民", "银行", "大陆", "是", "不存在的词语"]

# A small model: 乙 丁 戊 is a trigram whose last two words are no bigram, so
# the binary model holds a blank pair 丁 戊 valued as the back-off gives it.
TINY_ARPA = """\\data\\
ngram 1=8
ngram 2=7
ngram 3=2

\\1-grams:
-1.0\t<unk>\t0
-99\t<s>\t-0.5
-1.2\t</s>\t0
-0.8\t甲\t-0.3
-0.9\t乙\t-0.2
-1.1\t丙\t-0.1
-1.3\t丁\t-0.4
-1.5\t戊\t0

\\2-grams:
-0.2\t<s> 甲\t-0.1
-0.3\t甲 乙\t-0.2
-0.4\t甲 丙
-0.5\t乙 丙\t-0.1
-0.6\t丁 甲
-0.7\t丙 </s>
-0.8\t乙 丁\t-0.2

\\3-grams:
-0.1\t<s> 甲 乙
-0.05\t乙 丁 戊

\\end\\
"""
TINY_WORDS = ["甲", "乙", "丙", "丁", "戊", "</s>", "<s>"]
TINY_PAIRS = {("<s>", "甲"): -0.2, ("甲", "乙"): -0.3, ("甲", "丙"): -0.4, ("乙", "丙"): -0.5, ("丁", "甲"): -0.6,
              ("丙", "</s>"): -0.7, ("乙", "丁"): -0.8}


@unittest.skipUnless(TOOL and os.path.exists(TOOL) and os.path.exists(sources.LIBIME_LM),
                     "jx_lmexport or libime's model not available")
class LmExportTest(unittest.TestCase):
    def run_tool(self, d, *args, words=WORDS):
        words_path = os.path.join(d, "words.txt")
        textio.write_lines(words_path, words)
        subprocess.run([TOOL, args[0], sources.LIBIME_LM, words_path] + [str(a) for a in args[1:]],
                       check=True)

    def test_unigrams_mark_unknown_words(self):
        with tempfile.TemporaryDirectory() as d:
            out = os.path.join(d, "uni.txt")
            self.run_tool(d, "unigram", out)
            rows = [line.split("\t") for line in textio.read_lines(out)]
        self.assertEqual([r[0] for r in rows], WORDS)
        table = {r[0]: (float(r[1]), r[2]) for r in rows}
        self.assertEqual(table["不存在的词语"][1], "0")
        self.assertEqual(table["的"][1], "1")
        self.assertGreater(table["的"][0], table["银行"][0])
        self.assertGreater(table["银行"][0], table["不存在的词语"][0])

    def test_pairs_are_explicit_bigrams_and_independent_of_threads(self):
        outputs = []
        with tempfile.TemporaryDirectory() as d:
            for threads in (1, 3):
                pairs = os.path.join(d, "pairs%d.txt" % threads)
                backoff = os.path.join(d, "backoff%d.txt" % threads)
                self.run_tool(d, "pairs", 2, threads, pairs, backoff)
                outputs.append((textio.read_lines(pairs), textio.read_lines(backoff)))
        self.assertEqual(outputs[0], outputs[1])
        pairs, backoffs = outputs[0]
        # Every known word has a back-off; only the first two are heads.
        self.assertEqual([line.split("\t")[0] for line in backoffs], WORDS[:-1])
        heads = {line.split("\t")[0] for line in pairs}
        self.assertLessEqual(heads, {"的", "中国"})
        got = {tuple(line.split("\t")[:2]): float(line.split("\t")[2]) for line in pairs}
        self.assertIn(("中国", "人民"), got)
        self.assertIn(("中国", "的"), got)
        self.assertNotIn(("中国", "不存在的词语"), got)
        for value in got.values():
            self.assertLess(value, 0.0)

    def test_backoff_does_not_depend_on_the_other_words(self):
        results = []
        with tempfile.TemporaryDirectory() as d:
            for words in (WORDS, ["中国", "的"]):
                pairs = os.path.join(d, "pairs.txt")
                backoff = os.path.join(d, "backoff.txt")
                self.run_tool(d, "pairs", 0, 1, pairs, backoff, words=words)
                self.assertEqual(textio.read_lines(pairs), [])
                results.append(dict(line.split("\t") for line in textio.read_lines(backoff)))
        self.assertEqual(results[0]["的"], results[1]["的"])
        self.assertEqual(results[0]["中国"], results[1]["中国"])

    def test_phrases_carry_three_word_contexts(self):
        vocab = ["从", "左", "到", "右", "的", "是"]
        outputs = []
        with tempfile.TemporaryDirectory() as d:
            pairs = os.path.join(d, "pairs.txt")
            self.run_tool(d, "pairs", len(vocab), 1, pairs, os.path.join(d, "backoff.txt"), words=vocab)
            phrase_list = os.path.join(d, "phrases.txt")
            # A pair of unknown words is skipped.
            textio.write_lines(phrase_list, ["左\t到", "从\t左", "左\t不存在的词语"])
            for threads in (1, 3):
                out = [os.path.join(d, "%s%d.txt" % (name, threads)) for name in ("phr", "next", "prev")]
                self.run_tool(d, "phrases", pairs, phrase_list, threads, *out, words=vocab)
                outputs.append([textio.read_lines(p) for p in out])
            uni = os.path.join(d, "uni.txt")
            self.run_tool(d, "unigram", uni, words=vocab)
            unigram = {r.split("\t")[0]: float(r.split("\t")[1]) for r in textio.read_lines(uni)}
            pair_value = {tuple(r.split("\t")[:2]): float(r.split("\t")[2]) for r in textio.read_lines(pairs)}
        self.assertEqual(outputs[0], outputs[1])
        phr, nxt, prev = outputs[0]
        self.assertEqual([r.split("\t")[:2] for r in phr], [["左", "到"], ["从", "左"]])
        joint = {tuple(r.split("\t")[:2]): float(r.split("\t")[2]) for r in phr}
        self.assertAlmostEqual(joint[("左", "到")], unigram["左"] + pair_value[("左", "到")], places=3)
        # 右 after 左到 is far likelier than after 到 alone; 到 after 从左 than after 左.
        after = {tuple(r.split("\t")[:3]): float(r.split("\t")[3]) for r in nxt}
        self.assertGreater(after[("左", "到", "右")], pair_value[("到", "右")] + 1.0)
        before = {tuple(r.split("\t")[:3]): float(r.split("\t")[3]) for r in prev}
        self.assertGreater(before[("从", "左", "到")], pair_value[("从", "左")] + pair_value[("左", "到")] + 1.0)


    def export_pairs(self, d, mode, model, words, heads):
        """Runs a pair export; returns its pair lines, back-off lines and stderr."""
        words_path = os.path.join(d, "words.txt")
        pairs, backoff = os.path.join(d, mode + "-pairs.txt"), os.path.join(d, mode + "-backoff.txt")
        textio.write_lines(words_path, words)
        run = subprocess.run([TOOL, mode, model, words_path, str(heads), "2", pairs, backoff],
                             check=True, capture_output=True, text=True)
        return textio.read_lines(pairs), textio.read_lines(backoff), run.stderr

    def test_walked_pairs_and_contexts_are_those_found_by_trying_every_candidate(self):
        # About 500 common characters (U+4E00 to U+4FFF), all of them heads.
        words = WORDS + [chr(c) for c in range(0x4E00, 0x5000)]
        with tempfile.TemporaryDirectory() as d:
            walked = self.export_pairs(d, "pairs", sources.LIBIME_LM, words, len(words))
            scanned = self.export_pairs(d, "pairs-scan", sources.LIBIME_LM, words, len(words))
            self.assertEqual(walked[2], "")  # the stored pairs were read
            self.assertEqual(walked[:2], scanned[:2])
            self.assertGreater(len(walked[0]), 2000)

            # Every 20th pair as a phrase.
            phrase_list = os.path.join(d, "phrases.txt")
            textio.write_lines(phrase_list, ["\t".join(line.split("\t")[:2]) for line in walked[0][::20]])
            outputs = []
            for mode in ("phrases", "phrases-scan"):
                out = [os.path.join(d, "%s-%s.txt" % (mode, name)) for name in ("phr", "next", "prev")]
                run = subprocess.run([TOOL, mode, sources.LIBIME_LM, os.path.join(d, "words.txt"),
                                      os.path.join(d, "pairs-pairs.txt"), phrase_list, "2"] + out,
                                     check=True, capture_output=True, text=True)
                outputs.append(([textio.read_lines(p) for p in out], run.stderr))
        self.assertEqual(outputs[0][1], "")  # the stored sequences were read
        self.assertEqual(outputs[0][0], outputs[1][0])
        phr, nxt, prev = outputs[0][0]
        self.assertGreater(len(phr), 100)
        self.assertGreater(len(nxt), 20)
        self.assertGreater(len(prev), 20)

    @unittest.skipUnless(shutil.which("libime_slm_build_binary"), "libime_slm_build_binary not available")
    def test_small_binary_model_gives_its_bigrams(self):
        with tempfile.TemporaryDirectory() as d:
            arpa, model = os.path.join(d, "tiny.arpa"), os.path.join(d, "tiny.lm")
            with open(arpa, "w", encoding="utf-8") as f:
                f.write(TINY_ARPA)
            subprocess.run(["libime_slm_build_binary", "-q", "8", "-b", "8", "-a", "22", "-S", "1M", "trie",
                            arpa, model], check=True, capture_output=True)
            walked = self.export_pairs(d, "pairs", model, TINY_WORDS, len(TINY_WORDS))
            scanned = self.export_pairs(d, "pairs-scan", model, TINY_WORDS, len(TINY_WORDS))
            # The text model loads too, but has no stored pairs to walk.
            from_text = self.export_pairs(d, "pairs", arpa, TINY_WORDS, len(TINY_WORDS))
        self.assertEqual(walked[2], "")
        self.assertEqual(walked[:2], scanned[:2])
        got = {tuple(line.split("\t")[:2]): float(line.split("\t")[2]) for line in walked[0]}
        self.assertEqual(got.keys(), TINY_PAIRS.keys())
        for pair, value in TINY_PAIRS.items():
            self.assertAlmostEqual(got[pair], value, places=2, msg=pair)
        self.assertIn("cannot be read", from_text[2])
        self.assertEqual(from_text[:2], walked[:2])


if __name__ == "__main__":
    unittest.main()
