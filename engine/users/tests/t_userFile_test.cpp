#include "users/t_userFile.h"

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "jx_test_support.h"
#include "users/UserManager.h"

namespace {

namespace fs = std::filesystem;

std::u16string U16(const std::string& s) { return fs::path(s).u16string(); }

TEST(UserFile, ExpandAndFindSearchTheFoldersInOrder) {
  const std::string sys = jxtest::MakeTempDir("sys");
  const std::string root = jxtest::MakeTempDir("root");
  t_error err;
  ASSERT_TRUE(UserManagerSingleton()->Init(err, U16(sys).c_str(), U16(root).c_str()));
  const std::string user = fs::path(std::u16string(UserManagerSingleton()->GetUserDir(0).sz())).string();
  const std::string system = fs::path(std::u16string(UserManagerSingleton()->GetSysDir())).string();
  // Another test of this process may have started the manager elsewhere.
  if (system != sys) GTEST_SKIP() << "user manager started with other folders";
  fs::create_directories(user);
  std::ofstream(system + "/both.txt") << "s";
  std::ofstream(user + "both.txt") << "u";
  std::ofstream(system + "/sysonly.txt") << "s";
  std::ofstream(user + "useronly.txt") << "u";

  t_path path(u"env.ini");
  ASSERT_TRUE(t_userFile::Expand(err, t_userFile::e_userThenSys, path, 0, false, nullptr));
  EXPECT_EQ(fs::path(std::u16string(path.sz())).string(), user + "env.ini");

  t_path sysOnly(u"sysonly.txt");
  ASSERT_TRUE(t_userFile::Expand(err, t_userFile::e_userThenSys, sysOnly, 0, true, nullptr));
  EXPECT_EQ(fs::path(std::u16string(sysOnly.sz())).string(), system + "/sysonly.txt");
  for (auto order : {t_userFile::e_userThenSys, t_userFile::e_user}) {
    t_path missing(u"none.txt");
    EXPECT_FALSE(t_userFile::Expand(err, order, missing, 0, true, nullptr));
    EXPECT_EQ(std::u16string(missing.sz()), u"none.txt");
  }

  EXPECT_EQ(t_userFile::FindFile(t_userFile::e_sysThenUser, u"both.txt", 0), t_userFile::e_sysThenUser);
  EXPECT_EQ(t_userFile::FindFile(t_userFile::e_sysThenUser, u"useronly.txt", 0), t_userFile::e_user);
  EXPECT_EQ(t_userFile::FindFile(t_userFile::e_sysThenUser, u"none.txt", 0), t_userFile::e_none);
  EXPECT_EQ(t_userFile::FindFile(t_userFile::e_sys, u"useronly.txt", 0), t_userFile::e_none);
  EXPECT_EQ(t_userFile::FindFile(static_cast<t_userFile::e_dir>(9), u"both.txt", 0), t_userFile::e_none);

  ASSERT_TRUE(t_userFile::CopyFileToUserDir(err, t_path(U16(system + "/sysonly.txt").c_str()), u"sub", 0));
  EXPECT_TRUE(fs::exists(user + "sub/sysonly.txt"));
}

}  // namespace
