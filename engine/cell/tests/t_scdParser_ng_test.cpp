/*
 * Tests t_scdParser_ng against zcel images that the t_zcel fixture writer builds in memory. Each
 * image is written to its own temp file and read through the fixture's t_fileBufferRead. The
 * fixture's Attach and Drain share one parser, heap and reader, so a case that attaches again
 * first resets m_parser by assignment. The tests read the streams in their order: minimal words,
 * then deleted words, then attached records. A malformed word must also cut off every later
 * stream.
 */
#include "cell/t_scdParser_ng.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/lstring.h"
#include "testsupport/jx_test_support.h"
#include "testsupport/jx_zcel.h"
#include "testsupport/zcelFixture.h"

namespace t_scdParser_ng_test {
namespace {

using zceltest::Ids;
using zceltest::Pys;
using zceltest::t_bytes;
using zceltest::t_zcel;
using zceltest::Text;

class ScdParserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zceltest::AttachPinyinTable();
    m_dir = jxtest::MakeTempDir("scdparser");
  }

  // Attaches m_parser to the bytes; false when Attach fails.
  bool Attach(const t_bytes& bytes, int priority = 0) {
    // m_files numbers the files p0.zcel, p1.zcel and so on, so each attach reads a fresh file in
    // the temp directory.
    if (!zceltest::LoadReader(m_reader, m_dir, "p" + std::to_string(m_files++) + ".zcel", bytes)) return false;
    t_error err;
    return m_parser.Attach(err, &m_reader, priority);
  }

  // Every word of the stream: 1 per word, then the final result.
  std::vector<ExtDictMem_WordRaw_ng> Drain(int& last) {
    std::vector<ExtDictMem_WordRaw_ng> out;
    ExtDictMem_WordRaw_ng w{};
    while ((last = m_parser.GetNextMinWord(m_heap, w)) == 1) out.push_back(w);
    return out;
  }

  std::string m_dir;
  int m_files = 0;
  t_heap m_heap{131064};
  t_fileBufferRead m_reader;
  t_scdParser_ng m_parser;
};

// GetNextMinWord yields a group's words sorted by text. Here 丙 (U+4E19) precedes 乙 (U+4E59), which
// precedes 甲 (U+7532). The priority passed to Attach, 3, lands in every word's ext beside the
// file's freq, fixedPos and scoreAdjust.
TEST_F(ScdParserTest, GroupWordsComeOutSortedWithTheirExtension) {
  t_zcel z;
  z.groups = {{Pys("jia"), {{u"乙", 5, 0, 0}, {u"甲", 7, 2, -1.5f}, {u"丙", 9, 0, 0}}}};
  ASSERT_TRUE(Attach(z.Bytes(), 3));
  int last = 0;
  const auto words = Drain(last);
  EXPECT_EQ(last, 0);
  ASSERT_EQ(words.size(), 3u);
  EXPECT_EQ(Text(words[0].word), u"丙");
  EXPECT_EQ(Text(words[1].word), u"乙");
  EXPECT_EQ(Text(words[2].word), u"甲");
  EXPECT_EQ(Ids(words[2].pinyin), Pys("jia"));
  // Unary plus copies the packed field into a prvalue, because EXPECT_EQ takes const references
  // and a packed member cannot bind to one.
  EXPECT_EQ(+words[2].ext->freq, 7);
  EXPECT_EQ(+words[2].ext->fixedPos, 2);
  EXPECT_EQ(+words[2].ext->scoreAdjust, -1.5f);
  EXPECT_EQ(+words[2].ext->priority, 3);
  EXPECT_EQ(words[2].labels->label, ('L' << 24) | 100);
  EXPECT_EQ(words[2].labels->next, nullptr);

  // A second parser over the same bytes shows that GetNextWord keeps the file order 乙甲丙, unlike
  // the sorted minimal-word stream.
  t_scdParser_ng plain;
  t_fileBufferRead reader;
  ASSERT_TRUE(zceltest::LoadReader(reader, m_dir, "plain.zcel", z.Bytes()));
  t_error err;
  ASSERT_TRUE(plain.Attach(err, &reader, 0));
  std::u16string order;
  for (ExtDictMem_WordRaw_ng w{}; plain.GetNextWord(m_heap, w);) order += Text(w.word);
  EXPECT_EQ(order, u"乙甲丙");
}

// A -1 id in a group's pinyin is replaced only for a word whose text starts with a letter, so K歌
// gets a letter id while 唱歌 keeps -1. A flat entry marked false stores letters, not pinyin ids.
TEST_F(ScdParserTest, LetterPlaceholdersAndLetterPinyin) {
  t_zcel z;
  z.groups = {{{-1, zceltest::Id("ge")}, {{u"K歌"}, {u"唱歌"}}}};
  z.flats = {{false, {'a', 'b', 'c'}, {u"abc"}}, {true, Pys("ni hao"), {u"你好"}}};
  ASSERT_TRUE(Attach(z.Bytes()));
  int last = 0;
  const auto words = Drain(last);
  ASSERT_EQ(words.size(), 4u);
  EXPECT_EQ(Text(words[0].word), u"K歌");
  EXPECT_EQ(Ids(words[0].pinyin), (std::vector<int16_t>{423, zceltest::Id("ge")}));
  EXPECT_EQ(Ids(words[1].pinyin), (std::vector<int16_t>{-1, zceltest::Id("ge")}));
  EXPECT_EQ(Ids(words[2].pinyin), (std::vector<int16_t>{413, 414, 415}));
  EXPECT_EQ(Ids(words[3].pinyin), Pys("ni hao"));
}

// A cell dictionary stores pinyin as ids of the engine's pinyin table: the
// file's pinyin map names syllables but renumbers nothing, so a file whose
// map lists only the syllables it uses, in its own order, is still read by
// the ids of its body. The test fixtures' writer stores engine ids.
TEST_F(ScdParserTest, BodyPinyinIdsAreTheEnginesWhateverTheMapSays) {
  t_zcel z;
  z.groups = {{Pys("kuo lan"), {{u"阔澜"}}}};
  t_bytes bytes = z.Bytes();
  // The full map that follows the header, replaced by one of two entries:
  // 0 "lan", 1 "kuo".
  const size_t mapAt = SCDFileHeader::c_size;
  // Each old map entry is a 2-byte field, a 2-byte byte length and the text, so end moves by 4
  // plus that length per entry.
  int32_t count = 0;
  std::memcpy(&count, bytes.data() + mapAt, sizeof count);
  size_t end = mapAt + 4;
  for (int i = 0; i < count; ++i) {
    int16_t len = 0;
    std::memcpy(&len, bytes.data() + end + 2, sizeof len);
    end += 4 + static_cast<size_t>(len);
  }
  t_bytes map;
  auto put = [&map](const auto& v) {
    const auto* p = reinterpret_cast<const unsigned char*>(&v);
    map.insert(map.end(), p, p + sizeof v);
  };
  put(int32_t{2});
  for (const char16_t* s : {u"lan", u"kuo"}) {
    put(static_cast<int16_t>(map.size()));
    // 6 bytes is the three UTF-16 units of "lan" or "kuo".
    put(int16_t{6});
    for (int i = 0; i < 3; ++i) put(s[i]);
  }
  // Only the map is swapped. The body still holds engine ids, so the word must come back as
  // Pys("kuo lan").
  bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(mapAt), bytes.begin() + static_cast<std::ptrdiff_t>(end));
  bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(mapAt), map.begin(), map.end());
  ASSERT_TRUE(Attach(bytes));
  int last = 0;
  auto words = Drain(last);
  ASSERT_EQ(words.size(), 1u);
  EXPECT_EQ(Ids(words[0].pinyin), Pys("kuo lan"));

  // The same check goes through the jxtest writer, which also carries the frequency 100000 into
  // ext.
  t_scdParser_ng parser;
  t_fileBufferRead reader;
  ASSERT_TRUE(zceltest::LoadReader(reader, m_dir, "fixture.zcel",
                                   jxtest::ZcelWithWords(u"L77", {{"kuo lan", u"阔澜", 100000}})));
  t_error err;
  ASSERT_TRUE(parser.Attach(err, &reader, 0));
  ExtDictMem_WordRaw_ng w{};
  ASSERT_EQ(parser.GetNextMinWord(m_heap, w), 1);
  EXPECT_EQ(Ids(w.pinyin), Pys("kuo lan"));
  EXPECT_EQ(Text(w.word), u"阔澜");
  EXPECT_EQ(+w.ext->freq, 100000);
}

// Each case places a bad word between good words and a deleted-word list. The stream stops at the
// bad word with result 0, stays at 0 when asked again, and the deleted words are never delivered.
TEST_F(ScdParserTest, MalformedWordEndsTheStreamAndTheLaterSections) {
  struct t_case {
    const char* what;
    t_zcel z;
    size_t delivered;
  };
  t_zcel digit;
  digit.flats = {{true, Pys("a"), {u"啊"}}, {false, {'a', '1'}, {u"a1"}}, {true, Pys("e"), {u"饿"}}};
  digit.delWords = {u"的"};
  t_zcel longWord;
  longWord.groups = {{Pys("a"), {{u"啊"}}}, {Pys("e"), {{std::u16string(300, u'饿')}}}};
  longWord.delWords = {u"的"};
  t_zcel longPinyin;
  longPinyin.groups = {{std::vector<int16_t>(257, zceltest::Id("a")), {{u"啊"}}}};
  longPinyin.delWords = {u"的"};
  // In the digit case, 啊 comes before the bad flat entry and 饿 after it, so only one word arrives.
  // The long pinyin is the first and only word, so none arrives.
  const t_case cases[] = {
      {"letter pinyin with a digit", digit, 1},
      {"word over 256 units", longWord, 1},
      {"pinyin over 256 ids", longPinyin, 0},
  };
  for (const t_case& c : cases) {
    SCOPED_TRACE(c.what);
    m_parser = t_scdParser_ng();
    ASSERT_TRUE(Attach(c.z.Bytes()));
    int last = 0;
    EXPECT_EQ(Drain(last).size(), c.delivered);
    EXPECT_EQ(last, 0);
    ExtDictMem_WordRaw_ng w{};
    EXPECT_EQ(m_parser.GetNextMinWord(m_heap, w), 0);
    ExtDictMem_DelWord_ng d{};
    EXPECT_FALSE(m_parser.GetNextDelWord(m_heap, d));
  }
}

TEST_F(ScdParserTest, DeletedWordsThenAttachedRecords) {
  t_zcel z;
  z.groups = {{Pys("zhong guo"), {{u"中国"}}}};
  z.delWords = {u"的", u"了了"};
  z.attached = {{u"中国", {{u"x", u"1"}}, {{u"y", u"2"}, {u"z", u"3"}}}};
  ASSERT_TRUE(Attach(z.Bytes()));
  int last = 0;
  ASSERT_EQ(Drain(last).size(), 1u);
  std::vector<std::u16string> del;
  for (ExtDictMem_DelWord_ng d{}; m_parser.GetNextDelWord(m_heap, d);) del.push_back(Text(d.word));
  EXPECT_EQ(del, (std::vector<std::u16string>{u"的", u"了了"}));
  ExtDictMem_AttachedRaw_ng a{};
  ASSERT_TRUE(m_parser.GetNextAttached(m_heap, a));
  // Bytes 4 and 5 of the record are nA and nB, one A pair and two B pairs here. The key lstring
  // starts at byte 6.
  EXPECT_EQ(a.record[4], 1);
  EXPECT_EQ(a.record[5], 2);
  EXPECT_EQ(Text(a.record + 6), u"中国");
  EXPECT_FALSE(m_parser.GetNextAttached(m_heap, a));

  // A negative deleted-word count means there are none.
  t_bytes noDel = t_zcel().Bytes();
  const int32_t minusOne = -1;
  std::memcpy(noDel.data() + 116, &minusOne, 4);
  m_parser = t_scdParser_ng();
  ASSERT_TRUE(Attach(noDel));
  ASSERT_EQ(Drain(last).size(), 0u);
  ExtDictMem_DelWord_ng d{};
  EXPECT_FALSE(m_parser.IsExistDelTable());
  EXPECT_FALSE(m_parser.GetNextDelWord(m_heap, d));
}

TEST_F(ScdParserTest, LabelFollowsIdAndName) {
  struct t_case {
    const char16_t* id;
    const char16_t* name;
    int32_t label;
  };
  // The numeric id 4 with the name 普通词库 gets 0x10000000, while 14108 with another name gets
  // 0x01000000. An L id keeps its number in the low bits under 'L' << 24 up to 65536, and 70000,
  // 123456789 or a non-digit give -1. An empty id gets 0x10000000.
  const t_case cases[] = {
      {u"4", u"普通词库", 4 | 0x10000000},
      {u"14108", u"【官方推荐】网络流行语", 14108 | 0x01000000},
      {u"L100", u"", ('L' << 24) | 100},
      {u"L65536", u"", ('L' << 24) | 65536},
      {u"L123456789", u"", -1},
      {u"L70000", u"", -1},
      {u"Lx1", u"", -1},
      {u"", u"", 0x10000000},
  };
  for (const t_case& c : cases) {
    // The case's index in the array names the failing entry.
    SCOPED_TRACE(&c - cases);
    EXPECT_EQ(t_scdParser_ng::MakeLabel(c.id, c.name), c.label);
  }
}

// Every prefix of a valid file is refused somewhere along the stream, and
// never read out of bounds (the sanitizer build checks the latter).
TEST_F(ScdParserTest, EveryTruncationIsDetected) {
  t_zcel z;
  z.groups = {{Pys("bei jing"), {{u"北京"}, {u"背景"}}}, {{-1, zceltest::Id("ge")}, {{u"K歌"}}}};
  z.flats = {{false, {'q', 'q'}, {u"QQ"}}};
  z.delWords = {u"的"};
  z.attached = {{u"北京", {{u"a", u"b"}}, {}}};
  const t_bytes full = z.Bytes();
  // Prefixes start 8 bytes short of a full header and run up to one byte short of the whole file.
  for (size_t cut = SCDFileHeader::c_size - 8; cut < full.size(); ++cut) {
    SCOPED_TRACE(cut);
    m_parser = t_scdParser_ng();
    if (!Attach(t_bytes(full.begin(), full.begin() + static_cast<long>(cut)))) continue;
    int last = 0;
    const size_t words = Drain(last).size();
    ExtDictMem_DelWord_ng d{};
    ExtDictMem_AttachedRaw_ng a{};
    // The full file yields 4 words (北京, 背景, K歌, QQ), one deleted word and one attached record.
    // Every prefix must fall short in at least one of these.
    const bool rest = words == 4 && m_parser.GetNextDelWord(m_heap, d) && m_parser.GetNextAttached(m_heap, a);
    EXPECT_FALSE(rest);
  }
}

}  // namespace

}  // namespace t_scdParser_ng_test
