/*
 * Tests how t_userFile finds data files across the system folder and a user's folder, and how
 * t_userFileList items compare, match and merge. Expand rewrites a bare name into a full path in a
 * folder the order allows. FindFile reports which folders hold a name, and CopyFileToUserDir
 * copies into a subfolder of the user folder. These calls run only after the user manager has been
 * started on the test's temporary folders.
 */
#include "users/t_userFile.h"

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "testsupport/jx_test_support.h"
#include "users/UserManager.h"
#include "users/t_userFileList.h"

namespace {

namespace fs = std::filesystem;

using jxtest::U16;

TEST(UserFile, ExpandAndFindSearchTheFoldersInOrder) {
  // The user manager is started once per process, on the folders of its
  // first start: this test's folders need a process of its own.
  JX_RUN_IN_A_NEW_PROCESS();
  const std::string sys = jxtest::MakeTempDir("sys");
  const std::string root = jxtest::MakeTempDir("root");
  t_error err;
  ASSERT_TRUE(UserManagerSingleton()->Init(err, U16(sys).c_str(), U16(root).c_str()));
  // GetUserDir(0) ends in a separator, so names are appended to it directly. GetSysDir does not,
  // so it takes a "/".
  const std::string user = jxtest::Utf8(UserManagerSingleton()->GetUserDir(0).sz());
  const std::string system = jxtest::Utf8(UserManagerSingleton()->GetSysDir());
  ASSERT_EQ(system, sys);
  fs::create_directories(user);
  std::ofstream(system + "/both.txt") << "s";
  std::ofstream(user + "both.txt") << "u";
  std::ofstream(system + "/sysonly.txt") << "s";
  std::ofstream(user + "useronly.txt") << "u";

  t_path path(u"env.ini");
  // With the fifth argument false, Expand gives the user path even though env.ini exists nowhere.
  // With it true, a missing file fails, and sysonly.txt falls through to the system folder.
  ASSERT_TRUE(t_userFile::Expand(err, t_userFile::e_userThenSys, path, 0, false, nullptr));
  EXPECT_EQ(jxtest::Utf8(path.sz()), user + "env.ini");

  t_path sysOnly(u"sysonly.txt");
  ASSERT_TRUE(t_userFile::Expand(err, t_userFile::e_userThenSys, sysOnly, 0, true, nullptr));
  EXPECT_EQ(jxtest::Utf8(sysOnly.sz()), system + "/sysonly.txt");
  for (auto order : {t_userFile::e_userThenSys, t_userFile::e_user}) {
    t_path missing(u"none.txt");
    // A failed Expand leaves the path as it was given.
    EXPECT_FALSE(t_userFile::Expand(err, order, missing, 0, true, nullptr));
    EXPECT_EQ(std::u16string(missing.sz()), u"none.txt");
  }

  // A file in both folders reports e_sysThenUser, a file in one folder reports that folder, and an
  // absent file reports e_none. An order outside the enum finds nothing.
  EXPECT_EQ(t_userFile::FindFile(t_userFile::e_sysThenUser, u"both.txt", 0), t_userFile::e_sysThenUser);
  EXPECT_EQ(t_userFile::FindFile(t_userFile::e_sysThenUser, u"useronly.txt", 0), t_userFile::e_user);
  EXPECT_EQ(t_userFile::FindFile(t_userFile::e_sysThenUser, u"none.txt", 0), t_userFile::e_none);
  EXPECT_EQ(t_userFile::FindFile(t_userFile::e_sys, u"useronly.txt", 0), t_userFile::e_none);
  EXPECT_EQ(t_userFile::FindFile(static_cast<t_userFile::e_dir>(9), u"both.txt", 0), t_userFile::e_none);

  // The sub folder under the user folder does not exist yet. The copy is expected to create it.
  ASSERT_TRUE(t_userFile::CopyFileToUserDir(err, t_path(U16(system + "/sysonly.txt").c_str()), u"sub", 0));
  EXPECT_TRUE(fs::exists(user + "sub/sysonly.txt"));
}

// Items compare by name without folder or extension, so config.ini equals config.txt. The
// quick-sort order is case-sensitive, so Config sorts before config.
TEST(UserFileList, ItemsCompareMatchAndCombine) {
  using t_item = t_userFileList::t_item;
  const t_item ini(t_userFile::e_user, t_path(u"/u/config.ini"));
  const t_item txt(t_userFile::e_sys, t_path(u"/s/config.txt"));
  const t_item upper(t_userFile::e_sys, t_path(u"/s/Config.txt"));
  EXPECT_EQ(std::u16string(ini.GetName().sz()), u"config");
  EXPECT_EQ(t_item::CompareQSort(&ini, &txt), 0);
  EXPECT_TRUE(t_userFileList::ItemEqualHelper::IsEqual(&ini, &txt));
  EXPECT_LT(t_item::CompareQSort(&upper, &ini), 0);  // case-sensitive order
  EXPECT_TRUE(t_item::Compare(&ini, &txt));

  struct Case {
    const char16_t* text;
    t_userFileList::e_MatchExtention mode;
    bool matches;
  } const cases[] = {
      {u"CONFIG.INI", t_userFileList::e_matchWhole, true},   {u"config", t_userFileList::e_matchWhole, false},
      {u"config", t_userFileList::e_matchNoExtension, true}, {u"config.txt", t_userFileList::e_matchNoExtension, true},
      {u"conf", t_userFileList::e_matchNoExtension, false},  {u"config.ini.bak", t_userFileList::e_matchWhole, false},
  };
  // e_matchWhole compares the full name ignoring letter case. e_matchNoExtension accepts the bare
  // name or the name with any extension, but not a prefix of the name.
  for (const Case& c : cases) EXPECT_EQ(ini.Match(c.text, c.mode), c.matches) << std::u16string(c.text).size();

  t_item user(t_userFile::e_user, t_path(u"/u/a.txt"));
  // CombineDir adds a second folder after the first. Combining with a folder already held changes
  // nothing.
  user.CombineDir(t_userFile::e_sys);
  EXPECT_EQ(user.GetDir(), t_userFile::e_userThenSys);
  t_item sys(t_userFile::e_sys, t_path(u"/s/a.txt"));
  sys.CombineDir(t_userFile::e_user);
  EXPECT_EQ(sys.GetDir(), t_userFile::e_sysThenUser);
  sys.CombineDir(t_userFile::e_sys);
  EXPECT_EQ(sys.GetDir(), t_userFile::e_sysThenUser);

  // Open lists nothing, so lists stay empty through merges.
  t_error err;
  t_userFileList list, other;
  EXPECT_TRUE(other.Open(err, t_userFile::e_userThenSys, u"*.ini", 0));
  list.Merge(other, true);
  EXPECT_EQ(list.Count(), 0);
  // An empty list reports e_none for any name.
  EXPECT_EQ(list.GetDirType(u"config", t_userFileList::e_matchNoExtension), t_userFile::e_none);
}

}  // namespace
