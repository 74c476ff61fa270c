// Finding dictionaries by header id, the build set of a folder, the first
// use of a folder and the conversion of version-1 folders.
#include "cell/n_scdLocate.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/t_iniParser.h"
#include "cell/ScdHeadMgr.h"
#include "cell/n_scdFolder.h"
#include "cell/n_scdInstall.h"
#include "cell/n_scdMigrate.h"
#include "cell/n_scdUpdate.h"
#include "scdFolderFixture.h"

namespace n_scdLocate_test {
namespace {

using jxtest::U16;
using zceltest::Exists;
using zceltest::t_zcel;

// Adds helpers that place zcel files in a folder's scd subfolder and write list files with chosen
// entries.
class ScdLocateTest : public zceltest::ScdFolderTest {
 protected:
  // The file name is chosen freely and need not match the header id.
  void Put(const std::string& folder, const std::string& name, const t_zcel& z) {
    std::filesystem::create_directories(folder + "/scd");
    zceltest::WriteFile(folder + "/scd/" + name, z.Bytes());
  }

  // Gives the same id and word with a chosen version, so that the test can see which duplicate is
  // kept.
  static t_zcel Versioned(const std::u16string& id, int32_t version) {
    t_zcel z = Dict(id, u"词", "ci");
    z.version = version;
    return z;
  }

  // Writes sections scd0, scd1 and so on in vector order. Each entry writes only the keys its
  // flags select. A null version writes no [scdlist] section. The file is saved in code page 936,
  // the same code page the tests parse with.
  static void WriteList(const std::string& path, const std::vector<n_scd::t_listEntry>& entries,
                        const char16_t* version) {
    t_iniParser ini;
    t_error err;
    if (version != nullptr) ini.SetKeyValue(u"scdlist", u"version", version);
    for (size_t k = 0; k < entries.size(); ++k) {
      const std::u16string s = u"scd" + U16(std::to_string(k));
      if (entries[k].hasId) ini.SetKeyValue(s.c_str(), u"id", entries[k].id.sz());
      if (entries[k].hasFilename) ini.SetKeyValue(s.c_str(), u"filename", entries[k].filename.sz());
    }
    ASSERT_TRUE(ini.Save(err, t_path(U16(path).c_str()), 936));
  }

  static n_scd::t_listEntry ById(const std::u16string& id) {
    n_scd::t_listEntry e;
    e.id = id.c_str();
    e.hasId = true;
    return e;
  }

  static n_scd::t_listEntry ByFile(const std::string& path) {
    n_scd::t_listEntry e;
    e.filename = U16(path).c_str();
    e.hasFilename = true;
    return e;
  }

  // Resolves the user's lists into paths, narrowing each UTF-16 unit to a char, and expects the
  // call to succeed.
  std::vector<std::string> Resolve() {
    std::vector<t_str> paths;
    t_error err;
    EXPECT_TRUE(n_scd::GetFilePathInScdlist(err, t_path(U16(m_user + "/scdlist.ini").c_str()),
                                            t_path(U16(m_user + "/new_scdlist.ini").c_str()), paths, nullptr, nullptr));
    std::vector<std::string> out;
    for (const t_str& p : paths) {
      const std::u16string w = p.sz();
      out.emplace_back(w.begin(), w.end());
    }
    return out;
  }
};

TEST_F(ScdLocateTest, BuildSetFollowsHeaderIdsInIdOrder) {
  Put(m_sys, "4.zcel", Dict(u"4", u"词", "ci"));
  Put(m_sys, "a.zcel", Dict(u"L31", u"词", "ci"));
  Put(m_user, "other.zcel", Dict(u"123", u"词", "ci"));
  Put(m_user, "b.zcel", Dict(u"L31", u"词", "ci"));
  zceltest::t_bytes damaged = Dict(u"L2094", u"词", "ci").Bytes();
  // With byte 4 zeroed, the header is rejected, so L2094 is neither resolved nor found.
  damaged[4] = 0;
  zceltest::WriteFile(m_user + "/scd/damaged.zcel", damaged);
  WriteList(m_user + "/scdlist.ini", {ById(u"123"), ById(u"L31"), ById(u"L2094"), ById(u"123")}, u"2");

  SetUseCellDict(true);
  // The paths come out ordered by id compared as strings, "123" before "4" before "L31". The
  // duplicate 123 appears once. L31 resolves to the user copy b.zcel rather than the system
  // a.zcel, and the damaged L2094 is absent.
  EXPECT_EQ(Resolve(),
            (std::vector<std::string>{m_user + "/scd/other.zcel", m_sys + "/scd/4.zcel", m_user + "/scd/b.zcel"}));
  SetUseCellDict(false);
  // With the switch off, only the system 4.zcel remains.
  EXPECT_EQ(Resolve(), std::vector<std::string>{m_sys + "/scd/4.zcel"});

  t_path found;
  ASSERT_TRUE(n_scd::FindScd(u"L31", found));
  EXPECT_EQ(std::u16string(found.sz()), U16(m_user + "/scd/b.zcel"));
  EXPECT_FALSE(n_scd::FindScd(u"L2094", found));

  // Without the user list, resolution fails.
  std::filesystem::remove(m_user + "/scdlist.ini");
  std::vector<t_str> paths;
  t_error err;
  EXPECT_FALSE(n_scd::GetFilePathInScdlist(err, t_path(U16(m_user + "/scdlist.ini").c_str()),
                                           t_path(U16(m_user + "/new_scdlist.ini").c_str()), paths, nullptr, nullptr));
}

// The user folder starts with no lists. The first build copies both shipped lists, writes the
// version record, builds the system word, and stamps the dictionary change time in the user
// environment.
TEST_F(ScdLocateTest, FirstUseCopiesTheShippedListsAndBuilds) {
  Put(m_sys, "4.zcel", Dict(u"4", u"系统词", "xi tong ci"));
  WriteList(m_sys + "/scdlist.ini", {ById(u"4")}, u"2");
  WriteList(m_sys + "/new_scdlist.ini", {}, nullptr);
  t_error err;
  ASSERT_TRUE(n_scd::UpdateScd(err, nullptr));
  EXPECT_TRUE(Exists(m_user + "/scdlist.ini"));
  EXPECT_TRUE(Exists(m_user + "/new_scdlist.ini"));
  EXPECT_TRUE(Exists(m_user + "/scdlist_version.ini"));
  EXPECT_TRUE(ExtHasWord("xi tong ci", u"系统词"));
  t_env env;
  ASSERT_TRUE(GetUserEnv()->GetEnv(err, env, UserManagerSingleton()->GetCurrentUserId()));
  EXPECT_NE(env.GetValueDword(DWORD_ImeStat_TimeChangeDict), 0u);
}

TEST_F(ScdLocateTest, FirstUseWithoutShippedListFails) {
  t_error err;
  EXPECT_FALSE(n_scd::UpdateScd(err, nullptr));
  EXPECT_FALSE(Exists(m_user + "/ruzu_ext.bin"));
}

TEST_F(ScdLocateTest, VersionOneUserFolderIsConvertedThenBuilt) {
  // noid.zcel has an empty id, and L5 exists twice, at versions 1 and 3. The version-1 list names
  // noid by file, L77 by id only, and elsewhere.zcel, which does not exist.
  Put(m_user, "noid.zcel", Dict(u"", u"无号词", "wu hao ci"));
  Put(m_user, "a_dup.zcel", Versioned(u"L5", 1));
  Put(m_user, "b_dup.zcel", Versioned(u"L5", 3));
  WriteList(m_user + "/scdlist.ini",
            {ByFile(m_user + "/scd/noid.zcel"), ById(u"L77"), ByFile(m_user + "/scd/elsewhere.zcel")}, u"1");
  SetUseCellDict(true);
  t_error err;
  ASSERT_TRUE(n_scd::UpdateScd(err, nullptr));

  // noid.zcel has gone, and its dictionary is listed under a fresh id. Of the two L5 files, the
  // one at version 3 is kept as L5.zcel.
  EXPECT_FALSE(Exists(m_user + "/scd/noid.zcel"));
  ScdHeadMgr five;
  ASSERT_TRUE(five.Open(err, t_path(U16(m_user + "/scd/L5.zcel").c_str())));
  EXPECT_EQ(five.GetVersion(), 3);

  t_iniParser ini;
  ASSERT_TRUE(ini.Parse(err, t_path(U16(m_user + "/scdlist.ini").c_str()), 936));
  EXPECT_EQ(std::u16string(n_scd::ListVersion(ini)), u"2");
  const std::vector<n_scd::t_listEntry> entries = n_scd::ReadEntries(ini);
  // The result is two entries, the fresh id and L77. The missing elsewhere.zcel is dropped.
  ASSERT_EQ(entries.size(), 2u);
  const std::u16string fresh = entries[0].id.sz();
  ASSERT_GE(fresh.size(), 2u);
  EXPECT_EQ(fresh[0], u'L');
  EXPECT_TRUE(Exists(m_user + "/scd/" + std::string(fresh.begin(), fresh.end()) + ".zcel"));
  EXPECT_EQ(std::u16string(entries[0].name.sz()), u"测试词库");
  // L77 is kept with an empty name even though it has no file.
  EXPECT_EQ(std::u16string(entries[1].id.sz()), u"L77");
  EXPECT_TRUE(entries[1].name.IsEmpty());
  EXPECT_TRUE(ExtHasWord("wu hao ci", u"无号词"));
}

TEST_F(ScdLocateTest, NewLocalIdsDifferWithinOneRun) {
  std::filesystem::create_directories(m_user + "/scd");
  std::vector<std::u16string> ids;
  for (int i = 0; i < 3; ++i) {
    const std::string path = m_user + "/scd/n" + std::to_string(i) + ".zcel";
    zceltest::WriteFile(path, Dict(u"", u"词", "ci").Bytes());
    t_str id;
    t_error err;
    // Each converted file is rewritten under the new id it returns. Its digest must still match,
    // and its header must carry that id.
    ASSERT_TRUE(n_scd::ConvV1toV2LocalScd(err, t_path(U16(path).c_str()), id, true));
    ids.emplace_back(id.sz());
    ScdHeadMgr header;
    ASSERT_TRUE(header.Open(
        err, t_path(U16(m_user + "/scd/" + std::string(ids.back().begin(), ids.back().end()) + ".zcel").c_str())));
    EXPECT_TRUE(header.BodyMatchesDigest());
    EXPECT_EQ(std::u16string(header.GetID()), ids.back());
  }
  EXPECT_NE(ids[0], ids[1]);
  EXPECT_NE(ids[1], ids[2]);
  EXPECT_NE(ids[0], ids[2]);
}

// A dictionary's name or type holding line breaks reaches the installed
// list, through an install and through the conversion of a version-1 user
// or system list, as one value: no forged section or key, the list stays at
// version 2, and the visible text is kept.
TEST_F(ScdLocateTest, LineBreaksInNamesAndTypesForgeNoListRows) {
  // The name holds CRLF pairs and a forged section. The type holds a lone LF, U+2028 and a lone
  // CR.
  const std::u16string name = u"好词\r\n\r\n[scd1]\r\nid=L666\r\nname=伪";
  const std::u16string type = u"类\n[scdlist]\nversion=1\u2028[scd2]\rid=L777";
  auto hostile = [&](const std::u16string& id) {
    t_zcel z = Dict(id, u"词", "ci");
    z.name = name;
    z.type = type;
    return z;
  };
  auto check = [&](const std::string& list, const std::u16string& id) {
    SCOPED_TRACE(list);
    t_iniParser ini;
    t_error err;
    ASSERT_TRUE(ini.Parse(err, t_path(U16(list).c_str()), 936));
    ASSERT_NE(n_scd::ListVersion(ini), nullptr);
    EXPECT_EQ(std::u16string(n_scd::ListVersion(ini)), u"2");
    const std::vector<n_scd::t_listEntry> entries = n_scd::ReadEntries(ini);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(std::u16string(entries[0].id.sz()), id);
    // Each line break became a space.
    EXPECT_EQ(std::u16string(entries[0].name.sz()), u"好词    [scd1]  id=L666  name=伪");
    EXPECT_EQ(std::u16string(entries[0].type.sz()), u"类 [scdlist] version=1 [scd2] id=L777");
  };
  t_error err;

  // The same texts take three routes: an install, conversion of a version-1 user list, and
  // conversion of a version-1 system list.
  zceltest::WriteFile(m_src + "/h.zcel", hostile(u"L1").Bytes());
  ASSERT_TRUE(n_scd::InstallScd(err, U16(m_src + "/h.zcel").c_str(), nullptr));
  check(m_user + "/scdlist.ini", u"L1");

  Put(m_user, "old.zcel", hostile(u"L2"));
  // This overwrites the list the install wrote, so the check sees only L2, and the conversion must
  // raise the list from version 1 to 2.
  WriteList(m_user + "/scdlist.ini", {ById(u"L2")}, u"1");
  ASSERT_TRUE(n_scd::DoConvV1toV2UserPath(err));
  check(m_user + "/scdlist.ini", u"L2");

  Put(m_sys, "shipped.zcel", hostile(u"L3"));
  WriteList(m_sys + "/scdlist.ini", {ById(u"L3")}, u"1");
  ASSERT_TRUE(n_scd::DoConvV1toV2InstPath(err, t_path(U16(m_sys).c_str())));
  check(m_sys + "/scdlist.ini", u"L3");
}

}  // namespace

}  // namespace n_scdLocate_test
