/*
 * Tests t_UDFFormatter against real files in a fresh temporary folder per test. ConvertFolder must
 * find the newest user-dictionary version, convert a V0 file to V1, and delete the older file only
 * when asked. ConvertFile and t_reader must refuse input they cannot read, and DeleteAddressDict
 * must remove the address dictionary. Each test builds its files with Content and WriteChecked or
 * WriteRaw, calls the formatter, then checks which files exist and what bytes they hold.
 */
#include "dict/t_UDFFormatter.h"

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "dict/UDFHeader_V0V1.h"
#include "t_usrDictTestFile.h"
#include "testsupport/jx_engineFiles.h"
#include "testsupport/jx_test_support.h"

namespace t_UDFFormatter_test {
namespace {

namespace fs = std::filesystem;
using namespace usrdicttest;

// Two distinct reading keys built by Pys; the words below are filed under them. Each Content tuple
// is key, word, count, flags, time.
const t_bytes kNi = Pys({200});
const t_bytes kWo = Pys({300});

class FormatterTest : public ::testing::Test {
 protected:
  // Each test gets its own folder, so files left by one test never meet another.
  void SetUp() override { m_dir = jxtest::MakeTempDir("fmt"); }
  std::string F(const char* name) const { return m_dir + "/" + name; }
  // P gives the engine's UTF-16 path; P("") names the test folder itself.
  t_path P(const char* name) const { return t_path(U16(F(name)).c_str()); }
  std::string m_dir;
};

TEST_F(FormatterTest, FindsTheNewestVersionAndConvertsOnlyOldOnes) {
  t_fileLayout v0;
  v0.magic = n_usrDict::c_magicV0;
  // 泥 has count 0, and the expected converted body below leaves it out, so a zero-count word is
  // dropped by conversion.
  const std::string old = Content({{kNi, u"你", 2, 0, 5}, {kNi, u"泥", 0, 0, 6}, {kWo, u"我", 1, 0, 7}}, v0);
  // v0 and v1 say which files exist before the call, deleteOlder is passed through, and v0After is
  // whether ruzu_usr.bin must remain.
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
    // Both files are removed each round so no case sees the previous case's output.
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
    // found must be true in every case, including the last, where only the V1 file exists and
    // nothing needs converting.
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
  // The last 48 bytes of the converted file are left out, so only header and body are compared
  // with what Content builds for the two live words.
  EXPECT_EQ(converted.substr(0, converted.size() - 48), want);
}

// Neither an unknown magic nor a truncated file is converted, and no out.bin is left behind. A
// folder holding only such non-dictionary names returns true but reports found as false.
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

// The one judge of a user-dictionary file: what may be read is read whole,
// exactly the file named; what can never be read is refused without being
// read whole; what is not there, or not now, is not judged.
TEST_F(FormatterTest, TheReaderJudgesTheFileBeforeReadingItWhole) {
  // good is a checked two-word file, which is why every e_mayLoad case expects wordCount 2.
  const std::string good = jxtest::CheckedEngineFile(Content({{kNi, u"你", 2}, {kWo, u"我", 1}}));
  enum e_kind { bytes, folder, fifo, sparse };
  const struct {
    const char* what;
    e_kind kind;
    std::string content;  // bytes; the size of a sparse file
    t_UDFFormatter::e_judgement judgement;
  } cases[] = {
      {"a dictionary", bytes, good, t_UDFFormatter::e_mayLoad},
      {"a dictionary with a small tail", bytes, good + std::string(12, '\0'), t_UDFFormatter::e_mayLoad},
      {"shorter than a header", bytes, good.substr(0, 30), t_UDFFormatter::e_damaged},
      {"an unknown magic", bytes, "\x11\x22\x33\x44" + good.substr(4), t_UDFFormatter::e_damaged},
      {"zeros over the image cap", sparse, std::to_string(std::uintmax_t{3} << 30), t_UDFFormatter::e_damaged},
      {"a FIFO", fifo, "", t_UDFFormatter::e_damaged},
      {"a folder", folder, "", t_UDFFormatter::e_notJudged},
      // Only the file named is read, never its side copy in its place.
      {"nothing there but a side copy", bytes, "", t_UDFFormatter::e_notJudged},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // remove_all is needed because an earlier case may have left a folder or a FIFO at d.bin.
    fs::remove_all(F("d.bin"));
    fs::remove(F("d.bin.zvbak"));
    // An empty bytes case writes only the side copy d.bin.zvbak. e_notJudged shows the reader does
    // not fall back to it.
    if (c.kind == bytes && c.content.empty()) {
      WriteRaw(F("d.bin.zvbak"), good);
    } else if (c.kind == bytes) {
      WriteRaw(F("d.bin"), c.content);
    } else if (c.kind == folder) {
      fs::create_directories(F("d.bin"));
    } else if (c.kind == fifo) {
      // A FIFO has no fixed size to judge; the expected e_damaged shows the reader refuses it
      // instead of trying to read it.
      ASSERT_EQ(::mkfifo(F("d.bin").c_str(), 0600), 0);
    } else {
      WriteRaw(F("d.bin"), "");
      fs::resize_file(F("d.bin"), std::stoull(c.content));
    }
    t_UDFFormatter::t_reader reader;
    EXPECT_EQ(reader.Open(P("d.bin")), c.judgement);
    if (c.judgement != t_UDFFormatter::e_mayLoad) {
      // Every refusal, damaged or not judged, leaves the reported size at 0.
      EXPECT_EQ(reader.GetFileSize(), 0u);
      continue;
    }
    // The whole file from its start, and its header.
    EXPECT_EQ(reader.GetFileSize(), c.content.size());
    EXPECT_EQ(reader.GetHeader().wordCount, 2);
    std::string read(c.content.size(), '\0');
    t_error err;
    ASSERT_TRUE(reader.Read(err, reinterpret_cast<unsigned char*>(read.data()), read.size()));
    EXPECT_EQ(read, c.content);
    // Once the whole file has been read, even one more byte is refused.
    EXPECT_FALSE(reader.Read(err, reinterpret_cast<unsigned char*>(read.data()), 1));
  }
  fs::remove_all(F("d.bin"));
}

TEST_F(FormatterTest, DeletesTheAddressDictionary) {
  t_error err;
  WriteRaw(F("ruzu_address.bin"), "x");
  EXPECT_TRUE(t_UDFFormatter::DeleteAddressDict(err, P("")));
  EXPECT_FALSE(fs::exists(F("ruzu_address.bin")));
  // A second call with the file already gone still succeeds.
  EXPECT_TRUE(t_UDFFormatter::DeleteAddressDict(err, P("")));
}

}  // namespace

}  // namespace t_UDFFormatter_test
