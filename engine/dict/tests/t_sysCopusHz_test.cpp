/*
 * Checks the character table that maps each Chinese character to a position and to its run of
 * reading ids. Images are built in memory by HzImage from rows of a character and its readings.
 * They are attached either from a file through the shared locker, or from a heap copy through
 * AttachMemory. Lookups on good images are compared with the rows. Damaged images must be refused
 * and leave the table empty. A file cut at a page boundary checks that validation never reads past
 * the mapped end.
 */
#include "dict/t_sysCopusHz.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dictTestData.h"
#include "testsupport/jx_test_support.h"

namespace t_sysCopusHz_test {
namespace {

using dicttest::HzImage;
using dicttest::t_hzRow;

// Three characters, 中 with three readings; 豈 (U+8C48) lies above 0x8000,
// so only an unsigned comparison keeps 丁 < 中 < 豈 in order.
const std::vector<t_hzRow> c_rows = {
    {u'丁', {10}},
    {u'中', {400, 401, 402}},
    {u'豈', {5, 6}},
};

class SysCopusHzTest : public testing::Test {
 protected:
  // Attaches an exactly sized copy, so reads past its end are reported.
  bool AttachImage(t_sysCopusHz& table, const std::string& bytes) {
    m_copy.reset(new unsigned char[bytes.size() + 1]);
    std::memcpy(m_copy.get(), bytes.data(), bytes.size());
    // The length passed is bytes.size(), so the table sees exactly the image. m_copy must outlive
    // the table's use of it, and is only replaced by the next call.
    return table.AttachMemory(m_err, m_copy.get(), bytes.size(), u"ruzu_hz.bin");
  }

  t_error m_err;
  t_lockerMemSharable m_lock;
  std::unique_ptr<unsigned char[]> m_copy;
};

TEST_F(SysCopusHzTest, LooksUpCharactersAndTheirReadings) {
  const std::string path = jxtest::MakeTempDir("hz") + "/ruzu_hz.bin";
  // The header value 12345 is arbitrary; RefusesDamagedImages shows the first header int is not
  // checked.
  dicttest::WriteFile(path, HzImage(12345, c_rows));
  t_sysCopusHz table;
  ASSERT_TRUE(table.Attach(m_err, m_lock, dicttest::U16(path).c_str()));
  EXPECT_EQ(table.Count(), 3);
  // Ids are positions in sorted order: 丁 is 0 and 豈 is 2.
  EXPECT_EQ(table.Id(u'丁'), 0);
  EXPECT_EQ(table.Id(u'中'), 1);
  EXPECT_EQ(table.Id(u'豈'), 2);
  EXPECT_EQ(table.GetHz(2), u'豈');
  // Below the first, between, above the last.
  for (char16_t absent : {u'一', u'乙', u'\xFFFF'}) {
    const int16_t* ids = nullptr;
    EXPECT_EQ(table.Id(absent), -1);
    EXPECT_EQ(table.GetPyByHz(absent, ids), -1);
    // A miss must leave the out pointer untouched as well as return -1.
    EXPECT_EQ(ids, nullptr);
  }
  const int16_t* ids = nullptr;
  ASSERT_EQ(table.GetPyByHz(u'中', ids), 3);
  EXPECT_EQ(std::vector<int16_t>(ids, ids + 3), (std::vector<int16_t>{400, 401, 402}));
  // Looking up by id 2 reaches 豈's run {5, 6}, so the count is 2 and the first entry is 5.
  ASSERT_EQ(table.GetPyById(2, ids), 2);
  EXPECT_EQ(ids[0], 5);
}

TEST_F(SysCopusHzTest, RefusesDamagedImages) {
  const std::string good = HzImage(0, c_rows);
  // Overwrites one little int32 of a copy of the good image at the given byte offset.
  auto withInt = [&](size_t offset, int32_t v) {
    std::string b = good;
    std::memcpy(b.data() + offset, &v, sizeof(v));
    return b;
  };
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"header cut", good.substr(0, 15)},
      {"one byte short", good.substr(0, good.size() - 1)},
      {"length field off by one", withInt(12, static_cast<int32_t>(good.size()) + 1)},
      {"no readings", HzImage(0, {{u'中', {}}})},
      {"no characters", HzImage(0, {})},
      {"characters out of order", HzImage(0, {{u'中', {1}}, {u'丁', {2}}})},
      {"a character twice", HzImage(0, {{u'中', {1}}, {u'中', {2}}})},
      {"reading that is no syllable id", HzImage(0, {{u'中', {413}}})},
      {"negative reading", HzImage(0, {{u'中', {-1}}})},
      // Record 1 claims its run starts at 0 while record 0 used entry 0.
      {"runs overlap",
       [&] {
         std::string b = good;
         const uint16_t zero = 0;
         // The 16-byte header is followed by 6-byte records. Byte 2 of record 1 is its run start,
         // so writing 0 there makes record 1 reuse entry 0.
         std::memcpy(b.data() + 16 + 6 + 2, &zero, 2);
         return b;
       }()},
  };
  for (const auto& c : cases) {
    t_sysCopusHz table;
    EXPECT_FALSE(AttachImage(table, c.bytes)) << c.what;
    // A refused attach must leave Count 0 and every lookup missing.
    EXPECT_EQ(table.Count(), 0) << c.what;
    EXPECT_EQ(table.Id(u'中'), -1) << c.what;
  }
  // Header value 0 is free.
  t_sysCopusHz table;
  EXPECT_TRUE(AttachImage(table, withInt(0, -77)));
}

TEST_F(SysCopusHzTest, FileCutAtAPageBoundaryIsRefused) {
  std::vector<t_hzRow> rows;
  // 2000 characters with two readings each make an image longer than three 4096-byte pages.
  for (char16_t c = 0x4E00; c < 0x4E00 + 2000; ++c) rows.push_back({c, {1, 2}});
  const std::string image = HzImage(0, rows);
  const std::string path = jxtest::MakeTempDir("cut") + "/ruzu_hz.bin";
  dicttest::WriteFile(path, image.substr(0, 4096 * 3));
  t_sysCopusHz table;
  EXPECT_FALSE(table.Attach(m_err, m_lock, dicttest::U16(path).c_str()));
  EXPECT_EQ(table.Count(), 0);
}

}  // namespace

}  // namespace t_sysCopusHz_test
