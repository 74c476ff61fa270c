// Checks of the system data the build makes from open data (data/): the
// real pinyin and hanzi tables, system dictionary, bigram model and tip
// table in the resources folder, read by the engine's own readers and
// compared with the text they were built from. Skipped when the build was
// configured without the data build and without another tree's data
// (JX_SYSTEM_DATA_FROM).
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/ZVos.h"
#include "dict/t_bhBshCommon.h"
#include "dict/t_gramInfo.h"
#include "dict/t_sysBhBsh.h"
#include "dict/t_sysCopusHz.h"
#include "dict/t_sysCopusPy.h"
#include "dict/t_sysDict.h"
#include "dict/t_sysDictIterator.h"
#include "dict/t_sysModelPacker.h"
#include "sysCoreFixture.h"

namespace systemData_test {
namespace {

using jxtest::U16;
using sysCoreTest::LstrText;
using sysCoreTest::PysLstr;
using sysCoreTest::ReadBytes;
using sysCoreTest::TextLstr;

// The TAB-separated fields of every line of a text input, the byte-order
// mark dropped; `keep` selects lines by their first field (all when empty).
// The inputs are large (words.txt holds every word of the dictionary) and
// several tests read the same one: each is read once per process.
const std::vector<std::vector<std::string>>& ReadFields(const std::string& path, const std::string& keep = "") {
  static std::map<std::pair<std::string, std::string>, std::vector<std::vector<std::string>>> read;
  const auto [known, added] = read.try_emplace({path, keep});
  if (!added) return known->second;
  std::ifstream in(path);
  std::vector<std::vector<std::string>>& rows = known->second;
  std::string line;
  while (std::getline(in, line)) {
    if (rows.empty() && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
    if (!keep.empty() && line.compare(0, keep.size() + 1, keep + "\t") != 0) continue;
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
      fields.push_back(line.substr(start, tab - start));
    fields.push_back(line.substr(start));
    rows.push_back(std::move(fields));
  }
  return rows;
}

// A line of words.txt.
struct t_textWord {
  std::u16string text;
  std::string pinyin;
  int freq;
  int gram;
};

class SystemDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
#ifndef JX_SYSTEM_DATA_DIR
    GTEST_SKIP() << "no system data in this configuration (JX_BUILD_DATA=OFF, JX_SYSTEM_DATA_FROM unset)";
#else
    m_data = JX_SYSTEM_DATA_DIR;
    m_text = JX_SYSTEM_DATA_TEXT;
    for (const char* name : {"ruzu_py.bin", "ruzu_hz.bin", "ruzu_core.bin", "sysmodel.bin", "ruzu_pytip.bin"}) {
      struct stat st {};
      ASSERT_TRUE(stat((m_data + "/" + name).c_str(), &st) == 0 && st.st_size > 0)
          << m_data << "/" << name << " is missing: build the target jx_system_data (part of all)";
    }
    ASSERT_TRUE(m_py.Attach(m_err, m_lock, U16(m_data + "/ruzu_py.bin").c_str()));
#endif
  }
  void TearDown() override {
    t_gramInfo::Instance().Detach();
    t_sysDict::Instance().Detach();
  }

  bool AttachCore() {
    const std::u16string core = U16(m_data + "/ruzu_core.bin");
    return t_sysDict::Instance().Attach(m_err, m_lock, core.c_str(), false) &&
           t_gramInfo::Instance().Attach(m_err, m_lock, core.c_str(), false);
  }

  // Pinyin ids of "zhong'guo"; an unknown syllable fails the test.
  std::vector<int16_t> Ids(const std::string& pinyin) {
    std::vector<int16_t> ids;
    size_t start = 0;
    for (;;) {
      const size_t mark = pinyin.find('\'', start);
      const std::string syllable = pinyin.substr(start, mark == std::string::npos ? std::string::npos : mark - start);
      ids.push_back(m_py.Id(U16(syllable).c_str()));
      EXPECT_GE(ids.back(), 0) << syllable;
      if (mark == std::string::npos) return ids;
      start = mark + 1;
    }
  }

  // The words of words.txt, read once per process like the fields.
  const std::vector<t_textWord>& TextWords() {
    static std::vector<t_textWord> words;
    if (!words.empty()) return words;
    for (const auto& f : ReadFields(m_text + "/words.txt")) {
      EXPECT_EQ(f.size(), 4u);
      if (f.size() == 4) words.push_back({U16(f[0]), f[1], std::stoi(f[2]), std::stoi(f[3])});
    }
    return words;
  }

  // The words stored under one exact pinyin, in stored order.
  std::vector<std::u16string> StoredWordsOf(const std::vector<int16_t>& pys, std::vector<int>* freqs = nullptr) {
    const t_sysDict& dict = t_sysDict::Instance();
    t_sysDictIterator it(dict);
    bool matched = false;
    for (int16_t id : pys) it.MatchNext(id, matched);
    std::vector<std::u16string> words;
    int offset = 0, gram = 0;
    uint16_t freq = 0;
    bool next = matched && it.word() >= 0;
    for (int i = it.word(); next; ++i) {
      dict.GetWord(i, offset, freq, gram, next);
      words.push_back(LstrText(dict.GetWordLstr(offset)));
      if (freqs != nullptr) freqs->push_back(freq);
    }
    return words;
  }

  std::string m_data, m_text;
  t_error m_err;
  t_lockerMemSharable m_lock;
  t_sysCopusPy m_py;
};

TEST_F(SystemDataTest, PinyinAndHanziTablesHaveTheReferenceShape) {
  const std::vector<unsigned char> py = ReadBytes(m_data + "/ruzu_py.bin");
  ASSERT_EQ(py.size(), 349000u);
  const int32_t declared = py[8] | (py[9] << 8) | (py[10] << 16) | (py[11] << 24);
  EXPECT_EQ(declared, 386935);
  EXPECT_EQ(m_py.Count(), 439);
  EXPECT_GE(m_py.Id(u"zhuang"), 0);
  EXPECT_EQ(m_py.Id(u"zhuangg"), -1);
  EXPECT_GE(m_py.Id(u"lue"), 0);
  EXPECT_EQ(m_py.Id(u"lve"), -1);
  // Frequent syllables cost less than rare ones.
  EXPECT_LT(m_py.GetUgm(m_py.Id(u"shi")), m_py.GetUgm(m_py.Id(u"zhuai")));

  t_sysCopusHz hz;
  ASSERT_TRUE(hz.Attach(m_err, m_lock, U16(m_data + "/ruzu_hz.bin").c_str()));
  EXPECT_GT(hz.Count(), 20000);
  const int16_t* ids = nullptr;
  const int n = hz.GetPyByHz(u'行', ids);
  ASSERT_GE(n, 2);
  std::vector<std::u16string> readings;
  for (int i = 0; i < n; ++i) readings.push_back(m_py.Sz(ids[i]));
  const auto xing = std::find(readings.begin(), readings.end(), u"xing");
  const auto hang = std::find(readings.begin(), readings.end(), u"hang");
  ASSERT_NE(xing, readings.end());
  ASSERT_NE(hang, readings.end());
  EXPECT_LT(xing, hang);
  ASSERT_EQ(hz.GetPyByHz(u'中', ids), 1);
  EXPECT_EQ(std::u16string(m_py.Sz(ids[0])), u"zhong");
}

TEST_F(SystemDataTest, DictionaryFindsWordsUnderTheirPinyinWithTheirGrams) {
  ASSERT_TRUE(AttachCore());
  const std::vector<t_textWord>& words = TextWords();
  EXPECT_EQ(t_sysDict::Instance().GetWordCount(), static_cast<int>(words.size()));
  const auto& grams = ReadFields(m_text + "/grams.txt");
  EXPECT_EQ(t_gramInfo::Instance().GetCount(), static_cast<int>(grams.size()) + 1);

  const struct {
    std::u16string text;
    std::string pinyin;
  } cases[] = {{u"你好", "ni'hao"},
               {u"中国", "zhong'guo"},
               {u"略", "lue"},
               {u"女人", "nv'ren"},
               {u"中华人民共和国", "zhong'hua'ren'min'gong'he'guo"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pinyin);
    const auto text = std::find_if(words.begin(), words.end(),
                                   [&](const t_textWord& w) { return w.text == c.text && w.pinyin == c.pinyin; });
    ASSERT_NE(text, words.end()) << c.pinyin;
    int index = 0, offset = 0, gram = -1;
    EXPECT_TRUE(
        t_sysDict::Instance().FindPysWord(PysLstr(Ids(c.pinyin)).data(), TextLstr(c.text).data(), index, offset, gram))
        << c.pinyin;
    EXPECT_EQ(gram, text->gram) << c.pinyin;
  }
  int index = 0, offset = 0, gram = 0;
  EXPECT_FALSE(t_sysDict::Instance().FindPysWord(PysLstr(Ids("zhong'guo")).data(), TextLstr(u"你好").data(), index,
                                                 offset, gram));
  // The most frequent words are grams; 你好 is one of them.
  for (const std::u16string text : {u"的", u"中国", u"你好"}) {
    const auto w = std::find_if(words.begin(), words.end(), [&](const t_textWord& x) { return x.text == text; });
    ASSERT_NE(w, words.end());
    EXPECT_GT(w->gram, 0);
  }
}

TEST_F(SystemDataTest, WordsOfOnePinyinComeMostFrequentFirst) {
  ASSERT_TRUE(AttachCore());
  const std::vector<t_textWord>& words = TextWords();
  // The run of one pinyin holds exactly the words of the text with that
  // pinyin, ordered by frequency code (ties in any order).
  for (const std::string pinyin : {"shi", "yi", "zhong'guo", "shi'jian", "ni'hao"}) {
    std::vector<std::pair<int, std::u16string>> expected;
    for (const t_textWord& w : words)
      if (w.pinyin == pinyin) expected.emplace_back(w.freq, w.text);
    std::vector<int> freqs;
    const std::vector<std::u16string> stored = StoredWordsOf(Ids(pinyin), &freqs);
    ASSERT_EQ(stored.size(), expected.size()) << pinyin;
    std::vector<std::pair<int, std::u16string>> got;
    for (size_t i = 0; i < stored.size(); ++i) got.emplace_back(freqs[i], stored[i]);
    EXPECT_TRUE(std::is_sorted(freqs.begin(), freqs.end())) << pinyin;
    std::sort(got.begin(), got.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(got, expected) << pinyin;
  }
  EXPECT_GE(StoredWordsOf(Ids("shi")).size(), 100u);
  EXPECT_EQ(StoredWordsOf(Ids("shi")).front(), u"是");
  EXPECT_EQ(StoredWordsOf(Ids("yi")).front(), u"一");
  EXPECT_EQ(StoredWordsOf(Ids("ni'hao")).front(), u"你好");
}

TEST_F(SystemDataTest, TwoInitialJianpinListsHoldTheMostFrequentWords) {
  ASSERT_TRUE(AttachCore());
  const std::vector<t_textWord>& words = TextWords();
  const struct {
    char16_t a, b;
    std::u16string word;
  } cases[] = {{u'z', u'g', u"中国"},
               {u'w', u'm', u"我们"},
               {u'x', u'z', u"现在"},
               {u'b', u'j', u"北京"},
               {u'r', u'm', u"人民"},
               {u's', u'h', u"上海"},
               // rare in the language model, frequent in typing
               {u'n', u'h', u"你好"}};
  for (const auto& c : cases) {
    const s_jpData* records = nullptr;
    const int n = t_sysDict::Instance().GetJpDatas(c.a, c.b, 2, records);
    ASSERT_EQ(n, t_sysModelPacker::kJianpinPerKey) << char(c.a) << char(c.b);
    std::vector<std::u16string> listed;
    for (int i = 0; i < n; ++i) {
      listed.push_back(LstrText(records[i].Word()));
      const std::vector<unsigned char> pys(records[i].Pys(), records[i].Pys() + 6);
      EXPECT_EQ(pys[0], 4) << "two pinyin ids";
      EXPECT_EQ(m_py.Sz(static_cast<int16_t>(pys[2] | (pys[3] << 8)))[0], c.a);
      EXPECT_EQ(m_py.Sz(static_cast<int16_t>(pys[4] | (pys[5] << 8)))[0], c.b);
      if (i > 0) {
        EXPECT_LE(records[i - 1].get_freq(), records[i].get_freq());
      }
    }
    EXPECT_NE(std::find(listed.begin(), listed.end(), c.word), listed.end()) << char(c.a) << char(c.b);
    // The head of the list is the most frequent two-syllable word of those
    // initials in the text the dictionary was built from.
    const t_textWord* best = nullptr;
    for (const t_textWord& w : words) {
      const size_t mark = w.pinyin.find('\'');
      if (w.text.size() == 2 && mark != std::string::npos && w.pinyin.find('\'', mark + 1) == std::string::npos &&
          w.pinyin[0] == c.a && w.pinyin[mark + 1] == c.b && (best == nullptr || w.freq < best->freq))
        best = &w;
    }
    ASSERT_NE(best, nullptr);
    EXPECT_EQ(records[0].get_freq(), best->freq);
  }
}

TEST_F(SystemDataTest, BigramGivesStoredLevelsAndTheNeutralCostOtherwise) {
  ASSERT_TRUE(AttachCore());
  const auto& grams = ReadFields(m_text + "/grams.txt");
  std::map<std::string, int> gramId;
  for (size_t i = 0; i < grams.size(); ++i) gramId.emplace(grams[i][0], static_cast<int>(i) + 1);
  const int first = gramId.at("中国");
  const int second = gramId.at("人民");
  int pairCost = 0;
  std::set<int> followers;
  for (const auto& f : ReadFields(m_text + "/word_pairs.txt", "中国")) {
    followers.insert(gramId.at(f[1]));
    if (f[1] == "人民") pairCost = std::stoi(f[2]);
  }
  ASSERT_FALSE(followers.empty());

  const t_gramInfo& model = t_gramInfo::Instance();
  EXPECT_EQ(model.GetUnigram(first), std::stoi(grams[static_cast<size_t>(first) - 1][1]));
  // The model keeps the change of the second word's cost, quantised.
  const int change = pairCost - std::stoi(grams[static_cast<size_t>(second) - 1][1]);
  const int level = n_coreFile::PairCost(t_sysModelPacker::PairValue(change, false));
  ASSERT_LT(level, n_coreFile::kNeutralBigram);
  bool found = false, flag = true;
  int extra = 0, position = -1;
  EXPECT_EQ(model.GetBigram(first, second, false, found, flag, extra, position, 0, false), level);
  EXPECT_TRUE(found);
  EXPECT_FALSE(flag);

  int unknown = static_cast<int>(grams.size());
  while (followers.count(unknown) != 0) --unknown;
  EXPECT_EQ(model.GetBigram(first, unknown, false, found, flag, extra, position, 0, false), n_coreFile::kNeutralBigram);
  EXPECT_FALSE(found);
}

// The name records of names.txt: surnames carry class 2 and their rank,
// given-name characters the flags of the places they take, with a rank for
// each; ordinary words carry none.
TEST_F(SystemDataTest, NameRecordsGiveSurnamesAndGivenNameCharacters) {
  ASSERT_TRUE(AttachCore());
  const t_sysDict& dict = t_sysDict::Instance();
  const struct {
    std::u16string text;
    std::string pinyin;
    bool named;
    int nameClass;  // bits 0-2 of the attribute
    int flags;      // bits 3-5 that must be set
  } cases[] = {{u"李", "li", true, 2, 0},       {u"王", "wang", true, 2, 0},    {u"欧阳", "ou'yang", true, 2, 0},
               {u"诸葛", "zhu'ge", true, 2, 0}, {u"曾", "zeng", true, 2, 0},    {u"小", "xiao", true, 0, 0x10},
               {u"明", "ming", true, 0, 0x20},  {u"芳", "fang", true, 0, 0x08}, {u"中国", "zhong'guo", false, 0, 0},
               {u"你好", "ni'hao", false, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pinyin);
    int index = 0, offset = 0, gram = 0;
    ASSERT_TRUE(dict.FindPysWord(PysLstr(Ids(c.pinyin)).data(), TextLstr(c.text).data(), index, offset, gram));
    t_nameInfo info;
    ASSERT_EQ(dict.GetNameInfo(index, info), c.named);
    if (!c.named) continue;
    const int attribute = info.m_info & 0xFF;
    if (c.nameClass != 0) {
      EXPECT_EQ(attribute & 7, c.nameClass);
      EXPECT_LT((info.m_info >> 8) & 0xFF, 100u);  // a surname of the authored table
    }
    EXPECT_EQ(attribute & c.flags, c.flags);
  }
  // Surnames come in the order of the authored table: 王 before 方.
  int wang = 0, fang = 0, offset = 0, gram = 0;
  t_nameInfo wangInfo, fangInfo;
  ASSERT_TRUE(dict.FindPysWord(PysLstr(Ids("wang")).data(), TextLstr(u"王").data(), wang, offset, gram));
  ASSERT_TRUE(dict.FindPysWord(PysLstr(Ids("fang")).data(), TextLstr(u"方").data(), fang, offset, gram));
  ASSERT_TRUE(dict.GetNameInfo(wang, wangInfo) && dict.GetNameInfo(fang, fangInfo));
  EXPECT_LT((wangInfo.m_info >> 8) & 0xFF, (fangInfo.m_info >> 8) & 0xFF);
  EXPECT_FALSE(ReadBytes(m_data + "/licenses/cc-cedict.copyright").empty());
}

TEST_F(SystemDataTest, StrokeTableHoldsTheStrokesAndSplitsOfTheText) {
#ifndef JX_SYSTEM_DATA_ANNEX
  GTEST_SKIP() << "the data build has no component step: ruzu_annex.bin is not built";
#endif
  t_sysBhBsh annex;
  ASSERT_TRUE(annex.Attach(m_err, m_lock, U16(m_data + "/ruzu_annex.bin").c_str()));
  const auto& strokeLines = ReadFields(m_text + "/char_strokes.txt");
  EXPECT_GE(annex.HzBhCount(), static_cast<int32_t>(strokeLines.size()));
  // 中 is szhs: vertical, turning, horizontal, vertical.
  uint8_t strokes[t_bhBshCommon::c_lstrBytes] = {};
  ASSERT_EQ(annex.HzToLstrBh(u'中', strokes), 4);
  EXPECT_EQ(std::vector<uint8_t>(strokes + 2, strokes + 6), (std::vector<uint8_t>{2, 5, 1, 2}));
  int32_t count = 0;
  const uint8_t* units = nullptr;
  EXPECT_TRUE(annex.GetPartsForZi(u'好', count, units));
  EXPECT_GE(count, 2);
}

// Every row of the tip text is an item of the tip table, and its word is
// stored under the misread reading, so that typing that reading offers it.
TEST_F(SystemDataTest, TipTableHoldsTheMisreadWordsAndLicencesTravelWithTheData) {
  const std::vector<unsigned char> tip = ReadBytes(m_data + "/ruzu_pytip.bin");
  ASSERT_GE(tip.size(), 16u);
  auto at = [&](size_t i) { return tip[i] | (tip[i + 1] << 8) | (tip[i + 2] << 16) | (tip[i + 3] << 24); };
  auto lstr = [&](size_t i) {
    std::u16string out;
    for (size_t k = 0; k < static_cast<size_t>(tip[i] | (tip[i + 1] << 8)) / 2; ++k)
      out.push_back(static_cast<char16_t>(tip[i + 2 + 2 * k] | (tip[i + 3 + 2 * k] << 8)));
    return out;
  };
  EXPECT_EQ(at(0), 20081105);
  const auto& rows = ReadFields(m_text + "/pinyin_tips.txt");
  EXPECT_GE(rows.size(), 150u);
  ASSERT_EQ(at(8), static_cast<int>(rows.size()));  // items
  const size_t tipBase = 16 + 36 * rows.size();
  ASSERT_EQ(tip.size(), tipBase + static_cast<size_t>(at(12)));

  std::map<std::pair<std::u16string, std::u16string>, std::u16string> items;  // (reading, word) -> tip
  for (size_t i = 0; i < rows.size(); ++i) {
    const size_t item = 16 + 36 * i;
    items[{lstr(item), lstr(item + 16)}] = lstr(tipBase + static_cast<size_t>(at(item + 32)));
  }
  ASSERT_TRUE(AttachCore());
  for (const auto& f : rows) {
    ASSERT_EQ(f.size(), 3u);
    const std::vector<int16_t> ids = Ids(f[0]);
    const std::u16string reading(ids.begin(), ids.end());
    const auto found = items.find({reading, U16(f[1])});
    ASSERT_NE(found, items.end()) << f[0] << " " << f[1];
    EXPECT_EQ(found->second, U16(f[2])) << f[0];
    const std::vector<std::u16string> stored = StoredWordsOf(ids);
    EXPECT_NE(std::find(stored.begin(), stored.end(), U16(f[1])), stored.end()) << f[1] << " under " << f[0];
  }
  for (const char* name : {"README", "libime-data.copyright", "libime-data-language-model.copyright",
                           "unicode-data.copyright", "rime-data-stroke.copyright"})
    EXPECT_FALSE(ReadBytes(m_data + "/licenses/" + name).empty()) << name;
}

// A misread word stored under the reading people mistakenly type comes after
// the commonest word whose own reading that is: typing huxu offers 胡须
// before 呼吁 (hu yu).
TEST_F(SystemDataTest, TipWordsComeAfterTheWordOfTheTypedReading) {
  ASSERT_TRUE(AttachCore());
  const auto& rows = ReadFields(m_text + "/pinyin_tips.txt");
  ASSERT_GE(rows.size(), 150u);
  int shared = 0;
  for (const auto& f : rows) {
    ASSERT_EQ(f.size(), 3u);
    const std::vector<std::u16string> stored = StoredWordsOf(Ids(f[0]));
    ASSERT_FALSE(stored.empty()) << f[0];
    if (stored.size() == 1) continue;
    ++shared;
    EXPECT_NE(stored.front(), U16(f[1])) << f[1] << " is first under " << f[0];
  }
  EXPECT_GE(shared, 100);  // most typed readings are some other word's own
  const std::vector<std::u16string> huxu = StoredWordsOf(Ids("hu'xu"));
  ASSERT_GE(huxu.size(), 2u);
  EXPECT_EQ(huxu[0], u"胡须");
  EXPECT_EQ(huxu[1], u"呼吁");
}

// The tables are the system's shared data: another account runs the
// programs of the same build or installation and must read them.
TEST_F(SystemDataTest, BuiltTablesAreReadableByEveryUser) {
  for (const char* name : {"ruzu_py.bin", "ruzu_hz.bin", "sysmodel.bin", "ruzu_core.bin", "ruzu_pytip.bin",
                           "ruzu_annex.bin", "ruzu_engtra.bin", "ruzu_pred.bin"}) {
    struct stat st {};
    const std::string path = m_data + "/" + name;
    if (::stat(path.c_str(), &st) != 0) continue;  // a table this build does not make
    EXPECT_EQ(st.st_mode & 07777, 0644u) << name;
  }
}

// Every source's notice and the full text of every licence the data files
// are under travel with the data; the files built from several sources name
// the licence their inputs allow and carry each source's notice.
TEST_F(SystemDataTest, EveryFileCarriesTheLicenceAndNoticesOfItsSources) {
  for (const char* name :
       {"README", "GPL-3", "LGPL-2.1", "LGPL-3", "Apache-2.0", "CC-BY-SA-4.0", "rime-data-pinyin-simp.copyright",
        "cc-cedict.copyright", "scowl.copyright", "libopencc1.1.copyright", "unicode-cldr-core.copyright"})
    EXPECT_FALSE(ReadBytes(m_data + "/licenses/" + name).empty()) << name;
  const auto text = [&](const std::string& name) {
    const std::vector<unsigned char> bytes = ReadBytes(m_data + "/" + name);
    return std::string(bytes.begin(), bytes.end());
  };
  const struct {
    const char* notice;
    const char* licence;
    std::vector<const char*> sources;
  } files[] = {
      {"ruzu_engtra.bin.NOTICE",
       "distributed under GPL-3.0",
       {"cc-cedict.copyright", "libime-data.copyright", "libime-data-language-model.copyright",
        "rime-data-pinyin-simp.copyright"}},
      {"ruzu_pred.bin.NOTICE",
       "distributed under LGPL-3.0-or-later",
       {"libime-data.copyright", "libime-data-language-model.copyright", "rime-data-pinyin-simp.copyright"}},
  };
  for (const auto& f : files) {
    const std::string notice = text(f.notice);
    EXPECT_NE(notice.find(f.licence), std::string::npos) << f.notice;
    for (const char* source : f.sources) {
      EXPECT_NE(notice.find(std::string(source) + "\n===="), std::string::npos) << f.notice << ": " << source;
      EXPECT_NE(notice.find(text("licenses/" + std::string(source))), std::string::npos) << f.notice << ": " << source;
    }
  }
}

}  // namespace

}  // namespace systemData_test
