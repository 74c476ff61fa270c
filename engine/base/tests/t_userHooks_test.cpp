#include "base/t_userHooks.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "testsupport/jx_test_support.h"

namespace {

uint32_t SignedInUser() { return 42; }
std::u16string SignedInFolder() { return u"/data/users/0000002a/"; }

TEST(t_userHooks, DefaultsUntilTheUserManagerAnswers) {
  EXPECT_EQ(t_userHooks::GetCurrentUserId(), 0u);
  const std::string data = std::getenv("XDG_DATA_HOME");
  EXPECT_EQ(t_userHooks::GetUserFolder(), jxtest::U16(data) + u"/JXInput/");

  t_userHooks::SetCurrentUserIdHook(&SignedInUser);
  t_userHooks::SetUserFolderHook(&SignedInFolder);
  EXPECT_EQ(t_userHooks::GetCurrentUserId(), 42u);
  EXPECT_EQ(t_userHooks::GetUserFolder(), u"/data/users/0000002a/");

  t_userHooks::SetCurrentUserIdHook(nullptr);
  t_userHooks::SetUserFolderHook(nullptr);
  EXPECT_EQ(t_userHooks::GetCurrentUserId(), 0u);
  EXPECT_TRUE(t_userHooks::GetUserFolder().ends_with(u"/JXInput/"));
}

}  // namespace
