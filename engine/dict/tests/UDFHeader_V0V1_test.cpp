/*
 * Checks the V0/V1 user-dictionary header: which magic and count combinations Verify accepts, the
 * image size CalcFilemapSize_V0V1 derives from the counts and file size, and which files Fits
 * accepts. It also checks the state a header manager reports over a zeroed area, and the user-word
 * marks.
 */
#include "dict/UDFHeader_V0V1.h"

#include <gtest/gtest.h>

#include <climits>

#include "dict/t_UDHeaderMgr.h"
#include "dict/t_usrDictMark.h"
#include "t_usrDictTestFile.h"

namespace UDFHeader_V0V1_test {
namespace {

using namespace usrdicttest;

// Only the three counts are set; every other field keeps its default.
UDFHeader_V0V1 Header(int32_t p, int32_t w, int32_t b) {
  UDFHeader_V0V1 h;
  h.pyCount = p;
  h.wordCount = w;
  h.pyBytes = b;
  return h;
}

TEST(UDFHeader_V0V1, VerifyAcceptsOnlyConsistentCounts) {
  // The rejected cases are an unknown magic, a negative count, three pinyins with two words, and
  // three of each with only 2 pinyin bytes.
  struct {
    uint32_t magic;
    int32_t p, w, b;
    bool valid;
  } cases[] = {
      {n_usrDict::c_magicV1, 0, 0, 0, true},  {n_usrDict::c_magicV0, 2, 3, 8, true},
      {0x12345678, 0, 0, 0, false},           {n_usrDict::c_magicV1, -1, 0, 0, false},
      {n_usrDict::c_magicV1, 3, 2, 8, false}, {n_usrDict::c_magicV1, 3, 3, 2, false},
  };
  for (const auto& c : cases) {
    UDFHeader_V0V1 h = Header(c.p, c.w, c.b);
    h.magic = c.magic;
    EXPECT_EQ(h.Verify(), c.valid) << c.p << " " << c.w << " " << c.b;
  }
}

TEST(UDFHeader_V0V1, ImageSizeCoversTheFileWithinTheCap) {
  // Header(10, 10, 60) gives 26·10 + 2·60 + 201816 = 202196, which rounds up to 202200. The large
  // header becomes 10 MiB with a 3 MiB file, and twice the file, 12 MiB, with a 6 MiB file.
  struct {
    UDFHeader_V0V1 header;
    uint32_t fileSize;
    uint32_t size;
  } cases[] = {
      {UDFHeader_V0V1(), 0x400000, 201816},
      {Header(10, 10, 60), 1000, (26 * 10 + 2 * 60 + 201816 + 7) & ~7u},
      {Header(1, 1, 4), 1000, 201856},  // 201,850 rounded up to 8
      {Header(100000, 200000, 600000), 3 << 20, 0xA00000},
      {Header(100000, 200000, 600000), 6 << 20, 12 << 20},
  };
  for (const auto& c : cases) EXPECT_EQ(CalcFilemapSize_V0V1(c.header, c.fileSize), c.size);
  std::unique_ptr<uint64_t[]> area(new uint64_t[201816 / 8]());
  // The area is a zeroed uint64_t array, so it is 8-byte aligned. The reported gateway of 4160
  // equals 64 + 4096, the same terms used in `least` below.
  t_UDHeaderMgr mgr(reinterpret_cast<unsigned char*>(area.get()), 201816);
  EXPECT_EQ(mgr.GetGateWay(), 4160);
  EXPECT_TRUE(mgr.beValid());
  EXPECT_EQ(mgr.GetPseudoTime(), 1u);
  EXPECT_FALSE(mgr.IsForbidAdd());
}

// Counts near the 32-bit limits: the estimate no longer wraps to a size
// below the minor block area, and the image is never larger than its
// 32-bit total size field holds.
TEST(UDFHeader_V0V1, ImageSizeIsComputedIn64Bits) {
  const uint32_t least = 64 + 4096 + n_usrDict::c_minorSize;
  // With INT32_MAX counts the result stays at 10 MiB. 0x7FFFFFF8 is the largest multiple of 8
  // below 2^31.
  struct {
    UDFHeader_V0V1 header;
    uint64_t fileSize;
    uint32_t size;
  } cases[] = {
      // Once wrapped to 182,022 bytes, below the minor block area.
      {Header(2, 150994947, 16767222), 143, 0xA00000},
      {Header(INT32_MAX, INT32_MAX, INT32_MAX), 1000, 0xA00000},
      {Header(0, INT32_MAX, 0), 3ull << 30, 0x7FFFFFF8},  // twice the file would pass 2 GiB
      {Header(0, 0, 0), 0, least},
  };
  for (const auto& c : cases) EXPECT_EQ(CalcFilemapSize_V0V1(c.header, c.fileSize), c.size) << c.header.wordCount;
}

TEST(UDFHeader_V0V1, FitsOnlyCountsTheFileAndTheImageCanHold) {
  // An empty header needs a 48-byte file. The large header fits a 3 MiB file but not a 1 MiB one,
  // and 20,000,000 pinyin bytes fit only beside a 30 MiB file.
  struct {
    const char* what;
    UDFHeader_V0V1 header;
    uint64_t fileSize;
    bool fits;
  } cases[] = {
      {"empty", Header(0, 0, 0), 48, true},
      {"shorter than the header", Header(0, 0, 0), 47, false},
      {"small", Header(10, 10, 60), 1000, true},
      {"large, within the cap", Header(100000, 200000, 600000), 3 << 20, true},
      {"more records than the file holds", Header(100000, 200000, 600000), 1 << 20, false},
      {"the crafted header", Header(2, 150994947, 16767222), 143, false},
      {"pinyin bytes past the image", Header(1, 1, 20000000), 5 << 20, false},
      {"pinyin bytes within twice the file", Header(1, 1, 20000000), 30 << 20, true},
      {"invalid", Header(3, 2, 8), 1000, false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.header.Fits(c.fileSize), c.fits) << c.what;
}

TEST(t_usrDictMark, MarksDifferInTheCheckBitOnly) {
  const t_bytes pys = Pys({200, 100});
  const t_pyWordMarks m = GetPyWordHash(u"你好", pys.data(), 0x1);
  EXPECT_EQ(m.good & 0x10, 0x10);
  EXPECT_EQ(m.good ^ m.bad, 0x8);
  EXPECT_EQ(m.good & ~0x18, 0x1);
  EXPECT_FALSE(IsRubbishWord(u"你好", pys.data(), m.good));
  EXPECT_TRUE(IsRubbishWord(u"你好", pys.data(), m.bad));
  EXPECT_TRUE(IsRubbishWord(Word(u"你好").data(), pys.data(), m.bad));
  // With bit 4 cleared, the flags match neither mark, so the word is not rubbish.
  EXPECT_FALSE(IsRubbishWord(u"你好", pys.data(), static_cast<uint16_t>(m.bad & ~0x10)));
  // An unmarked word is never rubbish: the bad mark always has bit 4.
  EXPECT_FALSE(IsRubbishWord(u"你好", pys.data(), 0x0007));
  // The check bit follows the word: some words have it, some not.
  int set = 0;
  // Sixteen one-character words starting from 一, all under the same pinyins, must produce both
  // values of the check bit.
  for (char16_t c = u'一'; c < u'一' + 16; ++c) {
    const char16_t w[] = {c, 0};
    set += (GetPyWordHash(w, pys.data(), 0).good & 0x8) != 0 ? 1 : 0;
  }
  EXPECT_GT(set, 0);
  EXPECT_LT(set, 16);
}

}  // namespace

}  // namespace UDFHeader_V0V1_test
