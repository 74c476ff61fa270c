/*
 * Checks the image the cell-dictionary builder writes, reading it back through t_view rather than
 * through the dictionary loader. The view takes the section offsets from the 64-byte header. One
 * 12-byte hash slot per pinyin id follows the header, alongside 12-byte input entries, 22-byte
 * candidate records, and the word, label, deleted-word and attached sections. Most tests feed zcel
 * bytes to zceltest::BuildImage; the last drives t_scdMerger_ng directly over two file readers.
 * The tests cover the empty build, merging of duplicate words, deleted words and attached records,
 * entries and their slots, damaged inputs, and the merger's order and limit.
 */
#include "cell/t_scdBuilder_ng.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/lstring.h"
#include "dict/ExtDictFile_ng.h"
#include "testsupport/jx_test_support.h"
#include "testsupport/zcelFixture.h"

namespace t_scdBuilder_ng_test {
namespace {

using n_extDictFile::Load;
using zceltest::Ids;
using zceltest::Pys;
using zceltest::t_bytes;
using zceltest::t_zcel;
using zceltest::Text;

// Reads the sections of a built image.
struct t_view {
  const t_bytes& img;
  // h is initialised from img, so img must stay declared before it.
  ExtDictFile_Header_ng h = Load<ExtDictFile_Header_ng>(img.data());

  // Slots are indexed by pinyin id and start right after the 64-byte header.
  ExtDictFile_Hash_ng Slot(int id) const { return Load<ExtDictFile_Hash_ng>(img.data() + 64 + 12 * id); }
  ExtDictFile_InputIndex_ng Entry(int e) const {
    return Load<ExtDictFile_InputIndex_ng>(img.data() + h.inputIndexOffset + 12 * e);
  }
  std::vector<int16_t> EntryPys(int e) const { return Ids(img.data() + h.inputDataOffset + Entry(e).pinyinOffset); }
  ExtDictFile_CandIndex_ng Cand(int c) const {
    return Load<ExtDictFile_CandIndex_ng>(img.data() + h.candIndexOffset + 22 * c);
  }
  std::u16string Word(int c) const { return Text(img.data() + h.wordDataOffset + Cand(c).wordOffset); }
  std::vector<int32_t> Labels(int c) const {
    const unsigned char* p = img.data() + h.labelDataOffset + Cand(c).labelOffset;
    // The stored length is in bytes, so 8 bytes give two labels.
    std::vector<int32_t> out(Load<uint16_t>(p) / 4u);
    std::memcpy(out.data(), p + 2, 4 * out.size());
    return out;
  }
  std::vector<std::u16string> Words() const {
    std::vector<std::u16string> out;
    for (int c = 0; c < h.candCount; ++c) out.push_back(Word(c));
    return out;
  }
  std::vector<std::u16string> DelWords() const {
    std::vector<std::u16string> out;
    for (int i = 0; i < h.delWordCount; ++i)
      out.push_back(Text(img.data() + Load<int32_t>(img.data() + h.delOffsetArrayOffset + 4 * i)));
    return out;
  }
  // The stored attached record a: its key and the strings of its lists.
  std::vector<std::u16string> Attached(int a, int& nA, int& nB) const {
    const unsigned char* rec =
        img.data() + h.attachedDataOffset + Load<int32_t>(img.data() + h.attachedIndexOffset + 4 * a);
    // After the 2-byte record length come one-byte counts of A and B pairs.
    nA = rec[2];
    nB = rec[3];
    std::vector<std::u16string> out;
    const unsigned char* p = rec + 4;
    // A record holds one key plus two strings per pair, each a 2-byte length and its text; for nA
    // 3 and nB 0 that makes seven strings.
    for (int i = 0; i < 1 + 2 * nA + 2 * nB; ++i, p += 2 + n_lstring::GetLen(p)) out.push_back(Text(p));
    return out;
  }
};

class ScdBuilderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zceltest::AttachPinyinTable();
    m_dir = jxtest::MakeTempDir("scdbuilder");
  }
  std::string m_dir;
};

TEST_F(ScdBuilderTest, NoWordsGiveAnEmptyHashTable) {
  const t_bytes img = zceltest::BuildImage(m_dir, {});
  ASSERT_FALSE(img.empty());
  const int slots = t_sysCopusPy::Instance().Count();
  // Without words the image is only the header and one slot per syllable, and every section offset
  // points at its end.
  ASSERT_EQ(img.size(), static_cast<size_t>(64 + 12 * slots));
  const t_view v{img};
  EXPECT_EQ(v.h.slots, slots);
  EXPECT_EQ(v.h.inputCount + v.h.candCount + v.h.attachedCount + v.h.delWordCount, 0);
  for (int32_t off :
       {v.h.inputIndexOffset, v.h.candIndexOffset, v.h.attachedIndexOffset, v.h.inputDataOffset, v.h.wordDataOffset,
        v.h.labelDataOffset, v.h.attachedDataOffset, v.h.delTableOffset, v.h.delOffsetArrayOffset})
    EXPECT_EQ(off, 64 + 12 * slots);
  for (int id = 0; id < slots; ++id) EXPECT_EQ(+v.Slot(id).filter, 0u);
}

TEST_F(ScdBuilderTest, DuplicateWordsAreCombined) {
  t_zcel a;
  a.id = u"L1";
  a.groups = {{Pys("zhong guo"), {{u"中国", 10, 0, 0.0f}}}};
  t_zcel b;
  b.id = u"L2";
  b.groups = {{Pys("zhong guo"), {{u"中国", 7, 3, -1.5f}, {u"种果", 1, 0, 0.0f}}}};
  // The merged 中国 keeps frequency 10 from A, fixed position 3 and score adjustment -1.5 from B,
  // priority 1, and both labels; 种果 carries only B's label.
  const t_bytes img = zceltest::BuildImage(m_dir, {a.Bytes(), b.Bytes()}, {-2, 1});
  const t_view v{img};
  ASSERT_EQ(v.h.inputCount, 1);
  ASSERT_EQ(v.Words(), (std::vector<std::u16string>{u"中国", u"种果"}));
  const ExtDictFile_CandIndex_ng c = v.Cand(0);
  EXPECT_EQ(+c.ext.priority, 1);
  EXPECT_EQ(+c.ext.freq, 10);
  EXPECT_EQ(+c.ext.fixedPos, 3);
  EXPECT_EQ(+c.ext.scoreAdjust, -1.5f);
  EXPECT_EQ(v.Labels(0), (std::vector<int32_t>{('L' << 24) | 1, ('L' << 24) | 2}));
  EXPECT_EQ(v.Labels(1), (std::vector<int32_t>{('L' << 24) | 2}));
}

TEST_F(ScdBuilderTest, EntriesAndHashSlots) {
  t_zcel z;
  const int16_t a = zceltest::Id("a");
  const int16_t ba = zceltest::Id("ba");
  z.groups = {{{a}, {{u"啊"}, {u"阿"}}}, {{a, ba}, {{u"阿爸"}}}, {{ba}, {{u"八"}}}};
  const t_bytes img = zceltest::BuildImage(m_dir, {z.Bytes()});
  const t_view v{img};
  // Entries are sorted: (a) at 0 with two candidates, (a ba) at 1 starting at candidate 2, and
  // (ba) at 2 starting at candidate 3.
  ASSERT_EQ(v.h.inputCount, 3);
  EXPECT_EQ(v.EntryPys(1), (std::vector<int16_t>{a, ba}));
  EXPECT_EQ(v.Entry(0).firstCand, 0);
  EXPECT_EQ(v.Entry(1).firstCand, 2);
  EXPECT_EQ(v.Entry(2).firstCand, 3);
  EXPECT_EQ(v.Entry(0).candCount, 2);
  EXPECT_EQ(+v.Slot(a).firstEntry, 0);
  // Bit 0 is set in both slots, each having a one-syllable entry; slot a also sets bit ba % 64 for
  // the entry (a ba) that continues past it.
  EXPECT_EQ(+v.Slot(a).filter, 1u | (uint64_t{1} << (ba % 64)));
  EXPECT_EQ(+v.Slot(ba).firstEntry, 2);
  EXPECT_EQ(+v.Slot(ba).filter, 1u);
}

TEST_F(ScdBuilderTest, DeletedWordsAreSortedOnceAndBucketed) {
  t_zcel x;
  x.delWords = {u"的", u"了"};
  t_zcel y;
  y.delWords = {u"的", u""};  // a word without text has nothing to delete
  const t_bytes img = zceltest::BuildImage(m_dir, {x.Bytes(), y.Bytes()});
  const t_view v{img};
  // 的 is kept once, the empty word is dropped, and the rest are sorted by code unit: 了 is U+4E86
  // and 的 is U+7684.
  ASSERT_EQ(v.DelWords(), (std::vector<std::u16string>{u"了", u"的"}));
  // Each word goes to the bucket of its high byte, here 0x4E and 0x76, and each of those lists
  // starts with a count of 1. Bucket 0x57, holding no word, stores 0.
  for (int bucket : {0x4E, 0x76}) {
    const int32_t list = Load<int32_t>(img.data() + v.h.delTableOffset + 4 * bucket);
    ASSERT_GT(list, 0);
    EXPECT_EQ(Load<int16_t>(img.data() + list), 1);
  }
  EXPECT_EQ(Load<int32_t>(img.data() + v.h.delTableOffset + 4 * 0x57), 0);
}

TEST_F(ScdBuilderTest, AttachedRecordsOfOneKeyAreCombined) {
  t_zcel x;
  x.attached = {{u"词", {{u"x", u"1"}, {u"y", u"2"}}, {}}, {u"啊", {}, {{u"b", u"1"}}}};
  t_zcel y;
  y.attached = {{u"词", {{u"y", u"2"}, {u"z", u"3"}}, {}}};
  const t_bytes img = zceltest::BuildImage(m_dir, {x.Bytes(), y.Bytes()});
  const t_view v{img};
  // 啊 (U+554A) sorts before 词 (U+8BCD). 词's two records merge into x, y, z and 1, 2, 3, with the
  // repeated pair y, 2 kept once.
  ASSERT_EQ(v.h.attachedCount, 2);
  int nA = 0, nB = 0;
  EXPECT_EQ(v.Attached(0, nA, nB), (std::vector<std::u16string>{u"啊", u"b", u"1"}));
  EXPECT_EQ(v.Attached(1, nA, nB), (std::vector<std::u16string>{u"词", u"x", u"y", u"z", u"1", u"2", u"3"}));
  EXPECT_EQ(nA, 3);
  EXPECT_EQ(nB, 0);
}

// A dictionary that breaks off, one whose words fall short of its header
// and words of unknown syllables are left out; the rest is built.
TEST_F(ScdBuilderTest, DamagedDictionariesAreLeftOut) {
  t_zcel good;
  good.id = u"L1";
  good.groups = {{Pys("ni hao"), {{u"你好"}}}, {{5000}, {{u"怪"}}}};
  good.delWords = {u"的"};
  t_zcel cut;
  cut.id = u"L2";
  cut.groups = {{Pys("ni hao"), {{u"拟好"}}}, {Pys("zai jian"), {{u"再见"}, {u"在建"}}}};
  cut.delWords = {u"了"};
  t_bytes cutBytes = cut.Bytes();
  // Dropping the last 12 bytes breaks the file off mid-body.
  cutBytes.resize(cutBytes.size() - 12);
  t_zcel shortCount;
  shortCount.id = u"L3";
  shortCount.flats = {{true, Pys("ni men"), {u"你们"}}, {false, {'a', '1'}, {u"a1"}}};
  shortCount.attached = {{u"你们", {{u"p", u"q"}}, {}}};
  // Whole files (the digest covers the body) whose headers announce more
  // words than they hold: at the 32-bit limit, and two counts whose sum
  // overflows it.
  auto overstated = [](const char16_t* id, int32_t grouped, int32_t flat) {
    t_zcel z;
    z.id = id;
    z.groups = {{Pys("ni hao"), {{u"泥号"}}}};
    t_bytes b = z.Bytes();
    // In the second case the two counts add up to 4294967294, past INT32_MAX, so a check on their
    // sum must not wrap.
    std::memcpy(b.data() + 292, &grouped, 4);
    std::memcpy(b.data() + 92, &flat, 4);
    return b;
  };
  const t_bytes img =
      zceltest::BuildImage(m_dir, {good.Bytes(), cutBytes, shortCount.Bytes(), overstated(u"L4", 0x7FFFFFFF, 0),
                                   overstated(u"L5", 0x7FFFFFFF, 0x7FFFFFFF)});
  const t_view v{img};
  // Only the good dictionary survives, minus 怪, whose id 5000 is not a known syllable. Attached
  // records came only from shortCount, so none are left.
  EXPECT_EQ(v.Words(), (std::vector<std::u16string>{u"你好"}));
  EXPECT_EQ(v.DelWords(), (std::vector<std::u16string>{u"的"}));
  EXPECT_EQ(v.h.attachedCount, 0);
}

TEST_F(ScdBuilderTest, MergerInterleavesInPinyinOrderAndStopsAtMax) {
  t_zcel a;
  a.groups = {{Pys("a"), {{u"啊"}}}, {Pys("a o"), {{u"阿哦"}}}, {Pys("ba"), {{u"八"}}}};
  t_zcel b;
  b.groups = {{Pys("a"), {{u"啊"}, {u"阿"}}}, {Pys("ba"), {{u"吧"}}}};
  std::vector<t_fileBufferRead> readers(2);
  ASSERT_TRUE(zceltest::LoadReader(readers[0], m_dir, "a.zcel", a.Bytes()));
  ASSERT_TRUE(zceltest::LoadReader(readers[1], m_dir, "b.zcel", b.Bytes()));
  t_scdMerger_ng merger(2);
  t_error err;
  ASSERT_TRUE(merger.Attach(err, readers.data(), nullptr));
  // Counts every word of both readers, duplicates included: three in each.
  ASSERT_EQ(merger.EstimateWordCount(), 6);
  t_heap heap(131064);
  std::vector<ExtDictMem_WordRaw_ng> out(6);
  // The limit of 5 stops before B's 吧. Words come out in pinyin order, with readers in index order
  // within one pinyin, and duplicates are not combined.
  ASSERT_EQ(merger.GetAllWord(heap, out.data(), 5), 5);
  std::vector<std::pair<std::u16string, int>> got;
  for (size_t i = 0; i < 5; ++i) got.emplace_back(Text(out[i].word), out[i].source);
  const std::vector<std::pair<std::u16string, int>> want = {
      {u"啊", 0}, {u"啊", 1}, {u"阿", 1}, {u"阿哦", 0}, {u"八", 0}};
  EXPECT_EQ(got, want);
}

}  // namespace

}  // namespace t_scdBuilder_ng_test
