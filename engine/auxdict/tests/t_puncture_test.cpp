/*
 * Checks how punctuation keys are turned into half- or full-width text from an INI table. Each
 * test writes a UTF-16 INI into the engine's system or user folder and calls Reload so the table
 * re-reads it. It then queries through Convert, which holds a shared-memory lock for the duration
 * of each call. With pairing on, the table keeps quote state between calls, so the order of
 * Convert calls matters. The last test loads the shipped file directly into a zeroed t_data,
 * without the t_puncture object.
 */
#include "auxdict/t_puncture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "aux_test_env.h"
#include "aux_test_files.h"
#include "base/ZVos.h"
#include "base/common.h"

namespace t_puncture_test {
namespace {

// Every value in a section (Name, ChHalf, ChFull) goes through ApEncode into a fixed 1200-unit
// buffer. A null result fails the test, so any input must encode within that buffer.
std::u16string Encode(const std::u16string& text) {
  char16_t out[1200];
  EXPECT_NE(n_commonFunc::ApEncode(out, 1200, text.c_str()), nullptr);
  return out;
}

// Splits the key into its low and high bytes and encodes one byte when the key is below 256,
// otherwise two. For example, u'"' | 0x80 is 0xA2, so it still encodes as a single byte.
std::u16string EncodeKey(char16_t key) {
  const unsigned char bytes[2] = {static_cast<unsigned char>(key & 0xFF), static_cast<unsigned char>(key >> 8)};
  char16_t out[16];
  EXPECT_TRUE(n_commonFunc::ApEncode(out, 16, bytes, key < 256 ? 1 : 2));
  return out;
}

// One section of the table: the key plus the text handed out for half-width and for full-width.
struct Row {
  char16_t key;
  std::u16string half;
  std::u16string full;
};

// Builds one section whose header is the encoded key. The Name defaults to a fixed word so that a
// test can corrupt it on its own.
std::u16string Section(const Row& r, const std::u16string& name = u"name") {
  return u"[" + EncodeKey(r.key) + u"]\nName=" + Encode(name) + u"\nChHalf=" + Encode(r.half) + u"\nChFull=" +
         Encode(r.full) + u"\n";
}

// Writes the [version] section first, then the sections in the order given. Tests pass "1" for a
// loadable file; a user file with "2" is refused.
std::u16string Ini(const std::vector<Row>& rows, const std::u16string& version = u"1") {
  std::u16string text = u"[version]\nmain=" + version + u"\n";
  for (const Row& r : rows) text += Section(r);
  return text;
}

class PunctureTest : public testing::Test {
 protected:
  // Removes both INI files and the user Backup folder, so Create runs with no table present and no
  // earlier test leaves files behind.
  void SetUp() override {
    const auxtest::Folders& f = auxtest::SetUpEngine();
    userDir = f.user;
    sysFile = f.sys + "/punctures.ini";
    userFile = f.user + "/punctures.ini";
    std::remove(sysFile.c_str());
    std::remove(userFile.c_str());
    std::filesystem::remove_all(userDir + "/Backup");
    t_error err;
    ASSERT_TRUE(table.Create(err));
  }
  void TearDown() override {
    std::remove(sysFile.c_str());
    std::remove(userFile.c_str());
  }

  // Notifies the puncture version and then runs CheckVersion; every test calls this after writing
  // a file so that the table picks up the new contents.
  void Reload() {
    t_error err;
    t_versionReg::Notify(t_versionReg::vrPuncture);
    ASSERT_TRUE(table.CheckVersion(err, false));
  }

  // A null result becomes "<null>" so that EXPECT_EQ can compare missing keys. Passing pair=true
  // lets the table change its quote state on this call.
  std::u16string Convert(char16_t key, bool full = false, bool pair = false) {
    t_error err;
    t_lockerMemSharable lock;
    EXPECT_TRUE(lock.Lock(err));
    const char16_t* text = table.Convert(lock, key, full, pair);
    return text == nullptr ? u"<null>" : text;
  }

  std::string userDir, sysFile, userFile;
  t_puncture table;
};

TEST_F(PunctureTest, WidthsAndQuotePairing) {
  auxtest::WriteUtf16(sysFile, Ini({{u',', u"，", u"，"},
                                    {u'.', u"。", u"．"},
                                    {u'"', u"“", u"＂“"},
                                    {u'"' | 0x80, u"”", u"＂”"},
                                    {u'\'', u"‘", u"‘"},
                                    {u'\'' | 0x80, u"’", u"’"}}));
  Reload();
  EXPECT_EQ(Convert(u'.'), u"。");
  EXPECT_EQ(Convert(u'.', true), u"．");
  EXPECT_EQ(Convert(u'?'), u"<null>");

  // Pairing off: every quote opens and no state moves.
  EXPECT_EQ(Convert(u'"'), u"“");
  // The same answer on a second call shows that no open/close state was kept while pairing was
  // off.
  EXPECT_EQ(Convert(u'"'), u"“");
  // Pairing on: quotes of each kind alternate independently.
  const char16_t keys[] = {u'"', u'\'', u'"', u'"', u'\''};
  const char16_t* want[] = {u"“", u"‘", u"”", u"“", u"’"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Convert(keys[i], false, true), want[i]) << i;
}

TEST_F(PunctureTest, SectionRules) {
  // The key ',' appears twice; the later section ("second") is the one Convert returns.
  std::u16string text = Ini({{u',', u"first", u"first"}, {u',', u"second", u"second"}});
  // A section whose Name fails its check is skipped.
  std::u16string badName = Section({u'!', u"！", u"！"});
  // Overwrites the two units right after "Name=" with "zz", so that section's Name fails its
  // check.
  badName.replace(badName.find(u"Name=") + 5, 2, u"zz");
  text += badName;
  // A text over 128 units is cut to 128.
  text += Section({u':', std::u16string(200, u'x'), u"："});
  // Adds forty single-letter sections keyed 'A' through 'A' + 39, each mapping to itself.
  for (char16_t k = u'A'; k < u'A' + 40; ++k) text += Section({k, std::u16string(1, k), std::u16string(1, k)});
  auxtest::WriteUtf16(sysFile, text);
  Reload();
  EXPECT_EQ(Convert(u','), u"second");
  EXPECT_EQ(Convert(u'!'), u"<null>");
  EXPECT_EQ(Convert(u':'), std::u16string(128, u'x'));
  // Two items are taken before the letters: 32 letters fit, the rest do not.
  EXPECT_EQ(Convert(u'A' + 31), u"`");
  EXPECT_EQ(Convert(u'A' + 32), u"<null>");
}

TEST_F(PunctureTest, BadUserFileIsMovedAsideAndTheSystemFileUsed) {
  auxtest::WriteUtf16(sysFile, Ini({{u'.', u"system", u"system"}}));
  // The user file carries version "2" and is refused. The system file, with version "1", is used
  // instead.
  auxtest::WriteUtf16(userFile, Ini({{u'.', u"user", u"user"}}, u"2"));
  Reload();
  EXPECT_EQ(Convert(u'.'), u"system");
  // The refused user file is moved out of place into a non-empty Backup folder, not left to be
  // read again.
  EXPECT_FALSE(auxtest::Exists(userFile));
  ASSERT_TRUE(std::filesystem::exists(userDir + "/Backup"));
  EXPECT_FALSE(std::filesystem::is_empty(userDir + "/Backup"));

  // A good user file wins over the system file.
  auxtest::WriteUtf16(userFile, Ini({{u'.', u"user", u"user"}}));
  Reload();
  EXPECT_EQ(Convert(u'.'), u"user");
}

TEST_F(PunctureTest, BadSystemFileStaysWhereItIs) {
  // A file with no [version] section loads no keys, yet the system file is left in place.
  auxtest::WriteUtf16(sysFile, u"[nothing]\nmain=1\n");
  Reload();
  EXPECT_EQ(Convert(u'.'), u"<null>");
  EXPECT_TRUE(auxtest::Exists(sysFile));
}

TEST_F(PunctureTest, RandomFilesNeverBreakTheTable) {
  // The fixed seed makes the damage the same on every run. Each round replaces 20 units with
  // letters 'a' to 'a' + 29.
  std::mt19937 random(7);
  const std::u16string good = Ini({{u'.', u"。", u"。"}});
  for (int round = 0; round < 30; ++round) {
    std::u16string text = good;
    for (int k = 0; k < 20; ++k) text[random() % text.size()] = static_cast<char16_t>(u'a' + random() % 30);
    auxtest::WriteUtf16(sysFile, text);
    Reload();
    for (char16_t key : {u'.', u',', u'"'}) {
      // Whether or not the damaged file loaded, every answer must stay within 128 units. Even
      // rounds ask for full width, and pairing is always on.
      const std::u16string out = Convert(key, round % 2 == 0, true);
      EXPECT_LE(out.size(), 128u);
    }
  }
}

}  // namespace

namespace {

// The shipped table, when the build placed it into the resources folder.
TEST(PunctureShipped, ShippedTableLoads) {
  const char16_t* folder = ZVGetSystemDictPath();
  const t_path path(folder != nullptr ? folder : u"", u"punctures.ini");
  // Skips the test when there is no system dictionary path or no punctures.ini in it.
  if (folder == nullptr || !path.FileExists()) GTEST_SKIP() << "no punctures.ini in the resources folder";
  t_error err;
  auto data = std::make_unique<t_puncture::t_data>();
  // The table data is allocated on the heap and zeroed before ExternalLoadIni fills it.
  std::memset(data.get(), 0, sizeof(t_puncture::t_data));
  ASSERT_TRUE(t_puncture::ExternalLoadIni(err, path, *data));
  EXPECT_EQ(std::u16string(data->Convert(u',', false)), u"，");
  EXPECT_EQ(std::u16string(data->Convert(u'"' | 0x80, true)), u"”");
  EXPECT_EQ(std::u16string(data->Convert(u'^', false)), u"……");
}

}  // namespace

}  // namespace t_puncture_test
