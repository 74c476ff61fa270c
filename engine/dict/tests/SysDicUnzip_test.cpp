/*
 * Checks that unpacking a packed model into the core dictionary file is repeatable and keeps each
 * word's frequency and gram. It also checks that each damaged or cut input returns the code of the
 * part that failed and leaves no output, and that key entries, trie nodes and tie order follow the
 * sorted pinyins.
 */
#include "dict/SysDicUnzip.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "dict/t_sysDict.h"
#include "sysCoreFixture.h"

namespace SysDicUnzip_test {
using namespace sysCoreTest;
using namespace n_coreFile;
using namespace n_byteCoding;

namespace {

bool Exists(const std::string& path) { return std::filesystem::exists(path); }

// Paths are passed in as UTF-16, and the raw result code comes back for comparison with the
// e_sysDicUnzip values.
int Unzip(const std::string& from, const std::string& to) { return SysDicUnzip(U16(from).c_str(), U16(to).c_str()); }

TEST(SysDicUnzipTest, UnpackingIsDeterministicAndKeepsEveryWord) {
  const t_builtCore built = BuildCore(MakePacker(), "unzip");
  std::vector<unsigned char> again;
  t_sysModelPacker packer = MakePacker();
  ASSERT_TRUE(packer.Pack(again));
  // A second packer built from the same fixture must give the same model bytes, and unpacking
  // again must reproduce the core file byte for byte.
  EXPECT_EQ(again, ReadBytes(built.model));
  const std::string second = built.dir + "/second.bin";
  ASSERT_EQ(Unzip(built.model, second), e_sysDicUnzipOk);
  EXPECT_EQ(ReadBytes(second), ReadBytes(built.core));
  EXPECT_FALSE(Exists(second + ".zvbak"));

  t_error err;
  t_lockerMemSharable lock;
  t_sysDict dict;
  ASSERT_TRUE(dict.Attach(err, lock, U16(built.core).c_str(), false));
  EXPECT_EQ(dict.GetWordCount(), static_cast<int>(kWords.size()));
  for (const t_word& w : kWords) {
    int index = 0, offset = 0, gram = 0, textOffset = 0, g = 0;
    uint16_t freq = 0;
    bool next = false;
    // Each fixture word is located by its pinyin and text lstrings, then read back by index so its
    // stored frequency and gram can be compared.
    ASSERT_TRUE(dict.FindPysWord(PysLstr(w.pys).data(), TextLstr(w.text).data(), index, offset, gram));
    ASSERT_TRUE(dict.GetWord(index, textOffset, freq, g, next));
    EXPECT_EQ(freq, w.freq);
    EXPECT_EQ(g, w.gram);
  }
}

TEST(SysDicUnzipTest, FailuresLeaveNoOutput) {
  const t_builtCore built = BuildCore(MakePacker(), "unzipfail");
  const std::vector<unsigned char> good = ReadBytes(built.model);
  const std::string out = built.dir + "/out.bin";
  EXPECT_EQ(Unzip(built.dir + "/missing.bin", out), e_sysDicUnzipNoSource);
  EXPECT_FALSE(Exists(out));

  // The bigram part starts with its format number, right after the word part.
  size_t bigramAt = 64;
  while (bigramAt + 4 <= good.size() && GetS32(good.data() + bigramAt) != kBigramFormat) ++bigramAt;
  // The scan starts at offset 64 and stops at the first 4-byte value equal to kBigramFormat; this
  // assert confirms it found one.
  ASSERT_EQ(GetS32(good.data() + bigramAt), kBigramFormat);

  struct t_case {
    const char* what;
    size_t cut;  // bytes kept; 0 keeps all
    size_t patchAt;
    uint32_t patch;
    int result;
  };
  // Damage before bigramAt, up to the jianpin records, fails the word part. Damage from bigramAt
  // on, down to the last flag byte, fails the bigram part.
  const t_case cases[] = {
      {"old word format", 0, 4, uint32_t(kFormatOld), e_sysDicUnzipWordsFailed},
      {"counts not adding up", 0, 12 + 4, 99, e_sysDicUnzipWordsFailed},
      {"pinyin id above 440", 0, 64 + 2 * 10, 441, e_sysDicUnzipWordsFailed},  // after 10 characters
      {"wrong bigram format", 0, bigramAt, kBigramFormat + 1, e_sysDicUnzipBigramFailed},
      {"cut in the header", 30, 0, 0, e_sysDicUnzipWordsFailed},
      {"cut in the items", 200, 0, 0, e_sysDicUnzipWordsFailed},
      {"cut in the jianpin records", bigramAt - 5, 0, 0, e_sysDicUnzipWordsFailed},
      {"cut in the gram records", bigramAt + 40, 0, 0, e_sysDicUnzipBigramFailed},
      {"cut in the flags", good.size() - 1, 0, 0, e_sysDicUnzipBigramFailed},
  };
  for (const t_case& c : cases) {
    std::vector<unsigned char> bad = good;
    if (c.cut != 0) bad.resize(c.cut);
    if (c.patchAt != 0) Set32(bad.data() + c.patchAt, c.patch);
    WriteBytes(built.dir + "/bad.bin", bad);
    EXPECT_EQ(Unzip(built.dir + "/bad.bin", out), c.result) << c.what;
    // Even a bigram failure, which comes after the word part was read, must leave no out.bin
    // behind.
    EXPECT_FALSE(Exists(out)) << c.what;
  }
}

// The pinyins a, a b, a b c, a b d: both keys hold their words; the
// two-syllable key leads to the node of c and marks c and d in its mask.
TEST(SysDicUnzipTest, KeysAndTrieNodesFollowTheSortedPinyins) {
  t_sysModelPacker packer(kSyllables);
  const std::vector<std::vector<int16_t>> pinyins = {{ni, hao, wen}, {ni}, {ni, hao, ge}, {ni, hao}};
  const std::u16string texts[] = {u"你好文", u"你", u"你好歌", u"你好"};
  for (size_t i = 0; i < pinyins.size(); ++i) ASSERT_GE(packer.AddWord(texts[i], pinyins[i], 5, 0), 0);
  const t_builtCore built = BuildCore(std::move(packer), "layout");
  const std::vector<unsigned char> f = ReadBytes(built.core);
  ASSERT_EQ(GetS32(f.data() + 8), 2);  // nodes
  auto key = [&](int k) { return f.data() + kHeaderSize + size_t(k) * kKeyEntrySize; };
  const size_t nodesAt = kHeaderSize + kKeyIndexSize + 4 * kWordRecordSize;
  // Key ni holds -1 in its first field and word 0 (你) at +4. Key ni hao names node 0 and word 1
  // (你好).
  EXPECT_EQ(GetS32(key(pykey1(ni)) + 4), 0);
  EXPECT_EQ(GetS32(key(pykey1(ni))), -1);
  EXPECT_EQ(GetS32(key(pykey2(ni, hao))), 0);
  EXPECT_EQ(GetS32(key(pykey2(ni, hao)) + 4), 1);
  EXPECT_EQ(Get16(key(pykey2(ni, hao)) + 8), pyBit16(ge) | pyBit16(wen));
  EXPECT_EQ(Get32(key(pykey1(hao))), 0xFFFFFFFFu);  // untouched
  EXPECT_EQ(Get16(key(pykey1(hao)) + 8), 0xFFFF);
  // Node 0 holds 1 and ge, and node 1 holds -1 and wen. Because ge (id 0) sorts before wen (id 9),
  // their words 你好歌 and 你好文 are records 2 and 3.
  const int16_t expected[2][2] = {{1, ge}, {-1, wen}};
  for (int n = 0; n < 2; ++n) {
    EXPECT_EQ(GetS16(f.data() + nodesAt + n * kNodeSize), expected[n][0]);
    EXPECT_EQ(GetS16(f.data() + nodesAt + n * kNodeSize + 2), expected[n][1]);
    EXPECT_EQ(GetS32(f.data() + nodesAt + n * kNodeSize + 4), 2 + n);
  }
}

// Equal pinyin and frequency: attribute bit 7 clear first, then by gram-id
// low bits; identical items are all written, in their input order.
TEST(SysDicUnzipTest, TiesAreOrderedByHighGramBitThenLowBits) {
  t_sysModelPacker packer(kSyllables);
  // Adding 65540 grams makes id 65537 valid. That id is 0x10001, so its low bits are 1 but its
  // high gram bit is set.
  for (int g = 1; g <= 65540; ++g) ASSERT_TRUE(packer.AddGram(1, 1));
  const struct {
    std::u16string text;
    int gram;
  } words[] = {{u"甲", 65537}, {u"乙", 3}, {u"丙", 2}, {u"丁", 2}, {u"丁", 2}};
  for (const auto& w : words) ASSERT_GE(packer.AddWord(w.text, {ni}, 7, w.gram), 0);
  const t_builtCore built = BuildCore(std::move(packer), "ties");
  t_error err;
  t_lockerMemSharable lock;
  t_sysDict dict;
  ASSERT_TRUE(dict.Attach(err, lock, U16(built.core).c_str(), false));
  std::u16string order;
  for (int i = 0; i < dict.GetWordCount(); ++i) order += LstrText(dict.GetWordLstrByPys(i));
  // Grams 2, 2, 2 and 3 come first in order of their low bits, with both 丁 written. 甲 comes last
  // despite its low bits of 1, because its high bit is set.
  EXPECT_EQ(order, u"丙丁丁乙甲");
}

}  // namespace

}  // namespace SysDicUnzip_test
