/*
 * Tests the minor user dictionary that lives inside a fixed image run by t_UDHeaderMgr. Adding
 * words takes blocks and keeps a sorted map of pinyin. Deleting keeps the block so a later Add can
 * revive it, and cloud adds leave the pseudo time alone. Full reports the block limit, and
 * CombineMemDict merges the major and minor halves into a new image. The fixture gives each test a
 * zeroed image, and every call to Minor wraps that same manager in a new view. So state written
 * through one view is seen through every other.
 */
#include "dict/t_minorUsrDict.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/lstring.h"
#include "dict/t_majorUsrDict.h"
#include "t_usrDictTestFile.h"

namespace t_minorUsrDict_test {
namespace {

using namespace usrdicttest;

const t_bytes kNi = Pys({200});
const t_bytes kNiHao = Pys({200, 100});
// ni is a prefix of ni'hao, and wo sorts after both; the checks on map order and on GetLongPys
// rely on this.
const t_bytes kWo = Pys({300});

class MinorTest : public ::testing::Test {
 protected:
  // Room for the minimum image plus 4096 bytes, held as uint64_t words so the image is 8-byte
  // aligned.
  static constexpr int32_t kSize = t_UDHeaderMgr::c_minImageSize + 4096;
  void SetUp() override {
    // The trailing () value-initialises the array, so every test starts from an all-zero image.
    m_storage.reset(new uint64_t[kSize / 8]());
    m_mgr = std::make_unique<t_UDHeaderMgr>(Base(), kSize);
  }
  unsigned char* Base() { return reinterpret_cast<unsigned char*>(m_storage.get()); }
  // A new view on each call; the dictionary's state lives in the image, not in the view.
  t_minorUsrDict Minor() { return t_minorUsrDict(m_mgr.get()); }
  // Live words of a pinyin in list order.
  std::vector<std::u16string> Words(const t_bytes& pys) {
    t_minorUsrDict minor = Minor();
    bool longer = false;
    // Returns the pinyin's block, or a negative value when the pinyin is absent; longer is set
    // when a longer pinyin starts with it.
    const int32_t block = minor.MatchPrefix(pys.data(), longer);
    std::vector<std::u16string> out;
    if (block < 0) return out;
    int32_t ids[64];
    uint16_t flags[64];
    int32_t freqs[64];
    t_usrFreqer freqer;
    const int n = minor.GetWord(freqer, block, ids, flags, freqs, 64);
    for (int i = 0; i < n; ++i) {
      // GetWord reports ids offset by the gateway, so subtracting it gives the local id that
      // GetWordLstr takes.
      const unsigned char* w = minor.GetWordLstr(ids[i] - m_mgr->GetGateWay());
      // An lstring holds a 2-byte length and then UTF-16 units, so the text starts at w + 2.
      out.emplace_back(reinterpret_cast<const char16_t*>(w + 2), n_lstring::GetTcharLen(w));
    }
    return out;
  }

  std::unique_ptr<uint64_t[]> m_storage;
  std::unique_ptr<t_UDHeaderMgr> m_mgr;
};

TEST_F(MinorTest, AddTakesBlocksAndKeepsTheMapSorted) {
  t_minorUsrDict minor = Minor();
  EXPECT_EQ(minor.Add(kWo.data(), u"我", 0), 0);
  // One block for the pinyin and one for its word: wo sits in block 0 and its word in block 1.
  EXPECT_EQ(minor.GetHeader()->usedBlocks, 2);
  EXPECT_EQ(minor.GetPysCounter(), 1);
  EXPECT_EQ(minor.GetWordCounter(), 1);
  // The same word again takes no block and is counted.
  minor.Add(kWo.data(), u"我", 0);
  EXPECT_EQ(minor.GetHeader()->usedBlocks, 2);
  EXPECT_EQ(minor.GetRootBlock()[1].word.data.count, 2);
  // A pinyin sorting first goes to map position 0.
  EXPECT_EQ(minor.Add(kNiHao.data(), u"你好", 0), 2);
  minor.Add(kNi.data(), u"你", 0);
  // Map positions follow sort order (ni, ni'hao, wo), while block ids follow insertion order (4,
  // 2, 0).
  EXPECT_EQ(minor.BlockMapId2BlockId(0), 4);
  EXPECT_EQ(minor.BlockMapId2BlockId(1), 2);
  EXPECT_EQ(minor.BlockMapId2BlockId(2), 0);
  // The pseudo time starts at 1, as the cloud test shows, and each of the four Adds moves it by
  // one to reach 5. Each Add also adds one to the freq sum, giving 4.
  EXPECT_EQ(m_mgr->GetPseudoTime(), 5u);
  EXPECT_EQ(m_mgr->GetFreqSum(), 4u);

  bool longer = false;
  EXPECT_EQ(minor.MatchPrefix(kNi.data(), longer), 4);
  EXPECT_TRUE(longer);
  int32_t ids[4];
  const unsigned char* pys[4];
  ASSERT_EQ(minor.GetLongPys(kNi.data(), ids, pys, 4), 1);
  // The only longer pinyin is ni'hao, reported as the gateway plus its block 2.
  EXPECT_EQ(ids[0], m_mgr->GetGateWay() + 2);
}

TEST_F(MinorTest, DeleteKeepsTheBlockAndAddRevivesIt) {
  t_minorUsrDict minor = Minor();
  minor.Add(kNiHao.data(), u"你好", 0);
  minor.Add(kNiHao.data(), u"拟好", 0);
  EXPECT_TRUE(minor.Delete(kNiHao.data(), Word(u"你好").data()));
  // The word is already deleted, so a second Delete finds nothing to remove.
  EXPECT_FALSE(minor.Delete(kNiHao.data(), Word(u"你好").data()));
  EXPECT_EQ(minor.GetWordCounter(), 1);
  EXPECT_EQ(Words(kNiHao), std::vector<std::u16string>{u"拟好"});
  minor.Add(kNiHao.data(), u"你好", 0x4);
  // Reviving reuses the deleted word's block, so the count stays at 3: one pinyin block and two
  // word blocks.
  EXPECT_EQ(minor.GetHeader()->usedBlocks, 3);
  EXPECT_EQ(minor.GetWordCounter(), 2);
  EXPECT_EQ(minor.GetRootBlock()[1].word.data.count, 1);
  EXPECT_EQ(minor.GetRootBlock()[1].word.data.flags, 0x4);

  // Count down one use at a time.
  minor.Add(kWo.data(), u"我", 0);
  minor.Add(kWo.data(), u"我", 0);
  // wo has two uses, so the first call drops one use and keeps the word; the second call removes
  // the last use and the word with it.
  EXPECT_TRUE(minor.DeleteOneAddress(kWo.data(), Word(u"我").data()));
  EXPECT_EQ(minor.GetWordCounter(), 3);
  EXPECT_TRUE(minor.DeleteOneAddress(kWo.data(), Word(u"我").data()));
  EXPECT_EQ(minor.GetWordCounter(), 2);
}

TEST_F(MinorTest, CloudWordsDoNotMoveTheClock) {
  t_minorUsrDict minor = Minor();
  EXPECT_EQ(minor.AddFromiCloud(kWo.data(), u"我"), 1);
  // A repeat cloud add returns 0 and leaves the count at 1. The word's time equals the unchanged
  // pseudo time.
  EXPECT_EQ(minor.AddFromiCloud(kWo.data(), u"我"), 0);
  const UDMMinWordBlock& d = minor.GetRootBlock()[1].word.data;
  EXPECT_EQ(d.count, 1);
  EXPECT_EQ(d.flags, 0);
  EXPECT_EQ(d.time, 1u);
  EXPECT_EQ(m_mgr->GetPseudoTime(), 1u);
  EXPECT_EQ(m_mgr->GetFreqSum(), 1u);
}

TEST_F(MinorTest, FullLeavesRoomForOneMoreAdd) {
  t_minorUsrDict minor = Minor();
  int16_t id = 0;
  while (minor.GetHeader()->usedBlocks < 1012) minor.Add(Pys({id++}).data(), u"字", 0);
  minor.Add(Pys({id++}).data(), u"字", 0);
  // Reusing the last pinyin adds only a word block: 1012 + 2 + 1 = 1015.
  minor.Add(Pys({static_cast<int16_t>(id - 1)}).data(), u"子", 0);
  EXPECT_EQ(minor.GetHeader()->usedBlocks, 1015);
  EXPECT_TRUE(minor.Full());
  t_minorUsrDict fresh = Minor();
  // fresh shares the header, so writing usedBlocks here sets the same count that Full reads.
  fresh.GetHeader()->usedBlocks = 1013;
  EXPECT_FALSE(fresh.Full());
}

TEST_F(MinorTest, CombineMergesBothHalvesAndDropsDeletedWords) {
  // A major part from a file, then minor words on top.
  const std::string content = Content({{kNi, u"你", 2, 0, 3}, {kNiHao, u"你好", 3, 0, 4}, {kWo, u"窝", 1, 0, 5}});
  auto buf = std::make_unique<uint64_t[]>(kSize / 8);
  unsigned char* img = reinterpret_cast<unsigned char*>(buf.get());
  t_UDHeaderMgr mgr(img, kSize);
  {
    t_error err;
    // Serves the string as a t_byteStreamRead and fails any read that would pass its end.
    struct t_memRead : public t_byteStreamRead {
      explicit t_memRead(const std::string& s) : m_s(s) {}
      bool Read(t_error&, unsigned char* dst, unsigned long n) override {
        if (m_pos + n > m_s.size()) return false;
        std::memcpy(dst, m_s.data() + m_pos, n);
        m_pos += n;
        return true;
      }
      const std::string& m_s;
      size_t m_pos = 0;
    } in(content);
    bool marked = false;
    // Loads the file entries into the major part of mgr.
    ASSERT_TRUE(t_majorUsrDict::ReadUDF_V0V1(err, in, mgr, marked));
  }
  t_majorUsrDict major(&mgr);
  t_minorUsrDict minor(&mgr);
  minor.Add(kNiHao.data(), u"拟好", 0);    // shares a pinyin with the major part
  minor.Add(Pys({250}).data(), u"哈", 0);  // between ni'hao and wo
  minor.Add(Pys({260}).data(), u"嘿", 0);
  // Pinyin 260 is left holding only a deleted word, as wo is after the next line; the merge drops
  // both pinyin.
  minor.Delete(Pys({260}).data(), Word(u"嘿").data());  // a pinyin with only deleted words
  major.Delete(kWo.data(), Word(u"窝").data());
  minor.AddFromiCloud(kNi.data(), u"你");  // also in the major part
  const uint32_t time = mgr.GetPseudoTime();
  const uint32_t sum = mgr.GetFreqSum();

  auto outBuf = std::make_unique<uint64_t[]>(kSize / 8);
  unsigned char* out = reinterpret_cast<unsigned char*>(outBuf.get());
  // Reads the image at img and writes the merged image to out; a null source makes it fail.
  ASSERT_TRUE(t_minorUsrDict::CombineMemDict(img, out));
  EXPECT_FALSE(t_minorUsrDict::CombineMemDict(nullptr, out));
  t_UDHeaderMgr res(out);
  t_majorUsrDict combined(&res);
  EXPECT_EQ(res.GetPseudoTime(), time);
  EXPECT_EQ(res.GetFreqSum(), sum);
  // The merged image keeps the pseudo time and freq sum but has an empty minor part.
  EXPECT_EQ(t_minorUsrDict(&res).GetHeader()->usedBlocks, 0);
  // ni, ni'hao and 250 survive. Their five words are ni's major word and its cloud copy, ni'hao's
  // two words, and the word under 250.
  ASSERT_EQ(combined.GetPysCounter(), 3);
  EXPECT_EQ(combined.GetWordCounter(), 5);
  EXPECT_EQ(n_lstring::Compare(combined.GetPysLstr(2), Pys({250}).data()), 0);
  // ni: the major word, then the cloud copy; ni'hao: major word first.
  const UDMMajPy* e = combined.GetPyBlockStart();
  const UDMMajWord* r = combined.GetWordBlockStart();
  // The cloud copy of 你 stays a separate word with count 1, after the major word with count 2.
  EXPECT_EQ(e[0].wordCount, 2u);
  EXPECT_EQ(r[0].count, 2);
  EXPECT_EQ(r[1].count, 1);
  EXPECT_EQ(n_lstring::Compare(combined.GetWordLStr(r[e[1].firstWord].wordPos), Word(u"你好").data()), 0);
  EXPECT_EQ(n_lstring::Compare(combined.GetWordLStr(r[e[1].firstWord + 1].wordPos), Word(u"拟好").data()), 0);
}

}  // namespace

}  // namespace t_minorUsrDict_test
