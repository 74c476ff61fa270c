#include "pinyin/t_keyMapShell.h"

#include "base/t_shareMem.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "keymap_fixture.h"

namespace t_keyMapShell_test {
using namespace keymaptest;
using namespace n_keyMapTable;

namespace {

t_keyMapShell& Build(t_keyMapShell& shell, t_keyMapSettings settings) {
  t_error err;
  EXPECT_TRUE(shell.Construct(err, settings, Syllables()));
  return shell;
}

// Every syllable whose spelling starts with the prefix.
std::set<std::u16string> SyllablesStartingWith(const std::u16string& prefix) {
  std::set<std::u16string> out;
  for (int id = 0; id < Syllables().GetCount(); ++id) {
    const std::u16string s = Syllables().GetSpelling(id);
    if (s.starts_with(prefix)) out.insert(s);
  }
  return out;
}

std::set<std::u16string> ReadingsOf(const t_keyMapShell& shell, const std::u16string& key) {
  std::set<std::u16string> out;
  if (const auto* entry = shell.GetMaker().Find(key))
    for (const t_node& n : entry->pys) out.insert(Syllables().GetSpelling(n.id));
  return out;
}

}  // namespace

TEST(t_keyMapShell, DefaultFullPinyinKeys) {
  t_keyMapShell shell;
  Build(shell, DefaultSettings());
  struct t_case {
    const char16_t* key;
    const char16_t* spelling;
    bool cover;
    int32_t flag;
    float weight;
  } cases[] = {
      {u"zhuang", u"zhuang", false, e_ruleQP, 1.0f},  // full spelling
      {u"zh", u"zhuang", true, e_ruleQPJP, 0.25f},    // zh under z-for-zh abbreviates at half
      {u"z", u"zhuang", true, e_ruleQPJP, 0.5f},
      {u"z", u"zuo", true, e_ruleQPJP, 0.5f},
      {u"qio", u"qiong", true, e_ruleQPJP, 0.5f},  // partial spelling
      {u"jv", u"ju", false, e_ruleQP, 1.0f},       // v for u after j
      {u"jvan", u"juan", false, e_ruleQP, 1.0f},
      {u"lve", u"lue", false, e_ruleQP, 1.0f},
      {u"a", u"ai", true, e_ruleQPJP, 0.5f},             // zero initial, first letter
      {u"zhagn", u"zhang", false, e_ruleCorrect, 0.2f},  // gn for ng
      {u"xaio", u"xiao", false, e_ruleCorrect, 0.2f},
      {u"so", u"sou", false, e_ruleSo | e_ruleQPJP, 1.0f},
  };
  for (const t_case& c : cases) {
    SCOPED_TRACE(std::string(c.key, c.key + std::char_traits<char16_t>::length(c.key)));
    const t_node* n = Reading(shell, c.key, c.spelling);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->cover, c.cover);
    EXPECT_FALSE(n->fuzzy);
    EXPECT_EQ(n->flags & c.flag, c.flag);
    EXPECT_FLOAT_EQ(n->weight, c.weight);
  }
  // zh covers exactly the zh syllables; z the z and zh syllables.
  EXPECT_EQ(ReadingsOf(shell, u"zh"), SyllablesStartingWith(u"zh"));
  EXPECT_EQ(ReadingsOf(shell, u"z"), SyllablesStartingWith(u"z"));
  // qi is a syllable, so it is no partial spelling of qiong.
  EXPECT_EQ(Reading(shell, u"qi", u"qiong"), nullptr);
  EXPECT_TRUE(shell.IsDefaultMap());
  EXPECT_FALSE(shell.IsFuzzyInMap());
}

TEST(t_keyMapShell, SwitchesChangeTheKeys) {
  {
    t_keyMapSettings s = DefaultSettings();
    s.zcsForZhChSh = false;
    t_keyMapShell shell;
    Build(shell, s);
    EXPECT_EQ(Reading(shell, u"z", u"zhi"), nullptr);
    EXPECT_EQ(Reading(shell, u"a", u"ai"), nullptr);
    ASSERT_NE(Reading(shell, u"zh", u"zhi"), nullptr);
    EXPECT_FLOAT_EQ(Reading(shell, u"zh", u"zhi")->weight, 0.5f);
    EXPECT_FALSE(shell.IsDefaultMap());
  }
  {
    t_keyMapSettings s = DefaultSettings();
    s.correction = false;
    t_keyMapShell shell;
    Build(shell, s);
    EXPECT_EQ(shell.GetMaker().Find(u"zhagn"), nullptr);
  }
}

TEST(t_keyMapShell, FuzzyGrayAndCommittedPairs) {
  // [Fuzzy] z=zh with fuzzy pinyin on: zi reaches zhi as a fuzzy reading,
  // with abbreviations.
  {
    t_keyMapSettings s = DefaultSettings();
    s.mohuSmart = false;
    WriteFile(s.userFolder, "Fuzzy.dat", "[Metadata]\nversion=1\n[Fuzzy]\nz=zh\n[Gray]\n[Commit]\n");
    // Switched off, the file's pairs stay in the file and make no reading.
    t_keyMapShell off;
    Build(off, s);
    EXPECT_EQ(Reading(off, u"zi", u"zhi"), nullptr);
    EXPECT_FALSE(off.IsFuzzyInMap());
    EXPECT_TRUE(off.IsDefaultMap());
    s.mohuYin = true;
    t_keyMapShell shell;
    Build(shell, s);
    const t_node* plain = Reading(shell, u"zi", u"zi");
    const t_node* fuzzy = Reading(shell, u"zi", u"zhi");
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(fuzzy, nullptr);
    EXPECT_FALSE(plain->fuzzy);
    EXPECT_TRUE(fuzzy->fuzzy);
    EXPECT_FALSE(fuzzy->gray);
    EXPECT_FLOAT_EQ(fuzzy->weight, 0.9f);
    ASSERT_NE(Reading(shell, u"zua", u"zhuang"), nullptr);  // partial spelling of the variant zuang
    EXPECT_TRUE(shell.IsFuzzyInMap());
    EXPECT_FALSE(shell.IsDefaultMap());
  }
  // The same pair only in [Gray]: a gray reading, and no abbreviation or
  // correction comes from the gray variant.
  {
    t_keyMapSettings s = DefaultSettings();
    WriteFile(s.userFolder, "Fuzzy.dat", "[Metadata]\nversion=1\n[Fuzzy]\n[Gray]\nz=zh\n");
    t_keyMapShell shell;
    Build(shell, s);
    const t_node* gray = Reading(shell, u"zi", u"zhi");
    ASSERT_NE(gray, nullptr);
    EXPECT_TRUE(gray->fuzzy);
    EXPECT_TRUE(gray->gray);
    EXPECT_EQ(Reading(shell, u"zua", u"zhuang"), nullptr);
    EXPECT_EQ(Reading(shell, u"zuagn", u"zhuang"), nullptr);
    EXPECT_FALSE(shell.IsFuzzyInMap());
    // Without smart fuzzy the [Gray] section is not read at all.
    s.mohuSmart = false;
    t_keyMapShell plain;
    Build(plain, s);
    EXPECT_EQ(Reading(plain, u"zi", u"zhi"), nullptr);
  }
  // A committed pair zi => zhi adds that one reading with flag 0x1.
  {
    t_keyMapSettings s = DefaultSettings();
    WriteFile(s.userFolder, "Fuzzy.dat", "[Metadata]\nversion=1\n[Commit]\nzi => zhi\n");
    t_keyMapShell shell;
    Build(shell, s);
    const t_node* committed = Reading(shell, u"zi", u"zhi");
    ASSERT_NE(committed, nullptr);
    EXPECT_TRUE(committed->fuzzy);
    EXPECT_EQ(committed->flags, e_ruleCommitted);
    EXPECT_EQ(Reading(shell, u"ci", u"chi"), nullptr);
    EXPECT_TRUE(shell.IsFuzzyInMap());
  }
}

TEST(t_keyMapShell, ShippedFuzzyFileGivesGrayPairsUnderDefaults) {
  t_keyMapShell shell;
  Build(shell, DefaultSettings());
  for (auto [key, spelling] : {std::pair{u"zi", u"zhi"}, {u"lan", u"nan"}, {u"xin", u"xing"}, {u"san", u"shang"}}) {
    const t_node* n = Reading(shell, key, spelling);
    ASSERT_NE(n, nullptr);
    EXPECT_TRUE(n->gray);
  }
}

TEST(t_keyMapShell, MoHuYinGivesDefaultPairsWhenFuzzyIsOn) {
  t_keyMapSettings s = DefaultSettings();
  s.mohuYin = true;
  t_keyMapShell shell;
  Build(shell, s);
  const t_node* n = Reading(shell, u"zi", u"zhi");
  ASSERT_NE(n, nullptr);
  EXPECT_TRUE(n->fuzzy);
  EXPECT_FALSE(n->gray);
}

// Every shipped scheme reaches every syllable by a two-key code, and the
// layouts' well-known codes give their syllables.
TEST(t_keyMapShell, DoublePinyinSchemes) {
  struct t_scheme {
    const char16_t* name;
    std::vector<std::pair<const char16_t*, const char16_t*>> codes;
  } schemes[] = {
      {u"XiaoHe",
       {{u"vl", u"zhuang"},
        {u"ih", u"chang"},
        {u"xm", u"xian"},
        {u"jt", u"jue"},
        {u"lv", u"lv"},
        {u"aa", u"a"},
        {u"ah", u"ang"},
        {u"eg", u"eng"},
        {u"ks", u"kong"}}},
      {u"MS2003",
       {{u"vd", u"zhuang"},
        {u"x;", u"xing"},
        {u"ly", u"lv"},
        {u"oa", u"a"},
        {u"or", u"er"},
        {u"uz", u"shei"},
        {u"jt", u"jue"}}},
      {u"ZiRanMa", {{u"vd", u"zhuang"}, {u"xy", u"xing"}, {u"lv", u"lv"}, {u"aa", u"a"}, {u"qq", u"qiu"}}},
      {u"ZiGuang", {{u"ug", u"zhuang"}, {u"ah", u"chong"}, {u"x;", u"xing"}, {u"ip", u"shai"}, {u"oa", u"a"}}},
      {u"ABC", {{u"at", u"zhuang"}, {u"eg", u"cheng"}, {u"vk", u"shao"}, {u"jm", u"jue"}, {u"oq", u"ei"}}},
      {u"PinyinJiaJia", {{u"vh", u"zhuang"}, {u"xq", u"xing"}, {u"ug", u"chang"}, {u"eq", u"er"}, {u"ig", u"shang"}}},
      {u"Zevra", {{u"vl", u"zhuang"}, {u"xm", u"xian"}}},
  };
  for (const t_scheme& scheme : schemes) {
    SCOPED_TRACE(std::string(scheme.name, scheme.name + std::char_traits<char16_t>::length(scheme.name)));
    t_keyMapSettings s = DefaultSettings();
    s.shuangPin = true;
    s.quanPin = false;
    s.shuangPinName = scheme.name;
    t_keyMapShell shell;
    Build(shell, s);
    std::set<int> reached;
    for (const auto& key : shell.GetMaker().Keys())
      for (const t_node& n : key.pys)
        if (key.length == 2 && (n.flags & e_ruleSP) && !n.fuzzy) reached.insert(n.id);
    EXPECT_EQ(static_cast<int>(reached.size()), Syllables().GetCount());
    for (auto [code, spelling] : scheme.codes) {
      const t_node* n = Reading(shell, code, spelling);
      ASSERT_NE(n, nullptr) << std::string(code, code + 2);
      EXPECT_TRUE(n->flags & e_ruleSP);
    }
    EXPECT_EQ(shell.GetMaker().Find(u"zhuang"), nullptr);  // no full spellings
    EXPECT_FALSE(shell.IsDefaultMap());
  }
}

TEST(t_keyMapShell, DoublePinyinAbbreviations) {
  t_keyMapSettings s = DefaultSettings();
  s.shuangPin = true;
  s.quanPin = false;
  s.shuangPinName = u"MS2003";
  for (bool super : {true, false}) {
    s.superSPJP = super;
    t_keyMapShell shell;
    Build(shell, s);
    const t_node* initial = Reading(shell, u"v", u"zhuang");  // initial code alone, always
    ASSERT_NE(initial, nullptr);
    EXPECT_EQ(initial->flags, e_ruleSPJP);
    EXPECT_TRUE(initial->cover);
    EXPECT_FLOAT_EQ(initial->weight, 0.25f);
    EXPECT_EQ(Reading(shell, u"o", u"ang") != nullptr, super);  // zero initial: only with SuperSPJP
  }
  // Full spellings allowed beside double pinyin: no abbreviations, no corrections.
  s.allowQuanPin = true;
  t_keyMapShell shell;
  Build(shell, s);
  ASSERT_NE(Reading(shell, u"zhuang", u"zhuang"), nullptr);
  EXPECT_EQ(Reading(shell, u"zhu", u"zhuang"), nullptr);
  EXPECT_EQ(shell.GetMaker().Find(u"zhagn"), nullptr);
  ASSERT_NE(Reading(shell, u"so", u"sou"), nullptr);
}

TEST(t_keyMapShell, SchemeFallbackAndBrokenUserScheme) {
  // A missing scheme falls back to the default in the system folder.
  t_keyMapSettings s = DefaultSettings();
  s.shuangPin = true;
  s.quanPin = false;
  s.shuangPinName = u"NoSuchScheme";
  t_keyMapShell shell;
  Build(shell, s);
  EXPECT_NE(Reading(shell, u"vl", u"zhuang"), nullptr);

  // A scheme name that leads out of the scheme folder counts as missing.
  s.shuangPinName = u"../MS2003";
  t_keyMapShell escaped;
  Build(escaped, s);
  EXPECT_NE(Reading(escaped, u"vl", u"zhuang"), nullptr);

  // The user's own scheme wins; an unreadable one is moved aside.
  s.shuangPinName = u"Mine";
  WriteFile(s.userFolder, "ShuangPinSchemes/Mine.ini", "[声母]\nzh=Q\n");
  t_keyMapShell mine;
  Build(mine, s);
  EXPECT_NE(Reading(mine, u"qi", u"zhi"), nullptr);

  // Without any scheme at all the build fails.
  s.systemFolder = t_path(U16(jxtest::MakeTempDir("no-rules")).c_str());
  s.shuangPinName = u"Gone";
  t_keyMapShell none;
  t_error err;
  EXPECT_FALSE(none.Construct(err, s, Syllables()));
}

// Past 2,048 keys the array grows: later syllables keep their spellings.
TEST(t_keyMapShell, KeyArrayGrowsPastTwoThousandKeys) {
  t_keyMapSettings s = DefaultSettings();
  std::string rules = "[Correction]\n";
  for (const char* slip : {"aa=a", "ee=e", "ii=i", "oo=o", "uu=u", "nn=n", "gg=g", "hh=h", "bb=b", "dd=d", "jj=j",
                           "ll=l", "mm=m", "qq=q", "tt=t", "xx=x", "yy=y", "zz=z"})
    rules += std::string(slip) + "\n";
  WriteFile(s.userFolder, "correction.ini", rules);
  s.mohuYin = true;
  WriteFile(s.userFolder, "Fuzzy.dat",
            "[Fuzzy]\nz=zh\nc=ch\ns=sh\nl=n\nf=h\nr=l\nan=ang\nen=eng\nin=ing\nian=iang\nuan=uang\nai=ei\nao=ou\nong="
            "eng\nie=ue\nia=ua\nuo=o\ni=u\n");
  t_keyMapShell shell;
  Build(shell, s);
  EXPECT_GT(shell.GetMaker().GetKeyCount(), 2048);
  for (const char16_t* last : {u"zuo", u"zun", u"zui", u"zhuo"}) EXPECT_NE(Reading(shell, last, last), nullptr);
}

TEST(t_keyMapShell, FillWritesSortedKeysAndBuckets) {
  t_keyMapShell shell;
  Build(shell, DefaultSettings());
  std::vector<uint8_t> table(shell.GetSize() + c_tailSize);
  t_error err;
  t_lockerMemSharable lock;
  auto* buckets = reinterpret_cast<t_keyHashItem*>(table.data() + shell.GetSize() + c_countersSize);
  EXPECT_FALSE(shell.FillToKeyMap(err, lock, table.data(), shell.GetSize() - 1, buckets));
  ASSERT_TRUE(shell.FillToKeyMap(err, lock, table.data(), shell.GetSize(), buckets));
  const auto* header = reinterpret_cast<const t_header*>(table.data());
  EXPECT_EQ(header->magic, c_magic);
  EXPECT_EQ(header->keyCount, shell.GetMaker().GetKeyCount());
  int32_t total = 0;
  for (int b = 0; b < 26; ++b) total += buckets[b].count;
  EXPECT_EQ(total, header->keyCount);  // every key starts with a letter
  const auto* keys = reinterpret_cast<const t_key*>(table.data() + 12);
  EXPECT_EQ(keys[buckets[25].first].text[0], u'z');
  EXPECT_EQ(keys[buckets[0].first].cbText, 2);  // "a" first in its bucket
}

}  // namespace t_keyMapShell_test
