// The process set-up shared by the auxiliary dictionary tests: shared memory,
// the version register, and a user manager whose system folder and user root
// are private folders of this test process (user 0 keeps its files in the
// root). Set up once per process; tests write their own files into them.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "base/t_shareMem.h"
#include "base/t_versionReg.h"
#include "testsupport/jx_test_support.h"
#include "users/UserEnv.h"
#include "users/UserManager.h"

namespace auxtest {

struct Folders {
  std::string sys;
  std::string user;
};

inline const Folders& SetUpEngine() {
  static const Folders folders = [] {
    Folders f{jxtest::MakeTempDir("sys"), jxtest::MakeTempDir("user")};
    t_error err;
    EXPECT_TRUE(t_memSharable_t<t_lockerMemSharable>::Init(err));
    EXPECT_TRUE(t_versionReg::Create(err));
    const std::u16string sys(f.sys.begin(), f.sys.end());
    const std::u16string user(f.user.begin(), f.user.end());
    EXPECT_TRUE(UserManagerSingleton()->Init(err, sys.c_str(), user.c_str()));
    EXPECT_TRUE(UserEnvSingleton()->Init(err));
    return f;
  }();
  return folders;
}

}  // namespace auxtest
