import collections
import unittest

from jxdata import cedict, glosses, names

LINES = """# CC-CEDICT
#! version=1
李 李 [Li3] /surname Li/
李 李 [li3] /plum/
王 王 [Wang2] /surname Wang/king or monarch/
曾 曾 [Zeng1] /surname Zeng/
曾 曾 [ceng2] /once/already/
歐陽 欧阳 [Ou1 yang2] /two-character surname Ouyang/
歐陽修 欧阳修 [Ou1 yang2 Xiu1] /Ouyang Xiu (1007-1072), Northern Song dynasty prose writer/
李白 李白 [Li3 Bai2] /Li Bai (701-762), Tang dynasty poet/
李小龍 李小龙 [Li3 Xiao3 long2] /Bruce Lee (1940-1973), actor/
王小明 王小明 [Wang2 Xiao3 ming2] /Wang Xiaoming, a name used without dates/
李白菜 李白菜 [Li3 Bai2 Cai4] /(made up) (1900-1950)/
曾明 曾明 [Zeng1 Ming2] /Zeng Ming (born 1960), writer/
你好 你好 [ni3 hao3] /hello; hi/
喂 喂 [wei4] /hello (when answering the phone)/hey/to feed/
電腦 电脑 [dian4 nao3] /computer/
計算機 计算机 [ji4 suan4 ji1] /computer/(Tw) calculator/
吃 吃 [chi1] /to eat/to consume/
綠 绿 [lu:4] /green/
那 那 [na4] /that/those/
那 那 [nuo2] /(archaic) many/beautiful/
美麗 美丽 [mei3 li4] /beautiful/
抱歉 抱歉 [bao4 qian4] /to be sorry/to feel apologetic/sorry!/
對不起 对不起 [dui4 bu5 qi3] /unworthy/to let down/I'm sorry/excuse me/sorry? (please repeat)/
愴 怆 [chuang4] /mournful/sad/sorry/
嫵 妩 [wu3] /flatter/to please/
請 请 [qing3] /to ask/to invite/please (do sth)/
not a line
""".splitlines()

INVENTORY = {"li", "wang", "zeng", "ceng", "ou", "yang", "xiu", "bai", "xiao", "long", "ming", "cai", "ni",
             "hao", "wei", "dian", "nao", "ji", "suan", "chi", "lv", "na", "nuo", "mei", "bao", "qian", "dui",
             "bu", "qi", "chuang", "wu", "qing"}


class ParseTest(unittest.TestCase):
    def test_entries_syllables_and_bad_lines(self):
        stats = collections.Counter()
        entries = cedict.parse(LINES, stats)
        self.assertEqual(stats["cedict lines unreadable"], 1)
        self.assertEqual(len(entries), 26)
        green = entries[17]
        self.assertEqual((green.traditional, green.text), ("綠", "绿"))
        self.assertEqual(cedict.syllable(green.syllables[0], INVENTORY), "lv")
        self.assertIsNone(cedict.syllable("r5", INVENTORY))


def records(lines):
    out = {}
    for line in lines:
        word, pinyin, attribute, value = line.split("\t")
        value = int(value)
        out[(word, pinyin)] = (int(attribute), [value >> (8 * k) & 0xFF for k in range(4)])
    return out


class NamesTest(unittest.TestCase):
    COMMON = [("王", ("wang",)), ("李", ("li",)), ("欧阳", ("ou", "yang"))]

    def build(self, dictionary=None):
        entries = cedict.parse(LINES)
        if dictionary is None:
            dictionary = {(e.text, tuple(cedict.syllable(s, INVENTORY) for s in e.syllables)) for e in entries}
            dictionary |= {("小", ("xiao",)), ("明", ("ming",)), ("白", ("bai",)), ("修", ("xiu",)),
                           ("龙", ("long",))}
        stats = collections.Counter()
        return records(names.build(entries, INVENTORY, dictionary, self.COMMON, stats)), stats

    def test_surnames_in_table_order_then_cedict_with_their_own_reading(self):
        rec, _ = self.build()
        self.assertEqual(rec[("王", "wang")][0] & 7, names.CLASS_SURNAME)
        ranks = [rec[key][1][0] for key in (("王", "wang"), ("李", "li"), ("欧阳", "ou'yang"), ("曾", "zeng"))]
        self.assertEqual(ranks, sorted(ranks))
        self.assertEqual(ranks[0], 0)
        # 曾 is a surname read zeng, not under its usual reading ceng.
        self.assertNotIn(("曾", "ceng"), rec)

    def test_given_name_places_of_people_with_dates_only(self):
        rec, stats = self.build()
        # People: 欧阳修, 李白, 李小龙, 曾明; 王小明 has no dates, 李白菜 three capitals.
        self.assertEqual(stats["names: people in CC-CEDICT"], 4)
        flags = {key: rec[key][0] & 0x38 for key in rec if rec[key][0] & 0x38}
        self.assertEqual(set(flags), {("修", "xiu"), ("白", "bai"), ("小", "xiao"), ("龙", "long"), ("明", "ming")})
        # Every given-name character may take any place; the place it was met
        # in ranks first.
        self.assertEqual(flags[("小", "xiao")], 0x38)
        single, first, second = rec[("小", "xiao")][1][1:]
        self.assertLess(first, single)
        self.assertLess(first, second)
        single, first, second = rec[("白", "bai")][1][1:]
        self.assertLess(single, first)

    def test_only_dictionary_words_carry_records(self):
        rec, stats = self.build(dictionary={("李", ("li",))})
        self.assertEqual(list(rec), [("李", "li")])
        self.assertGreater(stats["names: records without a dictionary word"], 0)


    def test_surnames_get_their_surname_readings(self):
        syl_id = {s: i for i, s in enumerate(["chan", "dan", "shan", "wei", "yu", "chi", "li", "zong", "zheng"])}
        ids = lambda *syls: tuple(syl_id[s] for s in syls)  # noqa: E731
        entries = [(ids("dan"), 612, "单"), (ids("shan"), 981, "单"), (ids("chan"), 1063, "单"),
                   (ids("wei", "chi"), 912, "尉迟"), (ids("li"), 500, "李"),
                   (ids("yu", "chi"), 1400, "鱼翅"), (ids("yu", "chi"), 700, "愚痴")]
        common = [("单", ("shan",)), ("尉迟", ("yu", "chi")), ("李", ("li",)), ("宗政", ("zong", "zheng"))]
        stats = collections.Counter()
        added = names.price_surname_readings(entries, syl_id, common, stats)
        # 单 read shan keeps its price (the character typed alone stays
        # where it was); 尉迟 read yu chi joins the dictionary at the lowest
        # weight of the two-character words of yu chi; 李 keeps its price,
        # and 宗政, no word of the dictionary, stays out.
        self.assertIn((ids("shan"), 981, "单"), entries)
        self.assertIn((ids("chan"), 1063, "单"), entries)
        self.assertIn((ids("yu", "chi"), 1400, "尉迟"), entries)
        self.assertIn((ids("li"), 500, "李"), entries)
        self.assertEqual(len(entries), 8)
        self.assertEqual(added, {("尉迟", ("yu", "chi"))})
        self.assertEqual(stats["names: surnames without a dictionary word"], 1)


class GlossTest(unittest.TestCase):
    def test_senses_give_plain_words(self):
        table = [("hello; hi", [("hello", False), ("hi", False)]),
                 ("to eat", [("eat", False)]),
                 ("hello (when answering the phone)", [("hello", True)]),
                 ("(Tw) calculator", [("calculator", True)]),
                 ("the emergency number for law enforcement", []),
                 ("Ouyang Xiu (1007-1072), writer", []),
                 # Phrases that reduce to the word.
                 ("I'm sorry", [("sorry", False)]),
                 ("to be sorry", [("sorry", False)]),
                 ("sorry!", [("sorry", False)]),
                 ("sorry? (please repeat)", [("sorry", True)]),
                 ("please (do sth)", [("please", False)]),
                 ("to be a teacher", [])]
        for sense, expected in table:
            self.assertEqual(glosses.english_words(sense), expected, sense)

    def test_order_by_the_weight_of_the_entry_reading_less_for_a_remark(self):
        weight = {("你好", ("ni", "hao")): -4.0, ("喂", ("wei",)): -3.0, ("电脑", ("dian", "nao")): -4.2,
                  ("计算机", ("ji", "suan", "ji")): -4.4, ("吃", ("chi",)): -3.5,
                  # 那 is common read na; its entry read nuo is not in the dictionary.
                  ("那", ("na",)): -2.0, ("美丽", ("mei", "li")): -4.0,
                  ("抱歉", ("bao", "qian")): -4.5, ("对不起", ("dui", "bu", "qi")): -4.6, ("怆", ("chuang",)): -6.0,
                  ("妩", ("wu",)): -6.0, ("请", ("qing",)): -3.0}
        lines = dict(line.split("\t") for line in glosses.build(cedict.parse(LINES), weight, INVENTORY))
        # 喂 weighs more but its "hello" carries a remark.
        self.assertEqual(lines["hello"], "你好、喂")
        self.assertEqual(lines["computer"], "电脑、计算机")
        self.assertEqual(lines["eat"], "吃")
        self.assertEqual(lines["calculator"], "计算机")
        self.assertEqual(lines["beautiful"], "美丽")
        self.assertEqual(lines["sorry"], "抱歉、对不起、怆")
        self.assertEqual(lines["please"], "请、妩")
        # Words outside the dictionary give nothing.
        self.assertNotIn("green", lines)
        self.assertEqual(list(lines), sorted(lines))


# Entries of CC-CEDICT as it stands, with the weights the system dictionary
# gives their readings: a frequent word's later sense must not lead.
PRONOUN_LINES = """之 之 [zhi1] /(possessive particle, literary equivalent of 的[de5])/him/her/it/
于 于 [yu2] /to go/to take/sentence-final interrogative particle/variant of 於|于[yu2]/
於 于 [yu2] /in/at/to/from/by/than/out of/
他 他 [ta1] /he or him/(used for either sex when the sex is unknown or unimportant)/(used before sb's name for emphasis)/(used as a meaningless mock object)/other/another/
他們 他们 [ta1 men5] /they/
你 你 [ni3] /you (informal, as opposed to courteous 您[nin2])/
其 其 [qi2] /his/her/its/their/that/such/it (refers to sth preceding it)/
取 取 [qu3] /to take/to get/to choose/to fetch/
將 将 [jiang1] /will/shall/to use/to take/to checkmate/just a short while ago/(introduces object of main verb, used in the same way as 把[ba3])/
將 将 [jiang4] /general/commander-in-chief (military)/king (chess piece)/to command/to lead/
她 她 [ta1] /she/
她們 她们 [ta1 men5] /they/them (for females)/
它 它 [ta1] /it/
怹 怹 [tan1] /he/she/(courteous, as opposed to 他[ta1])/
看 看 [kan4] /to see/to look at/to read/to watch/to visit/to call on/to consider/to regard as/to look after/to treat (an illness)/to depend on/to feel (that)/(after verb) to give it a try/Watch out! (for a danger)/
那麼 那么 [na4 me5] /like that/in that way/or so/so/so very much/about/in that case/
關於 关于 [guan1 yu2] /pertaining to/concerning/with regard to/about/a matter of/
顯得 显得 [xian3 de5] /to seem/to look/to appear/
高 高 [gao1] /high/tall/above average/loud/your (honorific)/
生死 生死 [sheng1 si3] /life or death/
生命 生命 [sheng1 ming4] /life/
""".splitlines()

PRONOUN_WEIGHTS = {("之", ("zhi",)): -2.9, ("于", ("yu",)): -3.07, ("他", ("ta",)): -3.06,
                   ("他们", ("ta", "men")): -3.37, ("你", ("ni",)): -2.69, ("其", ("qi",)): -3.59,
                   ("取", ("qu",)): -4.03, ("将", ("jiang",)): -3.07, ("她", ("ta",)): -3.3,
                   ("她们", ("ta", "men")): -4.2, ("它", ("ta",)): -3.65, ("怹", ("tan",)): -5.88,
                   ("看", ("kan",)): -3.13, ("那么", ("na", "me")): -3.55, ("关于", ("guan", "yu")): -3.83,
                   ("显得", ("xian", "de")): -4.25, ("高", ("gao",)): -3.48, ("生死", ("sheng", "si")): -3.9,
                   ("生命", ("sheng", "ming")): -4.0}
PRONOUN_INVENTORY = {"jiang", "zhi", "yu", "ta", "men", "ni", "qi", "qu", "tan", "kan", "na", "me", "guan", "xian", "de",
                     "gao", "sheng", "si", "ming"}


class GlossRankTest(unittest.TestCase):
    def test_senses_split_pronoun_forms_and_particle_verbs(self):
        table = [("he or him", [("he", 0.0), ("him", 0.0)]),
                 ("life or death", [("life", glosses.SPLIT), ("death", glosses.SPLIT)]),
                 ("to look at", [("look", glosses.PARTICLE)]),
                 ("they", [("they", 0.0), ("them", 0.0)]),
                 ("you (plural)", [("you", glosses.REMARK)])]
        for sense, expected in table:
            self.assertEqual(glosses.sense_words(sense), expected, sense)

    def test_a_later_sense_of_a_frequent_word_does_not_lead(self):
        lines = dict(line.split("\t") for line in
                     glosses.build(cedict.parse(PRONOUN_LINES), PRONOUN_WEIGHTS, PRONOUN_INVENTORY))
        first = {english: text.split("、")[0] for english, text in lines.items()}
        expected = {"he": "他", "him": "他", "her": "她", "it": "它", "they": "他们", "them": "他们", "look": "看",
                    "your": "你的", "his": "他的", "its": "它的", "about": "关于", "take": "取", "in": "于",
                    "life": "生命"}
        self.assertEqual({english: first.get(english) for english in expected}, expected)
        # The possessive follows the object form; the lesser words stay.
        self.assertEqual(lines["her"].split("、")[:2], ["她", "她的"])
        self.assertIn("之", lines["him"])

    def test_a_character_backed_by_its_definition_and_its_words_passes_one_backed_by_neither(self):
        entries = cedict.parse(GIVE_LINES)
        table = [
            # 给's "to give", its fourth sense, is the first of its Unihan
            # definition and of 交给 and 给予; 与's is neither.
            ({}, GIVE_DEFINITIONS, {"give": "给", "use": "用", "and": "和", "know": "知道"}),
            # Without the definitions the weights alone rank.
            ({}, None, {"give": "与", "use": "以", "and": "和", "know": "知道"}),
            # A backed character far behind stays behind.
            ({("给", ("gei",)): -5.4}, GIVE_DEFINITIONS, {"give": "与"}),
        ]
        for changed, definitions, expected in table:
            weights = {**GIVE_WEIGHTS, **changed}
            lines = dict(line.split("\t") for line in
                         glosses.build(entries, weights, GIVE_INVENTORY, definitions=definitions))
            first = {english: lines[english].split("、")[0] for english in expected}
            self.assertEqual(first, expected, (changed, definitions is None))
        lines = dict(line.split("\t") for line in
                     glosses.build(entries, GIVE_WEIGHTS, GIVE_INVENTORY, definitions=GIVE_DEFINITIONS))
        # 及, backed by 以及 but not by its definition ("extend; reach; ...;
        # and"), does not pass 和; 知, backed by both, does not pass the word 知道.
        self.assertEqual(lines["and"], "和、与、及")
        self.assertEqual(lines["know"], "知道、知")

    def test_the_main_verb_of_a_run_of_verbs_that_opens_an_entry_weighs_as_its_first_sense(self):
        entries = cedict.parse(TAKE_LINES)
        table = [
            # 拿's "to take", fifth in the run of verbs that opens its entry,
            # is the first word of its Unihan definition and of 拿出 and 拿走:
            # it passes 取, whose "to take" is first. 别's "to separate" is
            # first in Unihan too, but no word of 别 gives it: 分离 stays.
            ({}, TAKE_DEFINITIONS, {"take": "拿", "separate": "分离", "hold": "拿"}),
            # Without the definitions the places alone rank.
            ({}, None, {"take": "取", "separate": "分离"}),
            # Without the words that carry it, 拿's "to take" keeps its place.
            ({("拿出", ("na", "chu")): None, ("拿走", ("na", "zou")): None}, TAKE_DEFINITIONS, {"take": "取"}),
            # The first word of a definition counts only inside the run: as
            # "hold, take", 拿's "to take" stays fifth.
            ({}, {**TAKE_DEFINITIONS, "拿": "hold, take; grasp"}, {"take": "取", "hold": "拿"}),
        ]
        for changed, definitions, expected in table:
            weights = {key: value for key, value in {**TAKE_WEIGHTS, **changed}.items() if value is not None}
            lines = dict(line.split("\t") for line in
                         glosses.build(entries, weights, TAKE_INVENTORY, definitions=definitions))
            first = {english: lines[english].split("、")[0] for english in expected}
            self.assertEqual(first, expected, (changed, definitions))
        self.assertEqual(glosses.leading_verbs(["to hold", "to take", "handle", "to grasp"]), ["hold", "take"])
        self.assertEqual(glosses.leading_verbs(["as (in the capacity of)", "to do"]), [])


GIVE_LINES = """與 与 [yu3] /and/to give/together with/
給 给 [gei3] /to/for/for the benefit of/to give/to allow/to do sth (for sb)/(grammatical equivalent of 被)/
交給 交给 [jiao1 gei3] /to give/to deliver/to hand over/
給予 给予 [ji3 yu3] /to give/to accord/to render/
贈與 赠与 [zeng4 yu3] /to give/to present/
和 和 [he2] /and/together with/with/sum/union/peace/harmony/
及 及 [ji2] /and/to reach/up to/in time for/
以及 以及 [yi3 ji2] /as well as/too/and/
知 知 [zhi1] /to know/to be aware/
知道 知道 [zhi1 dao5] /to know/to become aware of/
以 以 [yi3] /to use/by means of/according to/in order to/
用 用 [yong4] /to use/to employ/to have to/to eat or drink/
使用 使用 [shi3 yong4] /to use/to employ/to apply/to make use of/
""".splitlines()

GIVE_WEIGHTS = {("与", ("yu",)): -2.71, ("给", ("gei",)): -3.13, ("交给", ("jiao", "gei")): -4.33,
                ("给予", ("ji", "yu")): -4.38, ("赠与", ("zeng", "yu")): -6.0, ("和", ("he",)): -2.42,
                ("及", ("ji",)): -2.88, ("以及", ("yi", "ji")): -3.2, ("知", ("zhi",)): -4.3,
                ("知道", ("zhi", "dao")): -3.4, ("以", ("yi",)): -3.0, ("用", ("yong",)): -3.1,
                ("使用", ("shi", "yong")): -3.5}
GIVE_INVENTORY = {"yu", "gei", "jiao", "ji", "zeng", "he", "yi", "zhi", "dao", "yong", "shi"}
# Unihan's definitions (kDefinition) of the characters.
GIVE_DEFINITIONS = {"与": "and; with; to; for; give, grant", "给": "give; by, for", "和": "harmony, peace; peaceful, calm",
                    "及": "extend; reach; come up to; and", "知": "know, perceive, comprehend",
                    "以": "by means of; thereby, therefore; consider as; in order to",
                    "用": "use, employ, apply, operate; use"}

TAKE_LINES = """拿 拿 [na2] /to hold/to seize/to catch/to apprehend/to take/(used in the same way as 把[ba3]: to mark the following noun as a direct object)/
取 取 [qu3] /to take/to get/to choose/to fetch/
拿出 拿出 [na2 chu1] /to take out/to put out/to provide/to put forward (a proposal)/to come up with (evidence)/
拿走 拿走 [na2 zou3] /to take away/
取出 取出 [qu3 chu1] /to take out/to extract/to draw out/
採取 采取 [cai3 qu3] /to adopt or carry out (measures, policies, course of action)/to take/
別 别 [bie2] /to leave/to depart/to separate/to distinguish/to classify/other/another/don't ...!/to pin/to stick (sth) in/
彆 别 [bie4] /to make sb change their ways, opinions etc/
分離 分离 [fen1 li2] /to separate/
""".splitlines()

TAKE_WEIGHTS = {("拿", ("na",)): -3.69, ("取", ("qu",)): -4.03, ("拿出", ("na", "chu")): -4.5,
                ("拿走", ("na", "zou")): -4.8, ("取出", ("qu", "chu")): -4.68, ("采取", ("cai", "qu")): -4.15,
                ("别", ("bie",)): -3.76, ("分离", ("fen", "li")): -4.25}
TAKE_INVENTORY = {"na", "qu", "chu", "zou", "cai", "bie", "fen", "li"}
TAKE_DEFINITIONS = {"拿": "take, hold, grasp; bring; with", "取": "take, receive, obtain; select",
                    "别": "separate, other; do not"}


if __name__ == "__main__":
    unittest.main()
