/*
 * Checks that ScdHeadMgr opens a zcel file only when its length, magic and counts are sound,
 * counts that the body cannot hold included. The tests also check that it reads the header's texts
 * and numbers, and that ScdIsValid rejects a file whose body changed after writing. Each case is
 * written to the same path in a temporary directory, replacing the one before it.
 */
#include "cell/ScdHeadMgr.h"

#include <gtest/gtest.h>

#include <string>

#include "testsupport/jx_test_support.h"
#include "testsupport/zcelFixture.h"

namespace ScdHeadMgr_test {
namespace {

using zceltest::t_bytes;

class ScdHeadMgrTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zceltest::AttachPinyinTable();
    m_dir = jxtest::MakeTempDir("scdhead");
  }

  t_path Write(const t_bytes& bytes) {
    // Every call writes the same file, so each case overwrites the previous one.
    const std::string path = m_dir + "/d.zcel";
    zceltest::WriteFile(path, bytes);
    return t_path(jxtest::U16(path).c_str());
  }

  // A header-only file with the given int32 stored at offset.
  static t_bytes HeaderOnly(int offset = -1, int32_t value = 0) {
    // The header is zeroed apart from the magic at offset 4, and one int32 may be overwritten at
    // the given offset.
    t_bytes b(SCDFileHeader::c_size, 0);
    const uint32_t magic = SCDFileHeader::c_magic;
    std::memcpy(b.data() + 4, &magic, 4);
    if (offset >= 0) std::memcpy(b.data() + offset, &value, 4);
    return b;
  }

  std::string m_dir;
};

TEST_F(ScdHeadMgrTest, OpenChecksLengthMagicAndCounts) {
  struct t_case {
    const char* what;
    t_bytes bytes;
    bool ok;
  };
  t_bytes shortFile = HeaderOnly();
  // The file is one byte shorter than a header, which Open must refuse.
  shortFile.pop_back();
  // A zeroed header has every count 0, so it opens. Each other case changes one int32, and a
  // nonzero count fails because the file has no body to hold its records.
  const t_case cases[] = {
      {"header only, counts 0", HeaderOnly(), true},
      {"one byte short", shortFile, false},
      {"old magic", HeaderOnly(4, 0x01534344), true},
      {"other accepted magic", HeaderOnly(4, 0x01536DD2), true},
      {"unknown magic", HeaderOnly(4, 0x01534346), false},
      {"negative word size", HeaderOnly(296, -1), false},
      {"negative flat count", HeaderOnly(92, -1), false},
      {"negative reserved count", HeaderOnly(112, -1), false},
      {"negative deleted-word count means none", HeaderOnly(116, -1), true},
      // Counts beyond what the body (here none) can hold.
      {"grouped words at the 32-bit limit", HeaderOnly(292, 0x7FFFFFFF), false},
      {"one flat record", HeaderOnly(92, 1), false},
      {"one attached record", HeaderOnly(104, 1), false},
      {"one deleted word", HeaderOnly(116, 1), false},
      {"one group", HeaderOnly(288, 1), false},
      {"a word size", HeaderOnly(300, 2), false},
      {"a reserved count", HeaderOnly(96, 1), false},
  };
  for (const t_case& c : cases) {
    SCOPED_TRACE(c.what);
    ScdHeadMgr mgr;
    t_error err;
    EXPECT_EQ(mgr.Open(err, Write(c.bytes)), c.ok);
    EXPECT_EQ(mgr.IsOpened(), c.ok);
  }
  ScdHeadMgr missing;
  t_error err;
  // A file that does not exist fails to open.
  EXPECT_FALSE(missing.Open(err, t_path(jxtest::U16(m_dir + "/none.zcel").c_str())));
}

TEST_F(ScdHeadMgrTest, ReadsFieldsAndDetectsChangedBody) {
  zceltest::t_zcel z;
  z.id = u"L42";
  z.name = u"城市";
  z.type = u"地理";
  z.version = 123456;
  // Three grouped words plus one flat record give the word count of 4 checked below.
  z.groups = {{zceltest::Pys("bei jing"), {{u"北京"}, {u"背景"}}}, {zceltest::Pys("nan jing"), {{u"南京"}}}};
  z.flats = {{true, zceltest::Pys("tian jin"), {u"天津"}}};
  const t_path path = Write(z.Bytes());

  ScdHeadMgr mgr;
  t_error err;
  ASSERT_TRUE(mgr.Open(err, path));
  EXPECT_EQ(std::u16string(mgr.GetID()), u"L42");
  EXPECT_EQ(std::u16string(mgr.GetName()), u"城市");
  EXPECT_EQ(std::u16string(mgr.GetType()), u"地理");
  EXPECT_EQ(mgr.GetVersion(), 123456);
  EXPECT_EQ(mgr.GetWordCount(), 4);

  t_fileRead file;
  ASSERT_TRUE(file.Open(err, path));
  EXPECT_TRUE(mgr.ScdIsValid(err, file));
  file.Close();

  t_bytes changed = z.Bytes();
  // Flipping the last body byte leaves the header valid, so Open still succeeds while ScdIsValid
  // fails.
  changed.back() ^= 0x5A;
  const t_path changedPath = Write(changed);
  ScdHeadMgr other;
  ASSERT_TRUE(other.Open(err, changedPath));
  t_fileRead changedFile;
  ASSERT_TRUE(changedFile.Open(err, changedPath));
  EXPECT_FALSE(other.ScdIsValid(err, changedFile));
}

TEST_F(ScdHeadMgrTest, TextsEndWithinTheirFields) {
  zceltest::t_zcel z;
  z.name = std::u16string(SCDFileHeader::c_nameUnits, u'名');
  z.id = std::u16string(SCDFileHeader::c_idUnits, u'7');
  ScdHeadMgr mgr;
  t_error err;
  ASSERT_TRUE(mgr.Open(err, Write(z.Bytes())));
  // A name that fills its field loses its last unit to the terminator, while an id that fills its
  // field keeps every unit.
  EXPECT_EQ(std::u16string(mgr.GetName()).size(), static_cast<size_t>(SCDFileHeader::c_nameUnits - 1));
  EXPECT_EQ(std::u16string(mgr.GetID()).size(), static_cast<size_t>(SCDFileHeader::c_idUnits));
}

}  // namespace

}  // namespace ScdHeadMgr_test
