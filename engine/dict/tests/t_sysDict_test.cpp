/*
 * Checks the system word dictionary and its trie iterator against a core file that the fixture
 * builds from the known word list kWords. SetUp builds and attaches a fresh core for each test,
 * and TearDown detaches it. The helpers turn pinyin ids and text into lstrings and walk the
 * iterator to a position. The tests cover word lookup with gram, stored word order, step-by-step
 * walks with rollback, and pinyins that extend a position. They also cover initial-letter lists,
 * sub-word and suffix queries, name records, and refusal of files damaged at computed offsets.
 * Reading a file's header without attaching is covered as well.
 */
#include "dict/t_sysDict.h"

#include <gtest/gtest.h>

#include <functional>

#include "base/t_heap.h"
#include "dict/t_sysDictIterator.h"
#include "sysCoreFixture.h"

namespace t_sysDict_test {
using namespace sysCoreTest;
using namespace n_coreFile;
using namespace n_byteCoding;

namespace {

class SysDictTest : public ::testing::Test {
 protected:
  void SetUp() override {
    built = BuildCore(MakePacker(), "sysdict");
    ASSERT_TRUE(Attach(built.core));
  }
  void TearDown() override { dict.Detach(); }

  bool Attach(const std::string& path) { return dict.Attach(err, lock, U16(path).c_str(), false); }

  // The words of one pinyin, in stored order.
  std::vector<std::u16string> WordsOf(const std::vector<int16_t>& pys) {
    t_sysDictIterator it(dict);
    bool matched = false;
    // Each id moves one level deeper. A failed step leaves the position as it was, so the result
    // reflects only the steps that matched.
    for (int16_t id : pys) it.MatchNext(id, matched);
    std::vector<std::u16string> words;
    int offset = 0, gram = 0;
    uint16_t freq = 0;
    // word() is negative when the reached position has no words, which leaves the list empty.
    // Otherwise GetWord reports through next whether the run continues past index i.
    bool next = it.word() >= 0;
    for (int i = it.word(); next; ++i) {
      dict.GetWord(i, offset, freq, gram, next);
      words.push_back(LstrText(dict.GetWordLstr(offset)));
    }
    return words;
  }

  bool Find(const std::u16string& text, const std::vector<int16_t>& pys, int* gram = nullptr) {
    int index = 0, offset = 0, g = 0;
    // Both pinyin ids and text are passed as lstrings. The gram is copied out only when the caller
    // asked for it.
    const bool found = dict.FindPysWord(PysLstr(pys).data(), TextLstr(text).data(), index, offset, g);
    if (gram != nullptr) *gram = g;
    return found;
  }

  t_error err;
  t_lockerMemSharable lock;
  t_sysDict dict;
  t_builtCore built;
};

TEST_F(SysDictTest, FindsEveryPackedWordUnderItsPinyinWithItsGram) {
  for (const t_word& w : kWords) {
    int gram = -1;
    EXPECT_TRUE(Find(w.text, w.pys, &gram)) << std::string(w.text.begin(), w.text.end());
    EXPECT_EQ(gram, w.gram);
  }
  const struct {
    std::u16string text;
    std::vector<int16_t> pys;
  } misses[] = {
      {u"中国", {zhong, hua}}, {u"中国", {zhong}}, {u"中", {zhong, guo}}, {u"你好", {ni, hao, ge}}, {u"", {}}};
  for (const auto& m : misses) EXPECT_FALSE(Find(m.text, m.pys));
  EXPECT_TRUE(dict.IsSysWord(PysLstr({zhong, guo}).data(), u"中国"));
  EXPECT_FALSE(dict.IsSysWord(PysLstr({zhong, guo}).data(), u"中华"));
}

TEST_F(SysDictTest, WordsOfOnePinyinComeMostFrequentFirst) {
  EXPECT_EQ(WordsOf({ni, hao}), (std::vector<std::u16string>{u"你好", u"妮好"}));
  EXPECT_EQ(WordsOf({ni}), (std::vector<std::u16string>{u"你", u"妮"}));
  EXPECT_EQ(WordsOf({zhong, guo, ren, min}), (std::vector<std::u16string>{u"中国人民"}));
}

TEST_F(SysDictTest, WalkStepsMatchFailAndRollBack) {
  t_sysDictIterator it(dict);
  bool matched = false;
  // A syllable without words of its own still starts a walk.
  EXPECT_FALSE(it.MatchNext(ge, matched));
  EXPECT_TRUE(matched);
  ASSERT_TRUE(it.Rollback());

  EXPECT_TRUE(it.MatchNext(zhong, matched));
  EXPECT_TRUE(it.MatchNext(guo, matched));
  EXPECT_TRUE(it.MayHasChild(ren));
  EXPECT_FALSE(it.MayHasChild(hao));
  const int before = it.word();
  EXPECT_FALSE(it.MatchNext(hao, matched));  // bit clear in the child mask
  EXPECT_FALSE(matched);
  // A refused step changes neither depth nor word, so the walk can try another syllable at the
  // same level.
  EXPECT_EQ(it.deepth(), 2);
  EXPECT_EQ(it.word(), before);

  EXPECT_TRUE(it.MatchNext(ren, matched));
  EXPECT_FALSE(it.MatchNext(wen, matched));  // no such sibling below ren
  EXPECT_FALSE(matched);
  EXPECT_TRUE(it.MatchNext(min, matched));
  EXPECT_EQ(it.deepth(), 4);
  EXPECT_FALSE(it.HasChild());
  // Rolling back from min returns to depth 3 under ren, where a child exists again and min can be
  // matched once more.
  ASSERT_TRUE(it.Rollback());
  EXPECT_TRUE(it.HasChild());
  EXPECT_TRUE(it.MatchNext(min, matched));
  EXPECT_TRUE(matched);
  // A negative id and 441 both fail without matching.
  EXPECT_FALSE(it.MatchNext(-1, matched));
  EXPECT_FALSE(it.MatchNext(441, matched));
  EXPECT_FALSE(matched);
}

TEST_F(SysDictTest, LongerPinyinsBelowAPositionComeInPreOrder) {
  t_sysDictIterator it(dict);
  bool matched = false;
  it.MatchNext(zhong, matched);
  it.MatchNext(guo, matched);
  t_heap heap(4096);
  int indexes[8];
  unsigned char* pys[8];
  const auto walked = PysLstr({zhong, guo});
  // Three pinyins extend zhong guo, listed in pre-order: ge, then ren, then ren min. Each is
  // copied into the heap and paired with its word index.
  ASSERT_EQ(it.GetLongPys(walked.data(), indexes, pys, heap, 8), 3);
  const std::vector<std::vector<int16_t>> expected = {{zhong, guo, ge}, {zhong, guo, ren}, {zhong, guo, ren, min}};
  const std::u16string texts[] = {u"中国歌", u"中国人", u"中国人民"};
  for (int i = 0; i < 3; ++i) {
    // Each returned pinyin is an lstring whose first byte is the id byte length, so its full size
    // is 2 + pys[i][0].
    EXPECT_EQ(std::vector<unsigned char>(pys[i], pys[i] + 2 + pys[i][0]), PysLstr(expected[i]));
    EXPECT_EQ(LstrText(dict.GetWordLstrByPys(indexes[i])), texts[i]);
  }
  // The last argument caps the count: with room for 2, only 2 are returned.
  EXPECT_EQ(it.GetLongPys(walked.data(), indexes, pys, heap, 2), 2);
  EXPECT_EQ(it.GetSubPys(indexes, 8), 3);
  t_sysDictIterator shallow(dict);
  shallow.MatchNext(zhong, matched);
  // At depth one, under zhong alone, no longer pinyins are returned.
  EXPECT_EQ(shallow.GetLongPys(PysLstr({zhong}).data(), indexes, pys, heap, 8), 0);
}

TEST_F(SysDictTest, JianpinListsHoldTheWordsOfTheirInitials) {
  const struct {
    char16_t a, b;
    int type;
    std::vector<std::u16string> words;
  } cases[] = {
      {u'z', u'g', 2, {u"中国"}},   {u'n', u'h', 2, {u"你好", u"妮好"}},
      {u'z', u'h', 2, {u"中华"}},   {u'z', u'w', 2, {u"中文"}},
      {u'n', 0, 1, {u"你", u"妮"}}, {u'g', u'g', 2, {u"国歌"}},
      {u'a', u'b', 2, {}},          {u'Z', u'g', 2, {}},
  };
  for (const auto& c : cases) {
    const s_jpData* records = nullptr;
    // Type 1 takes one initial and type 2 takes two. The list pointer is set to the records and
    // the count is returned; an upper-case initial or an unused pair yields 0.
    const int n = dict.GetJpDatas(c.a, c.b, c.type, records);
    std::vector<std::u16string> words;
    for (int i = 0; i < n; ++i) words.push_back(LstrText(records[i].Word()));
    EXPECT_EQ(words, c.words) << char(c.a) << char(c.b);
  }
  EXPECT_EQ(t_sysDict::GetJpId(u'a', u'b', 2), 27);
  EXPECT_EQ(t_sysDict::GetJpId(u'a', u'b', 3), -1);
  const s_jpData* records = nullptr;
  ASSERT_EQ(dict.GetJpDatas(u'z', u'g', 2, records), 1);
  EXPECT_EQ(records[0].GetGramId(), 8);
  EXPECT_EQ(records[0].get_freq(), 200);
  // Each initial-letter record carries its own gram, frequency and pinyin lstring, so no further
  // lookup is needed.
  EXPECT_EQ(std::vector<unsigned char>(records[0].Pys(), records[0].Pys() + 6), PysLstr({zhong, guo}));
}

TEST_F(SysDictTest, SubWordQueries) {
  int index = 0;
  uint16_t freq = 0;
  EXPECT_TRUE(dict.IsSubPysWord(PysLstr({zhong}).data(), TextLstr(u"中").data(), index, freq));
  // A single character reports index -1 with frequency 10000, while the two-syllable word 中国
  // reports its stored frequency 200.
  EXPECT_EQ(index, -1);
  EXPECT_EQ(freq, 10000);
  EXPECT_TRUE(dict.IsSubPysWord(PysLstr({zhong, guo}).data(), TextLstr(u"中国").data(), index, freq));
  EXPECT_EQ(freq, 200);
  EXPECT_FALSE(dict.IsSubPysWord(PysLstr({ni, ni, ni, ni, ni, ni}).data(), TextLstr(u"你").data(), index, freq));

  int indexes[4];
  uint16_t freqs[4];
  // Under ni hao, the prefix 你 has exactly one continuation, with frequency 300. The full word 你好
  // leaves no remainder, and an empty prefix gives nothing.
  EXPECT_EQ(dict.GetSubsByPrePys(PysLstr({ni, hao}).data(), TextLstr(u"你").data(), 4, indexes, freqs), 1);
  EXPECT_EQ(freqs[0], 300);
  EXPECT_EQ(dict.GetSubsByPrePys(PysLstr({ni, hao}).data(), TextLstr(u"你好").data(), 4, indexes, freqs), 0);
  EXPECT_EQ(dict.GetSubsByPrePys(PysLstr({ni}).data(), TextLstr(u"").data(), 4, indexes, freqs), 0);
  EXPECT_TRUE(dict.IsSingleSuffixPysWord(PysLstr({ni, hao}).data(), TextLstr(u"你").data(), TextLstr(u"好").data(),
                                         index, freq));
  EXPECT_FALSE(dict.IsSingleSuffixPysWord(PysLstr({ni, hao}).data(), TextLstr(u"妮").data(), TextLstr(u"你").data(),
                                          index, freq));
}

TEST_F(SysDictTest, NamesAreJudgedFromTheirRecords) {
  int index = -1, offset = 0, gram = 0;
  ASSERT_TRUE(dict.FindPysWord(PysLstr({hua}).data(), TextLstr(u"华").data(), index, offset, gram));
  t_nameInfo info;
  ASSERT_TRUE(dict.GetNameInfo(index, info));
  // The name record packs 2 in the low byte and 77 in the next byte of m_info.
  EXPECT_EQ(info.m_info, 2u + (77u << 8));
  ASSERT_TRUE(dict.FindPysWord(PysLstr({zhong}).data(), TextLstr(u"中").data(), index, offset, gram));
  EXPECT_FALSE(dict.GetNameInfo(index, info));

  EXPECT_TRUE(dict.JudgeNamePysWord(PysLstr({hua, wen}).data(), TextLstr(u"华文").data()));
  EXPECT_FALSE(dict.JudgeNamePysWord(PysLstr({zhong, wen}).data(), TextLstr(u"中文").data()));  // a word, bit 0 clear
  EXPECT_FALSE(dict.JudgeNamePysWord(PysLstr({ni, wen}).data(), TextLstr(u"你文").data()));     // no surname
  // A surname followed by four more characters is refused, even though each piece is known.
  EXPECT_FALSE(dict.JudgeNamePysWord(PysLstr({hua, wen, wen, wen, wen}).data(), TextLstr(u"华文文文文").data()));
}

// Damage done to an exact copy of the file; each must be refused at attach.
TEST_F(SysDictTest, RefusesTruncatedOrDamagedFiles) {
  const std::vector<unsigned char> good = ReadBytes(built.core);
  // The header holds node, word, text-unit and name counts as int32s at bytes 8, 12, 16 and 20.
  // Sections follow in this order: key index, word records, nodes, text units of 2 bytes each,
  // name records, then the initial-letter index.
  const int nodes = GetS32(good.data() + 8), words = GetS32(good.data() + 12), units = GetS32(good.data() + 16),
            names = GetS32(good.data() + 20);
  const size_t wordsAt = kHeaderSize + kKeyIndexSize;
  const size_t nodesAt = wordsAt + size_t(words) * kWordRecordSize;
  const size_t textAt = nodesAt + size_t(nodes) * kNodeSize;
  const size_t jpIndexAt = textAt + size_t(units) * 2 + size_t(names) * kNameRecordSize;
  const size_t dataSize = static_cast<size_t>(dict.GetSize());
  const size_t keyOfZhongGuo = kHeaderSize + size_t(pykey2(zhong, guo)) * kKeyEntrySize;
  const size_t keyOfNiHao = kHeaderSize + size_t(pykey2(ni, hao)) * kKeyEntrySize;
  // ni hao's key entry points at the first of its two words, 你好 and 妮好. Adding 1 points at the
  // second, which starts no run.
  const uint32_t secondOfNiHao = Get32(good.data() + keyOfNiHao + 4) + 1;  // inside a run of two

  const struct {
    const char* what;
    std::function<void(std::vector<unsigned char>&)> damage;
  } cases[] = {
      {"one byte short of the data", [&](auto& f) { f.resize(dataSize - 1); }},
      {"header only", [&](auto& f) { f.resize(20); }},
      {"version above the range", [](auto& f) { Set32(f.data(), kVersionMax + 1); }},
      {"version below the range", [](auto& f) { Set32(f.data(), kVersionMin - 1); }},
      {"unknown format", [](auto& f) { Set32(f.data() + 4, 20111115); }},
      {"no words", [](auto& f) { Set32(f.data() + 12, 0); }},
      {"negative count", [](auto& f) { Set32(f.data() + 8, 0xFFFFFFFF); }},
      {"word count beyond the file", [](auto& f) { Set32(f.data() + 12, 0x7FFFFFFF); }},
      {"text offset past the text", [&](auto& f) { Set32(f.data() + wordsAt + 2, uint32_t(units)); }},
      {"reserved text value", [&](auto& f) { Set32(f.data() + wordsAt + 2, kRunMark - 1); }},
      {"name index past the names", [&](auto& f) { Set16(f.data() + wordsAt + 7, 31 << 11); }},
      {"key child past the nodes", [&](auto& f) { Set32(f.data() + keyOfZhongGuo, uint32_t(nodes)); }},
      {"key word not starting a run", [&](auto& f) { Set32(f.data() + keyOfNiHao + 4, secondOfNiHao); }},
      {"sibling skip past the nodes", [&](auto& f) { Set16(f.data() + nodesAt, 0x7FFF); }},
      {"node word past the words", [&](auto& f) { Set32(f.data() + nodesAt + 4, uint32_t(words)); }},
      {"jianpin range past the records", [&](auto& f) { f[jpIndexAt + 4] = 255; }},
  };
  for (const auto& c : cases) {
    std::vector<unsigned char> bad = good;
    c.damage(bad);
    // Every case overwrites the same file, so only the current damage is on disk when Attach runs.
    const std::string path = built.dir + "/damaged.bin";
    WriteBytes(path, bad);
    EXPECT_FALSE(Attach(path)) << c.what;
    // Each refused attach must leave the dictionary detached, even though SetUp had attached the
    // good file.
    EXPECT_FALSE(dict.IsAttached()) << c.what;
  }
  // After all the failures, the good file still attaches.
  EXPECT_TRUE(Attach(built.core));
}

TEST_F(SysDictTest, HeaderOfAFileIsReadWithoutAttaching) {
  int version = 0, format = 0;
  EXPECT_TRUE(t_sysDict::GetFormatAndVersionByFile(err, U16(built.core).c_str(), version, format));
  EXPECT_EQ(version, t_sysModelPacker::kDefaultVersion);
  EXPECT_EQ(format, kFormatNew);
  EXPECT_EQ(dict.GetFormat(), kFormatNew);
  EXPECT_EQ(t_sysDict::GetFormat(20090716), 20090716);
  // A known format value comes back unchanged, while an unknown one maps to 0.
  EXPECT_EQ(t_sysDict::GetFormat(1), 0);
  EXPECT_FALSE(t_sysDict::GetFormatAndVersionByFile(err, U16(built.dir + "/none.bin").c_str(), version, format));
  const std::string shortFile = built.dir + "/short.bin";
  WriteBytes(shortFile, {1, 2, 3, 4, 5});
  // A five-byte file is too short to hold the header and is refused, as is a missing file.
  EXPECT_FALSE(t_sysDict::GetFormatAndVersionByFile(err, U16(shortFile).c_str(), version, format));
}

}  // namespace

}  // namespace t_sysDict_test
