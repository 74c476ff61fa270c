/*
 * Tests t_counterLogger over t_keyToHzPy records. The logger keeps an in-memory table that counts
 * identical (key, character, pinyin id) records in a fixed order, and merges the table into
 * keyhz.log in the user folder. The file is UTF-16LE with an FF FE mark, holding one CRLF line per
 * record in the form "character,pyId,key=count". The fixture deletes the file before every test,
 * and ReadFile reports "<no mark>" when the file is missing or unmarked, which is how tests detect
 * that nothing was written. The last test goes through t_keyHzLoggerWrap and the process-wide
 * instance instead of the fixture's own logger.
 */
#include "facade/t_counterLogger.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "base/ZVos.h"
#include "base/lstring.h"
#include "base/t_userHooks.h"
#include "facade/t_keyHzLoggerWrap.h"
#include "facade/t_keyToHzPy.h"

namespace {

using t_keyHzLogger = t_counterLogger<t_keyToHzPy>;

// The value-initialised record is zero-filled, so a key shorter than c_keyUnits stays terminated.
// A longer key is cut to c_keyUnits units.
t_keyToHzPy Record(const char16_t* key, char16_t hz, int16_t pyId) {
  t_keyToHzPy r{};
  for (int i = 0; key[i] != 0 && i < t_keyToHzPy::c_keyUnits; ++i) r.key[i] = key[i];
  r.hz = hz;
  r.pyId = pyId;
  return r;
}

class KeyHzLogTest : public ::testing::Test {
 protected:
  // The result of mkdir is ignored because the folder may already exist. Removing the log makes
  // every merge start from an absent file.
  void SetUp() override {
    const std::string folder = ZVToUtf8(t_userHooks::GetUserFolder().c_str());
    ::mkdir(folder.c_str(), 0700);
    m_path = folder + "keyhz.log";
    std::remove(m_path.c_str());
    m_logger = std::make_unique<t_keyHzLogger>();
  }

  // The file as UTF-8 text, after checking its byte-order mark.
  std::string ReadFile() const {
    std::ifstream in(m_path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 2 || bytes.substr(0, 2) != "\xFF\xFE") return "<no mark>";
    std::u16string text;
    // Code units are rebuilt low byte first; a trailing odd byte is dropped.
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
      text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                           (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    }
    return ZVToUtf8(text.c_str());
  }

  // Writes the FF FE mark and then each unit low byte first, which is the same encoding ReadFile
  // decodes.
  void WriteFileUtf16(const std::u16string& text) const {
    std::ofstream out(m_path, std::ios::binary);
    out.write("\xFF\xFE", 2);
    for (char16_t u : text) {
      out.put(static_cast<char>(u & 0xFF));
      out.put(static_cast<char>(u >> 8));
    }
  }

  std::string m_path;
  std::unique_ptr<t_keyHzLogger> m_logger;
  t_error m_err;
};

// Records count together only when key, character and pinyin id all match: zhong/5 reaches 2,
// while zhong/4 is a row of its own. The character orders rows before the key does, so the 中 rows
// come before 阿 even though key "a" would sort first.
TEST_F(KeyHzLogTest, CountsRepeatsAndKeepsTheTableSorted) {
  m_logger->Add(Record(u"zhong", u'中', 5));
  m_logger->Add(Record(u"zong", u'中', 5));
  m_logger->Add(Record(u"zhong", u'中', 5));
  m_logger->Add(Record(u"a", u'阿', 1));
  m_logger->Add(Record(u"zhong", u'中', 4));
  ASSERT_EQ(m_logger->GetCount(), 4);
  const struct {
    const char16_t* key;
    char16_t hz;
    int pyId;
    int count;
  } expected[] = {{u"zhong", u'中', 4, 1}, {u"zhong", u'中', 5, 2}, {u"zong", u'中', 5, 1}, {u"a", u'阿', 1, 1}};
  for (int i = 0; i < 4; ++i) {
    const auto& item = m_logger->GetItem(i);
    EXPECT_EQ(std::u16string(item.data.key), expected[i].key) << i;
    EXPECT_EQ(item.data.hz, expected[i].hz) << i;
    EXPECT_EQ(item.data.pyId, expected[i].pyId) << i;
    EXPECT_EQ(item.count, expected[i].count) << i;
  }
}

// A line on disk and equal records in memory add up to one line: 5 + 2 gives zhong=7. A record
// found only in memory is inserted in table order.
TEST_F(KeyHzLogTest, MergeAddsCountsOfEqualRecordsInOneLine) {
  WriteFileUtf16(u"中,5,zhong=5\r\n阿,1,a=2\r\n");
  m_logger->Add(Record(u"zhong", u'中', 5));
  m_logger->Add(Record(u"zhong", u'中', 5));
  m_logger->Add(Record(u"zong", u'中', 5));
  ASSERT_TRUE(m_logger->MergeToDiskData(m_err));
  EXPECT_EQ(ReadFile(), "中,5,zhong=7\r\n中,5,zong=1\r\n阿,1,a=2\r\n");
}

// Only the last two lines parse. A pinyin id with a leading zero such as "05" is accepted and
// rewritten as "5", while "00" is refused. Every rejected line is left out of the rewritten file.
TEST_F(KeyHzLogTest, MalformedLinesAreSkippedAndDropped) {
  WriteFileUtf16(
      u"中,440,zhong=1\r\n"   // pinyin id out of range
      u"中,5,=1\r\n"          // empty key
      u"中,5,zhong=0\r\n"     // no count
      u"中,00,zhong=1\r\n"    // zero not written plainly
      u"中国,5,zhong=1\r\n"   // two characters
      u"中,5,zhongguo=1\r\n"  // key of 8 units
      u"中,5,zh,x=1\r\n"      // a field too many
      u"中,5,zhong\r\n"       // no count field
      u"中,5,zhong=x\r\n"
      u"中,0,a=3\r\n"
      u"中,05,b=4\r\n");
  m_logger->Add(Record(u"c", u'中', 7));
  ASSERT_TRUE(m_logger->MergeToDiskData(m_err));
  EXPECT_EQ(ReadFile(), "中,0,a=3\r\n中,5,b=4\r\n中,7,c=1\r\n");
}

// Filling the table to c_capacity writes nothing to disk. The next Add merges every held record to
// the file, then starts the table over with only the new record at count 1. The first line is 一
// (0x4E00), the lowest character added.
TEST_F(KeyHzLogTest, FullTableMergesAndStartsAgainWithTheNewRecord) {
  for (int i = 0; i < t_keyHzLogger::c_capacity; ++i) {
    m_logger->Add(Record(u"k", static_cast<char16_t>(0x4E00 + i), 1));
  }
  ASSERT_EQ(m_logger->GetCount(), t_keyHzLogger::c_capacity);
  EXPECT_EQ(ReadFile(), "<no mark>");
  m_logger->Add(Record(u"new", u'一', 2));
  ASSERT_EQ(m_logger->GetCount(), 1);
  EXPECT_EQ(m_logger->GetItem(0).count, 1);
  EXPECT_EQ(std::u16string(m_logger->GetItem(0).data.key), u"new");
  const std::string file = ReadFile();
  size_t lines = 0;
  for (size_t pos = 0; (pos = file.find("\r\n", pos)) != std::string::npos; pos += 2) ++lines;
  EXPECT_EQ(lines, static_cast<size_t>(t_keyHzLogger::c_capacity));
  EXPECT_EQ(file.substr(0, file.find("\r\n") + 2), "一,1,k=1\r\n");
}

// Merging an empty table succeeds without creating the file.
TEST_F(KeyHzLogTest, EmptyTableLeavesTheFileAlone) {
  ASSERT_TRUE(m_logger->MergeToDiskData(m_err));
  EXPECT_EQ(ReadFile(), "<no mark>");
}

TEST_F(KeyHzLogTest, WrapperIgnoresKeysLongerThanSevenUnits) {
  // The process's table: an earlier test (or an earlier run of this one)
  // may have counted the record already.
  t_keyHzLogger* shared = t_keyHzLogger::Instance();
  const auto counted = [shared] {
    int sum = 0;
    for (int i = 0; i < shared->GetCount(); ++i)
      if (std::u16string(shared->GetItem(i).data.key) == u"zhongg") sum += shared->GetItem(i).count;
    return sum;
  };
  const int before = shared->GetCount(), countedBefore = counted();
  unsigned char lstr[40];
  ASSERT_TRUE(n_lstring::Make(lstr, sizeof(lstr), u"zhongguo", 8));
  t_keyHzLoggerWrap::Add(lstr, u'中', 5);
  EXPECT_EQ(shared->GetCount(), before);
  ASSERT_TRUE(n_lstring::Make(lstr, sizeof(lstr), u"zhongg", 6));
  t_keyHzLoggerWrap::Add(lstr, u'中', 5);
  t_keyHzLoggerWrap::Add(lstr, u'中', 5);
  EXPECT_EQ(shared->GetCount(), before + (countedBefore == 0 ? 1 : 0));
  EXPECT_EQ(counted(), countedBefore + 2);
}

}  // namespace
