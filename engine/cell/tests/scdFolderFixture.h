// Test set-up of the cell-dictionary maintenance tests: one engine user with
// a private system folder and user root, the pinyin table in memory, the
// settings image and the extension dictionary, made once per test process
// (StartEngineOnce).
// Header only.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/t_shareMem.h"
#include "base/t_userHooks.h"
#include "base/t_versionReg.h"
#include "dict/t_extDict_ng.h"
#include "testsupport/jx_test_support.h"
#include "testsupport/zcelFixture.h"
#include "users/UserEnv.h"
#include "users/UserManager.h"
#include "users/envKeys.h"
#include "users/t_env.h"

namespace zceltest {

inline std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline bool Exists(const std::string& path) { return std::ifstream(path).good(); }

// The text of a UTF-16LE file with its byte-order mark, narrowed to ASCII
// (enough for the keys and ids the tests look for).
inline std::string Narrow(const std::string& bytes) {
  std::string out;
  for (size_t i = 2; i + 1 < bytes.size(); i += 2)
    if (bytes[i + 1] == 0) out.push_back(bytes[i]);
  return out;
}

// The engine of the cell tests, started once per test process on a private
// system folder and user root: the run-time record, the user manager, the
// settings image and the extension dictionary. The user manager takes its
// folders from the first start only, so every test of the program that
// needs the engine starts it here first (the folders do not depend on which
// test runs first); returns the system folder and the user root.
inline const std::pair<std::string, std::string>& StartEngineOnce() {
  static const std::pair<std::string, std::string> folders = [] {
    const std::string sys = jxtest::MakeTempDir("sys");
    const std::string root = jxtest::MakeTempDir("root");
    t_error err;
    EXPECT_TRUE(t_memSharable_t<t_lockerMemSharable>::Init(err));
    EXPECT_TRUE(t_versionReg::Create(err));
    EXPECT_TRUE(UserManagerSingleton()->Init(err, U16(sys).c_str(), U16(root).c_str()));
    EXPECT_TRUE(UserEnvSingleton()->Init(err));
    t_lockerMemSharable lock;
    EXPECT_TRUE(lock.Lock(err));
    EXPECT_TRUE(t_extDict_ng::GetInstance()->Create(err, lock));
    return std::make_pair(sys, root);
  }();
  return folders;
}

// The engine and its folders are the process's: a test starts on empty
// cell-dictionary folders and lists and no extension dictionary file,
// whatever an earlier test of the program left there.
inline void ClearCellFolders() {
  const std::u16string user = t_userHooks::GetUserFolder();
  for (const std::string& folder : {StartEngineOnce().first, std::string(user.begin(), user.end())}) {
    std::filesystem::remove_all(folder + "/scd");
    for (const char* name : {"scdlist.ini", "new_scdlist.ini", "scdlist_version.ini", "ruzu_ext.bin"})
      std::filesystem::remove(folder + "/" + name);
  }
}

class ScdFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AttachPinyinTable();
    const auto& folders = StartEngineOnce();
    m_sys = folders.first;
    const std::u16string user = t_userHooks::GetUserFolder();
    m_user = std::string(user.begin(), user.end());
    if (!m_user.empty() && m_user.back() == '/') m_user.pop_back();
    m_src = jxtest::MakeTempDir("src");
    ClearCellFolders();
    SetUseCellDict(true);
  }

  // A dictionary of one word per entry, saved under name in the source
  // folder.
  std::string Source(const t_zcel& z, const std::string& name) {
    const std::string path = m_src + "/" + name;
    WriteFile(path, z.Bytes());
    return path;
  }

  static t_zcel Dict(const std::u16string& id, const std::u16string& word, const std::string& pinyin) {
    t_zcel z;
    z.id = id;
    z.groups.push_back({Pys(pinyin), {{word, 100}}});
    return z;
  }

  static void SetUseCellDict(bool on) {
    t_env env;
    t_error err;
    const uint32_t id = UserManagerSingleton()->GetCurrentUserId();
    ASSERT_TRUE(GetUserEnv()->GetEnv(err, env, id));
    env.SetValueBool(BOOL_UseCellDict, on);
    ASSERT_TRUE(GetUserEnv()->MergeSave(err, id, env, true));
  }

  static bool UseCellDictOn() {
    t_env env;
    t_error err;
    return GetUserEnv()->GetEnv(err, env, UserManagerSingleton()->GetCurrentUserId()) &&
           env.GetValueBool(BOOL_UseCellDict);
  }

  // Reloads ruzu_ext.bin and tells whether it offers the word.
  static bool ExtHasWord(const std::string& pinyin, const std::u16string& word) {
    t_extDict_ng* dict = t_extDict_ng::GetInstance();
    t_error err;
    dict->CheckVersion(err, false);
    t_lockerMemSharable lock;
    EXPECT_TRUE(lock.Lock(err));
    bool exists = false;
    dict->WordExists(err, lock, Lstr(Pys(pinyin)).data(), Lstr(word).data(), exists);
    return exists;
  }

  std::string List() const { return Narrow(ReadText(m_user + "/scdlist.ini")); }

  std::string m_sys;
  std::string m_user;
  std::string m_src;
};

}  // namespace zceltest
