/*
 * Tests ScdListFile, the record of cell dictionaries that is kept as a UTF-16LE ini file. Each
 * test works in a fresh temporary folder, which SetUp makes after it attaches the pinyin table.
 * Files are written here in their raw form and then opened, or saved by the class and read back
 * byte for byte or through a second instance. Together the tests cover the gap rule on open, the
 * exact saved bytes, the update state, lookup by header id, and line breaks in header texts.
 */
#include "cell/ScdListFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "base/t_userHooks.h"
#include "testsupport/jx_test_support.h"
#include "testsupport/zcelFixture.h"

namespace ScdListFile_test {
namespace {

using jxtest::U16;

// Returns the file's raw bytes, mark included, so that a test can compare the exact encoding. The
// extra parentheses stop the line from parsing as a function declaration.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// An ini file as UTF-16LE text with its byte-order mark.
void WriteUtf16(const std::string& path, const std::u16string& text) {
  // FF FE is the UTF-16LE byte-order mark. The text units are then appended in memory order, two
  // bytes each.
  std::string bytes = "\xFF\xFE";
  bytes.append(reinterpret_cast<const char*>(text.data()), 2 * text.size());
  std::ofstream(path, std::ios::binary) << bytes;
}

class ScdListFileTest : public ::testing::Test {
 protected:
  // Every test gets its own folder. m_path holds the same file path in UTF-16, the form that
  // ScdListFile takes.
  void SetUp() override {
    zceltest::AttachPinyinTable();
    m_dir = jxtest::MakeTempDir("scdlist");
    m_path = U16(m_dir + "/scdlist_version.ini");
  }
  std::string m_dir;
  std::u16string m_path;
};

TEST_F(ScdListFileTest, OpenStopsAtTheFirstGap) {
  // count=3 is declared, but the sections are scd0, SCD1 and scd3, so scd2 is the gap. The
  // expected count of 2 shows two things: SCD1 is read despite its case, and scd3 after the gap is
  // never reached.
  WriteUtf16(m_dir + "/scdlist_version.ini",
             u"[scdlist]\r\ncount=3\r\n\r\n[scd0]\r\nfilename=/a/1.zcel\r\nid=1\r\nextver=5\r\nscdver=7\r\n"
             u"scdenumerate=x\r\nscdcitem=9\r\n\r\n[SCD1]\r\nid=2\r\n\r\n[scd3]\r\nid=3\r\n");
  ScdListFile list;
  t_error err;
  ASSERT_TRUE(list.Open(err, m_path.c_str()));
  ASSERT_EQ(list.GetCount(), 2);
  const SLFItem* first = list.GetItem(u"1");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(std::u16string(first->filename), u"/a/1.zcel");
  EXPECT_EQ(first->extver, 5);
  EXPECT_EQ(first->scdver, 7);
  // The file sets scdenumerate=x and scdcitem=9, yet they come back empty and 0, so Open does not
  // take these two keys from the file.
  EXPECT_EQ(std::u16string(first->scdenumerate), u"");
  EXPECT_EQ(first->scdcitem, 0);
  EXPECT_EQ(list.GetItem(u"3"), nullptr);

  // A file without a [scdlist] section still opens, with no entries. A file that does not exist
  // makes Open fail.
  WriteUtf16(m_dir + "/other.ini", u"[scd0]\r\nid=1\r\n");
  ScdListFile noList;
  ASSERT_TRUE(noList.Open(err, U16(m_dir + "/other.ini").c_str()));
  EXPECT_EQ(noList.GetCount(), 0);
  ScdListFile missing;
  EXPECT_FALSE(missing.Open(err, U16(m_dir + "/none.ini").c_str()));
}

TEST_F(ScdListFileTest, SaveWritesTheRecordAndReadsItBack) {
  // Saving an empty list writes only the mark and a header of count=0 and version=1, with CRLF
  // line ends.
  ScdListFile empty(m_path.c_str());
  t_error err;
  ASSERT_TRUE(empty.Save(err));
  const std::string bytes = ReadAll(m_dir + "/scdlist_version.ini");
  const std::u16string emptyText = u"\xFEFF[scdlist]\r\ncount=0\r\nversion=1\r\n";
  EXPECT_EQ(bytes, std::string(reinterpret_cast<const char*>(emptyText.data()), 2 * emptyText.size()));

  ScdListFile list(m_path.c_str());
  list.Add(u"/s/a.zcel", u"0123456789abcdefXYZ", 0, 12, u"甲   乙   ", 40);
  list.Add(u"/s/b.zcel", u"L2", 0, 0, u"", 1);
  list.Add(u"/s/c.zcel", u"L3", 0, -4, u"", 1);
  ASSERT_TRUE(list.Save(err));
  // The 19-unit id from the first Add is kept only as its first 15 units.
  EXPECT_EQ(std::u16string(list.GetAt(0).id), u"0123456789abcde");

  std::vector<t_str> files;
  // Only the first of the three entries is reported as needing an update. After UpdateOK succeeds,
  // none is reported.
  list.ListNeedUpdateFiles(files);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(std::u16string(files[0].sz()), u"/s/a.zcel");
  ASSERT_TRUE(list.UpdateOK(err));
  files.clear();
  list.ListNeedUpdateFiles(files);
  EXPECT_TRUE(files.empty());

  ScdListFile back;
  ASSERT_TRUE(back.Open(err, m_path.c_str()));
  ASSERT_EQ(back.GetCount(), 3);
  EXPECT_EQ(back.GetAt(0).extver, 12);
  EXPECT_EQ(back.GetAt(2).scdver, -4);
  files.clear();
  back.GetFileList(files);
  EXPECT_EQ(files.size(), 3u);
  // A list built without a path cannot complete UpdateOK.
  EXPECT_FALSE(ScdListFile().UpdateOK(err));
}

TEST_F(ScdListFileTest, AddFromHeaderUpdatesAnExistingId) {
  const std::u16string folder = t_userHooks::GetUserFolder();
  // The user folder is narrowed by copying each UTF-16 unit into a char, so only an ASCII path
  // stays intact.
  const std::string scd = std::string(folder.begin(), folder.end()) + "scd";
  t_error err;
  // The folder may already exist from an earlier test, so either outcome is accepted.
  ASSERT_TRUE(t_path(U16(scd).c_str()).CreateFolder(err, false) || t_path(U16(scd).c_str()).FolderExists());
  zceltest::t_zcel z;
  z.id = u"L7";
  z.version = 100;
  z.groups = {{zceltest::Pys("ni hao"), {{u"你好"}, {u"拟好"}}}};
  z.attached = {{u"你好", {}, {}}};
  zceltest::WriteFile(scd + "/L7.zcel", z.Bytes());

  ScdListFile list(m_path.c_str());
  // The path given points elsewhere, but the header is read from the copy in the user scd folder.
  // Only the file name is kept, and scdver and scdcitem come from that header. A group of two
  // words plus one attached entry is expected to give scdcitem 3.
  ASSERT_TRUE(list.Add(err, u"/elsewhere/L7.zcel"));
  ASSERT_EQ(list.GetCount(), 1);
  EXPECT_EQ(std::u16string(list.GetAt(0).filename), u"L7.zcel");
  EXPECT_EQ(list.GetAt(0).scdver, 100);
  EXPECT_EQ(list.GetAt(0).scdcitem, 3);

  z.version = 200;
  zceltest::WriteFile(scd + "/L7.zcel", z.Bytes());
  // Adding the same id again by bare file name updates the entry in place: the count stays 1 and
  // the version becomes 200.
  ASSERT_TRUE(list.Add(err, u"L7.zcel"));
  ASSERT_EQ(list.GetCount(), 1);
  EXPECT_EQ(list.GetAt(0).scdver, 200);
  EXPECT_FALSE(list.Add(err, u"missing.zcel"));
}

// Texts from a dictionary header stay within their entry: a line break in
// the example words starts no section or key of its own.
TEST_F(ScdListFileTest, LineBreaksInHeaderTextsForgeNoEntries) {
  ScdListFile record(m_path.c_str());
  // These enumerate texts carry line breaks and a forged [scd2] section. Reopening must still find
  // only the ids 1 and 3.
  record.Add(u"/a/1.zcel", u"1", 0, 7, u"词\r\n\r\n[scd2]\r\nfilename=/b/2.zcel\r\nid=2\r\nscdver=9", 3);
  record.Add(u"/a/2.zcel", u"3", 0, 8, u"例\n[scdlist]\ncount=0", 4);
  t_error err;
  ASSERT_TRUE(record.Save(err));
  ScdListFile back;
  ASSERT_TRUE(back.Open(err, m_path.c_str()));
  ASSERT_EQ(back.GetCount(), 2);
  EXPECT_NE(back.GetItem(u"1"), nullptr);
  EXPECT_NE(back.GetItem(u"3"), nullptr);
  EXPECT_EQ(back.GetItem(u"2"), nullptr);
}

}  // namespace

}  // namespace ScdListFile_test
