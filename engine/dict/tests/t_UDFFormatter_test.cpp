#include "dict/t_UDFFormatter.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "dict/UDFHeader_V0V1.h"
#include "t_usrDictTestFile.h"
#include "testsupport/jx_test_support.h"

namespace t_UDFFormatter_test {
namespace {

namespace fs = std::filesystem;
using namespace usrdicttest;

const t_bytes kNi = Pys({200});
const t_bytes kWo = Pys({300});

class FormatterTest : public ::testing::Test {
 protected:
  void SetUp() override { m_dir = jxtest::MakeTempDir("fmt"); }
  std::string F(const char* name) const { return m_dir + "/" + name; }
  t_path P(const char* name) const { return t_path(U16(F(name)).c_str()); }
  std::string m_dir;
};

TEST_F(FormatterTest, FindsTheNewestVersionAndConvertsOnlyOldOnes) {
  t_fileLayout v0;
  v0.magic = n_usrDict::c_magicV0;
  const std::string old = Content({{kNi, u"你", 2, 0, 5}, {kNi, u"泥", 0, 0, 6}, {kWo, u"我", 1, 0, 7}}, v0);
  struct {
    bool v0, v1, deleteOlder;
    bool v0After;
  } cases[] = {
      {true, false, false, true},  // converted, the old file stays
      {true, true, false, true},   // nothing to convert
      {true, true, true, false},   // nothing to convert, the older file goes
      {false, true, false, false},
  };
  for (const auto& c : cases) {
    fs::remove(F("ruzu_usr.bin"));
    fs::remove(F("ruzu_usr_v1.bin"));
    if (c.v0) {
      ASSERT_TRUE(WriteChecked(F("ruzu_usr.bin"), old));
    }
    if (c.v1) {
      ASSERT_TRUE(WriteChecked(F("ruzu_usr_v1.bin"), Content({{kWo, u"窝"}})));
    }
    t_error err;
    bool found = false;
    ASSERT_TRUE(t_UDFFormatter::ConvertFolder(err, P(""), nullptr, c.deleteOlder, found));
    EXPECT_TRUE(found);
    EXPECT_TRUE(fs::exists(F("ruzu_usr_v1.bin")));
    EXPECT_EQ(fs::exists(F("ruzu_usr.bin")), c.v0After);
  }
  // The converted file: V1, live words only, counts matching the body.
  fs::remove(F("ruzu_usr_v1.bin"));
  ASSERT_TRUE(WriteChecked(F("ruzu_usr.bin"), old));
  t_error err;
  bool found = false;
  ASSERT_TRUE(t_UDFFormatter::ConvertFolder(err, P(""), nullptr, false, found));
  const std::string converted = ReadRaw(F("ruzu_usr_v1.bin"));
  const std::string want = Content({{kNi, u"你", 2, 0, 5}, {kWo, u"我", 1, 0, 7}});
  EXPECT_EQ(converted.substr(0, converted.size() - 48), want);
}

TEST_F(FormatterTest, RefusesWhatItCannotRead) {
  t_error err;
  WriteRaw(F("odd.bin"), std::string("\x11\x22\x33\x44", 4) + std::string(60, '\0'));
  EXPECT_FALSE(t_UDFFormatter::ConvertFile(err, P("odd.bin"), P("out.bin")));
  WriteRaw(F("short.bin"), Content({{kNi, u"你"}}).substr(0, 30));
  EXPECT_FALSE(t_UDFFormatter::ConvertFile(err, P("short.bin"), P("out.bin")));
  EXPECT_FALSE(fs::exists(F("out.bin")));
  bool found = true;
  EXPECT_TRUE(t_UDFFormatter::ConvertFolder(err, P(""), nullptr, false, found));
  EXPECT_FALSE(found);
}

TEST_F(FormatterTest, DeletesTheAddressDictionary) {
  t_error err;
  WriteRaw(F("ruzu_address.bin"), "x");
  EXPECT_TRUE(t_UDFFormatter::DeleteAddressDict(err, P("")));
  EXPECT_FALSE(fs::exists(F("ruzu_address.bin")));
  EXPECT_TRUE(t_UDFFormatter::DeleteAddressDict(err, P("")));
}

}  // namespace

}  // namespace t_UDFFormatter_test
