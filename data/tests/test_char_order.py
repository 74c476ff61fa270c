import collections
import os
import tempfile
import unittest

from jxdata import char_order, sources

INVENTORY = ["gan", "kai", "lai", "qian"]
STANDARD = {"来": {"lai"}, "赖": {"lai"}, "开": {"kai"}, "凯": {"kai"}, "楷": {"kai"}, "乾": {"qian"},
            "钱": {"qian"}, "干": {"gan"}, "甘": {"gan"}}
TRADITIONAL = {"來", "賴", "開", "乾", "凱"}


def order(entries):
    """Characters per reading in stored order (code, then text)."""
    out = collections.defaultdict(list)
    for ids, code, w in sorted(entries, key=lambda e: (e[0], e[1], e[2])):
        out[INVENTORY[ids[0]] if len(ids) == 1 else "'".join(INVENTORY[i] for i in ids)].append(w)
    return dict(out)


class OrderTest(unittest.TestCase):
    def test_standard_then_other_then_traditional(self):
        ids = {s: (i,) for i, s in enumerate(INVENTORY)}
        entries = [(ids["lai"], 100, "来"), (ids["lai"], 120, "來"), (ids["lai"], 300, "赖"),
                   (ids["lai"], 310, "賴"), (ids["lai"], 200, "唻"),
                   (ids["kai"], 90, "开"), (ids["kai"], 95, "凯"), (ids["kai"], 96, "嘅"), (ids["kai"], 97, "開"),
                   (ids["kai"], 2047, "楷"),
                   # 乾 is standard under qian only, a traditional form under gan.
                   (ids["gan"], 50, "干"), (ids["gan"], 60, "乾"), (ids["gan"], 900, "甘"),
                   (ids["qian"], 70, "乾"), (ids["qian"], 80, "钱"),
                   # Words keep their codes.
                   ((ids["kai"][0], ids["lai"][0]), 10, "開來")]
        stats = collections.Counter()
        char_order.order_single_characters(entries, INVENTORY, STANDARD, TRADITIONAL, stats)
        got = order(entries)
        self.assertEqual(got["lai"], ["来", "赖", "唻", "來", "賴"])
        self.assertEqual(got["gan"], ["干", "甘", "乾"])
        # Under qian 乾 stays ahead of 钱, a traditional form though it is.
        self.assertEqual(got["qian"], ["乾", "钱"])
        self.assertIn(((ids["qian"][0],), 70, "乾"), entries)
        self.assertIn(((ids["kai"][0], ids["lai"][0]), 10, "開來"), entries)
        # Past the largest code the later groups share it, in text order.
        self.assertEqual(got["kai"], ["开", "凯", "嘅", "楷", "開"])
        codes = {w: code for (i,), code, w in (e for e in entries if len(e[0]) == 1) if INVENTORY[i] == "lai"}
        # The standard characters keep their codes; 唻 moves behind 赖, the
        # traditional forms behind 唻, in their own order.
        self.assertEqual((codes["来"], codes["赖"], codes["唻"]), (100, 300, 301))
        self.assertEqual((codes["來"], codes["賴"]), (302, 310))
        self.assertEqual(stats["single characters moved behind the standard ones"], 5)

    def test_equal_codes_stay_equal_and_order_is_kept(self):
        entries = [((2,), 10, "来"), ((2,), 5, "A"), ((2,), 5, "B"), ((2,), 8, "C")]
        char_order.order_single_characters(entries, INVENTORY, STANDARD, TRADITIONAL)
        self.assertEqual(sorted(entries), [((2,), 10, "来"), ((2,), 11, "A"), ((2,), 11, "B"), ((2,), 12, "C")])

    def test_readers_of_the_standard_table_and_the_traditional_forms(self):
        unihan = {"kTGHZ2013": {"乾": "134.090:gān 308.010:qián", "绿": "210.030:lǜ 212.050:lù"}}
        self.assertEqual(char_order.standard_readings(unihan), {"乾": {"gan", "qian"}, "绿": {"lv", "lu"}})
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, "ts.txt")
            with open(path, "w", encoding="utf-8") as f:
                f.write("來\t来\n乾\t干 乾\n覆\t覆 复\n阪\t阪 坂\n")
            self.assertEqual(sources.read_traditional_characters(path), {"來", "乾"})


if __name__ == "__main__":
    unittest.main()
