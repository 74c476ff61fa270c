/*
 * Tests installing, building and deleting cell dictionaries through n_scd, using the temporary
 * user and source folders of ScdFolderTest. An install lists a valid zcel once in scdlist.ini and
 * copies it into the user scd folder under its header id; a file that is already in that folder is
 * listed without a copy. An install never builds. UpdateScd builds the extension dictionary that
 * ExtHasWord queries. A refused or damaged file must leave the installed list and files byte for
 * byte as they were, and installs running in several processes must all reach the list.
 */
#include "cell/n_scdInstall.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "cell/n_scdUpdate.h"
#include "scdFolderFixture.h"

namespace n_scdInstall_test {
namespace {

using jxtest::U16;
using zceltest::Exists;
using zceltest::ReadText;
using zceltest::t_zcel;

class ScdInstallTest : public zceltest::ScdFolderTest {};

// Writes a 32-bit value in host byte order at a byte offset, so that a header count can be forged
// in place.
void Store(zceltest::t_bytes& b, size_t offset, int32_t value) { std::memcpy(b.data() + offset, &value, 4); }

TEST_F(ScdInstallTest, InstallListsOnceBuildOffersWordsDeleteRemovesThem) {
  // The switch is turned off first so that the test can see the install turn it back on.
  SetUseCellDict(false);
  const std::string src = Source(Dict(u"L100", u"测词甲", "ce ci jia"), "any name.zcel");
  t_error err;
  ASSERT_TRUE(n_scd::InstallScd(err, U16(src).c_str(), nullptr));
  // The same file is installed twice, which must still give exactly one list entry.
  ASSERT_TRUE(n_scd::InstallScd(err, U16(src).c_str(), nullptr));
  EXPECT_TRUE(Exists(m_user + "/scd/L100.zcel"));
  EXPECT_EQ(List(), "[scdlist]\r\nversion=2\r\n\r\n[scd0]\r\nid=L100\r\nname=\r\ntype=\r\n")
      << "one entry for two installs (the texts are Chinese and narrow to nothing)";
  EXPECT_TRUE(UseCellDictOn());
  // Installing does not build.
  EXPECT_FALSE(ExtHasWord("ce ci jia", u"测词甲"));

  // Only the build makes the word available. Its record in scdlist_version.ini counts the
  // dictionary's single word as scdcitem=1.
  ASSERT_TRUE(n_scd::UpdateScd(err, nullptr));
  EXPECT_TRUE(ExtHasWord("ce ci jia", u"测词甲"));
  const std::string record = zceltest::Narrow(ReadText(m_user + "/scdlist_version.ini"));
  EXPECT_NE(record.find("id=L100"), std::string::npos) << record;
  EXPECT_NE(record.find("scdcitem=1"), std::string::npos) << record;

  SetUseCellDict(false);
  // No UpdateScd follows the delete, yet the word is gone from the built dictionary. The delete
  // also turns the switch back on.
  ASSERT_TRUE(n_scd::DeleteScd(err, u"L100", nullptr));
  EXPECT_FALSE(Exists(m_user + "/scd/L100.zcel"));
  EXPECT_EQ(List(), "[scdlist]\r\nversion=2\r\n");
  EXPECT_FALSE(ExtHasWord("ce ci jia", u"测词甲"));
  EXPECT_TRUE(UseCellDictOn());
}

TEST_F(ScdInstallTest, RefusedFilesLeaveTheInstalledOnesAlone) {
  t_error err;
  ASSERT_TRUE(n_scd::InstallScd(err, U16(Source(Dict(u"L1", u"好词", "hao ci"), "good.zcel")).c_str(), nullptr));
  // These snapshots are compared after every refused case.
  const std::string list = ReadText(m_user + "/scdlist.ini");
  const std::string installed = ReadText(m_user + "/scd/L1.zcel");

  // Each case replaces the installed dictionary's id or bytes in some way.
  const zceltest::t_bytes good = Dict(u"L1", u"坏词", "huai ci").Bytes();
  // Each case starts from a fresh copy of the intact bytes and changes only what its lambda
  // touches.
  auto with = [&](auto change) {
    zceltest::t_bytes b = good;
    change(b);
    return b;
  };
  struct Case {
    const char* what;
    zceltest::t_bytes bytes;
  };
  const Case cases[] = {
      {"unknown magic", with([](zceltest::t_bytes& b) { b[4] ^= 0xFF; })},
      {"header cut short", with([](zceltest::t_bytes& b) { b.resize(5439); })},
      {"body cut short", with([](zceltest::t_bytes& b) { b.resize(b.size() - 3); })},
      {"negative count", with([](zceltest::t_bytes& b) { std::memset(b.data() + 296, 0xFF, 4); })},
      // The digest covers the body only, so these stay whole files.
      {"word count at the 32-bit limit", with([](zceltest::t_bytes& b) { Store(b, 292, 0x7FFFFFFF); })},
      {"word counts whose sum overflows", with([](zceltest::t_bytes& b) {
         // 0x7FFFFFFF + 0x7FFFFFFF = 0xFFFFFFFE, which is -2 as a signed 32-bit sum.
         Store(b, 292, 0x7FFFFFFF);
         Store(b, 92, 0x7FFFFFFF);
       })},
      {"more deleted words than bytes", with([](zceltest::t_bytes& b) { Store(b, 116, 0x40000000); })},
      {"id leaving the folder", Dict(u"../L1", u"坏词", "huai ci").Bytes()},
      {"id with a slash", Dict(u"a/b", u"坏词", "huai ci").Bytes()},
      {"empty id", Dict(u"", u"坏词", "huai ci").Bytes()},
      {"id of 32 units", Dict(std::u16string(32, u'x'), u"坏词", "huai ci").Bytes()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = m_src + "/bad.zcel";
    zceltest::WriteFile(path, c.bytes);
    // Each case gets its own error, so that no earlier refusal carries over into it.
    t_error refused;
    EXPECT_FALSE(n_scd::InstallScd(refused, U16(path).c_str(), nullptr));
    EXPECT_EQ(ReadText(m_user + "/scdlist.ini"), list);
    EXPECT_EQ(ReadText(m_user + "/scd/L1.zcel"), installed);
  }
  EXPECT_FALSE(n_scd::InstallScd(err, U16(m_src + "/missing.zcel").c_str(), nullptr));
  // Checks that no file derived from an id was written beside the scd folder or outside it.
  EXPECT_FALSE(std::filesystem::exists(m_user + "/scd/..L1.zcel"));
  EXPECT_FALSE(std::filesystem::exists(m_user + "/L1.zcel"));

  // The delete must refuse each of these: ids shaped like paths, an empty id, and an id that is
  // not installed. L1/../L1 is refused even though it names L1 when resolved.
  for (const char16_t* id : {u"../scd/L1", u"", u"L2", u"L1/../L1"}) {
    EXPECT_FALSE(n_scd::DeleteScd(err, id, nullptr));
    EXPECT_EQ(ReadText(m_user + "/scd/L1.zcel"), installed);
  }
}

TEST_F(ScdInstallTest, AFileAlreadyInTheFolderIsListedWithoutCopy) {
  // The file is placed directly in the user scd folder under a name that differs from its id.
  std::filesystem::create_directories(m_user + "/scd");
  const std::string path = m_user + "/scd/other.zcel";
  zceltest::WriteFile(path, Dict(u"L7", u"词", "ci").Bytes());
  t_error err;
  ASSERT_TRUE(n_scd::InstallScd(err, U16(path).c_str(), nullptr));
  EXPECT_FALSE(Exists(m_user + "/scd/L7.zcel"));
  EXPECT_NE(List().find("id=L7"), std::string::npos);
  // No {id}.zcel: the delete fails and the entry stays.
  EXPECT_FALSE(n_scd::DeleteScd(err, u"L7", nullptr));
  EXPECT_NE(List().find("id=L7"), std::string::npos);
}

TEST_F(ScdInstallTest, OneDamagedDictionaryLeavesTheOthersInTheBuild) {
  t_error err;
  ASSERT_TRUE(n_scd::InstallScd(err, U16(Source(Dict(u"L1", u"好词", "hao ci"), "a.zcel")).c_str(), nullptr));
  // The header promises more words than the body holds; the digest covers
  // the body only, so the file installs and fails in the middle of its
  // stream.
  t_zcel broken = Dict(u"L2", u"断词", "duan ci");
  zceltest::t_bytes bytes = broken.Bytes();
  const int32_t words = 5;
  // The header now promises 5 words, but Dict built a body with only one.
  std::memcpy(bytes.data() + 292, &words, 4);
  const std::string path = m_src + "/broken.zcel";
  zceltest::WriteFile(path, bytes);
  ASSERT_TRUE(n_scd::InstallScd(err, U16(path).c_str(), nullptr));
  // The build as a whole succeeds, keeping L1's word and leaving out the broken dictionary.
  ASSERT_TRUE(n_scd::UpdateScd(err, nullptr));
  EXPECT_TRUE(ExtHasWord("hao ci", u"好词"));
  EXPECT_FALSE(ExtHasWord("duan ci", u"断词"));
}

// The inputs that once stopped the build under the fuzzer are refused at
// install or left out of the build; the sound dictionary stays in it.
TEST_F(ScdInstallTest, FuzzerFindingsLeaveTheBuildToTheSoundDictionaries) {
  t_error err;
  ASSERT_TRUE(n_scd::InstallScd(err, U16(Source(Dict(u"L1", u"好词", "hao ci"), "a.zcel")).c_str(), nullptr));
  int found = 0;
  // Each regression file is copied with a .zcel extension and installed. Installs may fail, so
  // their results are ignored.
  for (const auto& entry : std::filesystem::directory_iterator(JX_FUZZ_REGRESSIONS "/zcel")) {
    ++found;
    const std::string path = m_src + "/" + entry.path().filename().string() + ".zcel";
    std::filesystem::copy_file(entry.path(), path, std::filesystem::copy_options::overwrite_existing);
    t_error ignored;
    n_scd::InstallScd(ignored, U16(path).c_str(), nullptr);
  }
  // Guards against an empty regression folder, which would make the test pass without checking
  // anything.
  ASSERT_GT(found, 0);
  EXPECT_TRUE(n_scd::UpdateScd(err, nullptr));
  EXPECT_TRUE(ExtHasWord("hao ci", u"好词"));
}

TEST_F(ScdInstallTest, ConcurrentInstallsFromSeveralProcessesLoseNoEntry) {
  // 4 children times 3 installs each gives 12 distinct dictionaries, L0 to L11.
  constexpr int c_children = 4;
  constexpr int c_each = 3;
  std::vector<std::string> sources;
  for (int i = 0; i < c_children * c_each; ++i) {
    const std::string n = std::to_string(i);
    sources.push_back(Source(Dict(u"L" + U16(n), u"词", "ci"), "d" + n + ".zcel"));
  }
  std::vector<int> pids;
  for (int c = 0; c < c_children; ++c) {
    // c is captured by value, so child c installs sources c*3 to c*3+2.
    pids.push_back(jxtest::SpawnChild([&, c] {
      for (int k = 0; k < c_each; ++k) {
        t_error err;
        if (!n_scd::InstallScd(err, U16(sources[static_cast<size_t>(c * c_each + k)]).c_str(), nullptr)) return 1;
      }
      return 0;
    }));
  }
  for (int pid : pids) EXPECT_EQ(jxtest::WaitChild(pid), 0);
  const std::string list = List();
  for (int i = 0; i < c_children * c_each; ++i)
    EXPECT_NE(list.find(std::string("id=") + 'L' + std::to_string(i) + "\r\n"), std::string::npos) << list;
  // A section named scd11, the twelfth, shows that the entries were numbered without a gap.
  EXPECT_NE(list.find("[scd11]"), std::string::npos);
}

TEST_F(ScdInstallTest, ABuildInAnotherProcessReachesThisOneThroughTheSerial) {
  // This lookup loads the extension dictionary in this process before the child rebuilds it, so
  // the later lookup must pick up the child's build.
  ExtHasWord("ci", u"词");
  const std::string src = Source(Dict(u"L5", u"远词", "yuan ci"), "far.zcel");
  ASSERT_EQ(jxtest::RunInChild([&] {
              t_error childErr;
              return n_scd::InstallScd(childErr, U16(src).c_str(), nullptr) && n_scd::UpdateScd(childErr, nullptr) ? 0
                                                                                                                   : 1;
            }),
            0);
  EXPECT_TRUE(ExtHasWord("yuan ci", u"远词"));
}

}  // namespace

}  // namespace n_scdInstall_test
