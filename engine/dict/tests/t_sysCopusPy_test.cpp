/*
 * Checks the syllable table. Ids 0..412 are pinyin syllables and 413..438 are the letters A..Z;
 * the table also holds unigram and bigram model blocks and an optional spell-model block. One
 * builder-shaped image is made per suite and shared read-only. Each attach from memory goes
 * through a t_exactCopy, so any over-read lands outside the heap block. The tests cover attach
 * from file and memory, lookups by text and id, letter mapping, printing, letter-pair analysis,
 * and refusal of damaged images. They also cover disabling a model through a zero sentinel and
 * replacing an earlier attach.
 */
#include "dict/t_sysCopusPy.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "dictTestData.h"
#include "testsupport/jx_test_support.h"

namespace t_sysCopusPy_test {
namespace {

using dicttest::U16;

// An image copied into a buffer of exactly its size, so that any read past
// its end is a heap overflow the sanitizer reports.
class t_exactCopy {
 public:
  explicit t_exactCopy(const std::string& bytes)
      : m_size(bytes.size()), m_data(new unsigned char[bytes.size() > 0 ? bytes.size() : 1]) {
    std::memcpy(m_data.get(), bytes.data(), bytes.size());
  }
  const void* data() const { return m_data.get(); }
  size_t size() const { return m_size; }

 private:
  size_t m_size;
  std::unique_ptr<unsigned char[]> m_data;
};

class SysCopusPyTest : public testing::Test {
 protected:
  // Building the image is shared by every test in the suite. Tests that alter it first copy it, as
  // WithValue does.
  static void SetUpTestSuite() { s_image = new std::string(dicttest::PyImage()); }
  static void TearDownTestSuite() { delete s_image; }

  bool AttachImage(t_sysCopusPy& table, const std::string& bytes) {
    // Replacing m_copy frees the previous copy, so a table attached from it must not be used after
    // the next AttachImage.
    m_copy = std::make_unique<t_exactCopy>(bytes);
    return table.AttachMemory(m_err, m_copy->data(), m_copy->size(), u"ruzu_py.bin");
  }
  std::string WithValue(size_t offset, uint16_t value) {
    std::string bytes = *s_image;
    std::memcpy(bytes.data() + offset, &value, sizeof(value));
    return bytes;
  }

  static std::string* s_image;
  t_error m_err;
  t_lockerMemSharable m_lock;
  std::unique_ptr<t_exactCopy> m_copy;
};
std::string* SysCopusPyTest::s_image = nullptr;

TEST_F(SysCopusPyTest, BuilderShapedFileAttachesAndLooksUp) {
  const std::string path = jxtest::MakeTempDir("py") + "/ruzu_py.bin";
  dicttest::WriteFile(path, *s_image);
  // The exact size pins the builder's layout that the offsets used below depend on.
  ASSERT_EQ(s_image->size(), 349000u);
  t_sysCopusPy table;
  ASSERT_TRUE(table.Attach(m_err, m_lock, U16(path).c_str()));
  EXPECT_EQ(table.Count(), 439);
  // Count includes the 26 letter records, while HzPyCount gives only the 413 syllables.
  EXPECT_EQ(t_sysCopusPy::HzPyCount(), 413);
  // No spell-model block in the file: nothing to point at.
  EXPECT_EQ(table.GetSpellModelData(), nullptr);

  const int16_t zhuang = table.Id(u"zhuang");
  EXPECT_EQ(zhuang, dicttest::SyllableId("zhuang"));
  EXPECT_TRUE(zhuang >= 0 && zhuang <= 412);
  EXPECT_EQ(std::u16string(table.Sz(zhuang)), u"zhuang");
  // Letter records are stored in upper case, at ids 413 to 438.
  EXPECT_EQ(std::u16string(table.Sz(413)), u"A");
  EXPECT_EQ(std::u16string(table.Sz(438)), u"Z");
  // Ids outside 0..438, on either side, give nullptr rather than reading past the records.
  EXPECT_EQ(table.Sz(439), nullptr);
  EXPECT_EQ(table.Sz(-1), nullptr);

  const int16_t xi = table.Id(u"xi");
  const int16_t an = table.Id(u"an");
  EXPECT_EQ(table.GetUgm(xi), dicttest::UgmValue(xi));
  EXPECT_EQ(table.GetBgm(xi, an), dicttest::BgmValue(xi, an));
  EXPECT_EQ(table.GetBgm(an, xi), dicttest::BgmValue(an, xi));
}

TEST_F(SysCopusPyTest, IdSearchesOnlyTheSectionOfTheFirstUnit) {
  t_sysCopusPy table;
  ASSERT_TRUE(AttachImage(table, *s_image));
  struct {
    const char16_t* text;
    int16_t id;
  } cases[] = {
      {u"a", 0},
      {u"zuo", 412},
      {u"zhuangg", -1},
      {u"zhuangxx", -1},
      {u"A", 413},
      {u"Z", 438},
      {u"Zhuang", -1},
      {u"1a", -1},
      {u"'an", -1},
      {u"", -1},
      {u"lv", static_cast<int16_t>(dicttest::SyllableId("lv"))},
  };
  for (const auto& c : cases) EXPECT_EQ(table.Id(c.text), c.id) << jxtest::Utf8(c.text);
}

TEST_F(SysCopusPyTest, LetterIds) {
  // Letters map the same way in either case: 'a' + k goes to 413 + k, and anything else gives -1.
  EXPECT_EQ(t_sysCopusPy::IdEng(u'a'), 413);
  EXPECT_EQ(t_sysCopusPy::IdEng(u'A'), 413);
  EXPECT_EQ(t_sysCopusPy::IdEng(u'z'), 438);
  EXPECT_EQ(t_sysCopusPy::IdEng(u'Z'), 438);
  EXPECT_EQ(t_sysCopusPy::IdEng(u'1'), -1);
  EXPECT_EQ(t_sysCopusPy::IdEng(u'中'), -1);

  // "ab1" as an lstring, at an odd address: ids 413, 414, -1.
  unsigned char in[1 + 2 + 6] = {0, 6, 0, 'a', 0, 'b', 0, '1', 0};
  // The output lstring is a little-endian 16-bit byte length, here 6, followed by one int16 id per
  // input character.
  unsigned char out[2 + 6] = {};
  // Starting at in + 1 puts the input at an odd address, so the code must read the length and
  // units without relying on alignment.
  EXPECT_TRUE(t_sysCopusPy::Instance().MakeEngLstrPys(in + 1, out));
  // 413 is 0x019D and 414 is 0x019E, stored low byte first, and -1 is 0xFFFF. The call still
  // returns true although '1' has no id.
  const unsigned char expected[] = {6, 0, 0x9D, 0x01, 0x9E, 0x01, 0xFF, 0xFF};
  EXPECT_EQ(std::memcmp(out, expected, sizeof(expected)), 0);
}

TEST_F(SysCopusPyTest, PrintPysJoinsWithApostrophes) {
  t_sysCopusPy table;
  ASSERT_TRUE(AttachImage(table, *s_image));
  const int16_t ids[] = {table.Id(u"xi"), table.Id(u"an")};
  unsigned char pys[2 + sizeof(ids)];
  // The first byte holds the byte length of the ids, here 4 for two syllables; the second byte is
  // 0.
  pys[0] = sizeof(ids);
  pys[1] = 0;
  std::memcpy(pys + 2, ids, sizeof(ids));
  FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  table.PrintPys(f, pys);
  std::rewind(f);
  char16_t text[16] = {};
  // At most 15 units are read, so the buffer keeps a zero terminator. n is the count actually
  // written.
  const size_t n = std::fread(text, sizeof(char16_t), 15, f);
  std::fclose(f);
  EXPECT_EQ(std::u16string(text, n), u"xi'an");
}

TEST_F(SysCopusPyTest, LetterPairsOfTheSyllables) {
  t_sysCopusPy table;
  ASSERT_TRUE(AttachImage(table, *s_image));
  // Row and column 26 stand for the boundary. t[26][x] means some syllable starts with x, t[x][26]
  // means some syllable ends with x, and t[x][y] means x is directly followed by y.
  bool t[27][27];
  ASSERT_TRUE(table.AnalysisPyLetter(t));
  auto L = [](char c) { return c - 'a'; };
  EXPECT_TRUE(t[26][L('z')]);  // zhuang starts with z
  EXPECT_TRUE(t[L('z')][L('h')]);
  EXPECT_TRUE(t[L('g')][26]);  // ...and ends with g
  EXPECT_TRUE(t[L('n')][26]);
  EXPECT_FALSE(t[26][L('v')]);  // no syllable starts with v
  EXPECT_FALSE(t[L('q')][L('a')]);
  EXPECT_FALSE(t[L('b')][26]);
}

// Damaged or foreign files are refused before anything past their end is
// read; each image is an exactly sized copy.
TEST_F(SysCopusPyTest, RefusesDamagedImages) {
  using H = t_pyBinHeader;
  const std::string good = *s_image;
  // The header is three int32s: magic, count and size, 12 bytes in all.
  auto withHeader = [&](int32_t magic, int32_t count, int32_t size) {
    std::string b = good;
    const H h{magic, count, size};
    std::memcpy(b.data(), &h, sizeof(h));
    return b;
  };
  auto withRecord = [&](int id, const std::u16string& text) {
    std::string b = good;
    t_pyBinRecord r{};
    // At most 8 units are copied into a 16-byte record; "abcdefgh" fills it with no zero
    // terminator.
    std::memcpy(r.text, text.data(), std::min<size_t>(text.size(), 8) * 2);
    // Records start after the 12-byte header and are 16 bytes each, so id 5 lives at byte 92.
    std::memcpy(b.data() + 12 + 16 * id, &r, sizeof(r));
    return b;
  };
  // The size field must equal calcPyBinSize(count); one more is refused.
  const int32_t size = static_cast<int32_t>(H::calcPyBinSize(439));
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"header cut", good.substr(0, 11)},
      {"header only", good.substr(0, 12)},
      {"one byte short", good.substr(0, good.size() - 1)},
      {"cut inside the records", good.substr(0, 4000)},
      {"wrong magic", withHeader(20091119, 439, size)},
      {"size field off by one", withHeader(H::c_magic, 439, size + 1)},
      {"count 0", withHeader(H::c_magic, 0, static_cast<int32_t>(H::calcPyBinSize(0)))},
      {"count 1 with a matching size", withHeader(H::c_magic, 1, static_cast<int32_t>(H::calcPyBinSize(1)))},
      {"huge count", withHeader(H::c_magic, 0x7FFFFFFF, size)},
      {"unterminated record", withRecord(5, u"abcdefgh")},
      {"syllables out of order", withRecord(1, u"zz")},
      {"upper case in a syllable", withRecord(5, u"aZ")},
      {"empty syllable", withRecord(0, u"")},
      {"letter record in lower case", withRecord(413, u"a")},
  };
  for (const auto& c : cases) {
    t_sysCopusPy table;
    EXPECT_FALSE(AttachImage(table, c.bytes)) << c.what;
    EXPECT_EQ(table.Count(), 0) << c.what;
    EXPECT_EQ(table.Sz(0), nullptr) << c.what;
    EXPECT_EQ(table.Id(u"a"), -1) << c.what;
  }
}

TEST_F(SysCopusPyTest, FileCutAtAPageBoundaryIsRefused) {
  // The mapping ends exactly at the file's end: a read past it would fault.
  const std::string path = jxtest::MakeTempDir("cut") + "/ruzu_py.bin";
  // 80 pages is 327680 bytes, short of the 349000-byte image, so the cut falls inside the data at
  // a page boundary.
  dicttest::WriteFile(path, s_image->substr(0, 4096 * 80));
  t_sysCopusPy table;
  EXPECT_FALSE(table.Attach(m_err, m_lock, U16(path).c_str()));
  EXPECT_EQ(table.Count(), 0);
  // A missing file is refused too, through the same Attach path.
  EXPECT_FALSE(table.Attach(m_err, m_lock, U16(path + ".missing").c_str()));
}

// A zero sentinel disables its model: the attach fails, the records stay.
TEST_F(SysCopusPyTest, ZeroModelSentinelsDisableTheModel) {
  using H = t_pyBinHeader;
  const size_t ugm = H::CalcPyUgmOffset(439);
  const size_t bgm = H::CalcPyBgmOffset(439);
  const int16_t a = 0;
  const int16_t zuo = 412;
  {
    t_sysCopusPy table;
    // Zeroing zuo's unigram slot, at 2 bytes per syllable, fails the attach. Ids still resolve,
    // but both models answer c_noModelValue.
    EXPECT_FALSE(AttachImage(table, WithValue(ugm + 2 * 412, 0)));
    EXPECT_EQ(table.Id(u"zhuang"), dicttest::SyllableId("zhuang"));
    EXPECT_EQ(table.GetUgm(a), t_sysCopusPy::c_noModelValue);
    EXPECT_EQ(table.GetUgm(zuo), t_sysCopusPy::c_noModelValue);
    EXPECT_EQ(table.GetBgm(a, zuo), t_sysCopusPy::c_noModelValue);
  }
  {
    t_sysCopusPy table;
    // When only the bigram sentinel is zeroed, unigrams keep their stored values and only bigram
    // lookups are disabled.
    EXPECT_FALSE(AttachImage(table, WithValue(bgm + 2 * 170568, 0)));
    EXPECT_EQ(table.Count(), 439);
    EXPECT_EQ(table.GetUgm(zuo), dicttest::UgmValue(zuo));
    EXPECT_EQ(table.GetBgm(a, zuo), t_sysCopusPy::c_noModelValue);
  }
  {
    // Zero elsewhere is an ordinary value.
    t_sysCopusPy table;
    // bgm + 2 is the slot of the pair (0, 1), so GetBgm(0, 1) reads back the 0 written there.
    EXPECT_TRUE(AttachImage(table, WithValue(bgm + 2, 0)));
    EXPECT_EQ(table.GetBgm(0, 1), 0);
  }
}

TEST_F(SysCopusPyTest, SpellModelBlockIsPointedAtWhenPresent) {
  // Appending c_spellModelSize bytes of 7 makes the optional spell-model block present.
  std::string bytes = *s_image + std::string(t_pyBinHeader::c_spellModelSize, '\x7');
  t_sysCopusPy table;
  ASSERT_TRUE(AttachImage(table, bytes));
  const auto* start = static_cast<const unsigned char*>(table.GetSpellModelData());
  ASSERT_NE(start, nullptr);
  EXPECT_EQ(*start, 7);
  // The block after the spell model starts exactly c_spellModelSize bytes past the spell model's
  // start.
  EXPECT_EQ(static_cast<const unsigned char*>(table.GetInpudAdjCache()) - start, t_pyBinHeader::c_spellModelSize);
}

TEST_F(SysCopusPyTest, ASecondAttachReplacesTheFirst) {
  const std::string dir = jxtest::MakeTempDir("again");
  dicttest::WriteFile(dir + "/good.bin", *s_image);
  dicttest::WriteFile(dir + "/bad.bin", s_image->substr(0, 100));
  t_sysCopusPy table;
  ASSERT_TRUE(table.Attach(m_err, m_lock, U16(dir + "/good.bin").c_str()));
  // A failed second attach leaves nothing of the first: Count is 0 and lookups miss until a good
  // file is attached again.
  EXPECT_FALSE(table.Attach(m_err, m_lock, U16(dir + "/bad.bin").c_str()));
  EXPECT_EQ(table.Count(), 0);
  EXPECT_EQ(table.Id(u"a"), -1);
  ASSERT_TRUE(table.Attach(m_err, m_lock, U16(dir + "/good.bin").c_str()));
  EXPECT_EQ(table.Id(u"a"), 0);
}

}  // namespace

}  // namespace t_sysCopusPy_test
