/*
 * Checks what t_runtime::Init settles when no host process is known. The app data folder comes
 * from ZVGetAppDataPath, and the user profile path equals it. The suffix is short and nonempty,
 * names and build number are placeholders, and all feature flags read off.
 */
#include "users/t_runtime.h"

#include <string>

#include <gtest/gtest.h>

#include "base/ZVos.h"

namespace {

TEST(Runtime, InitSettlesFoldersNamesAndFlags) {
  t_runtime runtime;
  t_error err;
  ASSERT_TRUE(runtime.Init(err));
  ASSERT_TRUE(runtime.IsInited());
  EXPECT_EQ(std::u16string(runtime.GetAppDataPath()->sz()), std::u16string(ZVGetAppDataPath()));
  EXPECT_EQ(std::u16string(runtime.GetUserProfilePath()->sz()), std::u16string(runtime.GetAppDataPath()->sz()));
  const std::u16string suffix = runtime.GetUserPathSuffix();
  EXPECT_FALSE(suffix.empty());
  EXPECT_LE(suffix.size(), 8u);
  EXPECT_EQ(std::u16string(runtime.GetProcessShortName()), u"unknown");
  EXPECT_EQ(std::u16string(runtime.GetProcessName()), u"unknown");
  EXPECT_EQ(std::u16string(runtime.GetBuildNoString()), u"0000");
  EXPECT_TRUE(runtime.ShowMenu());
  EXPECT_EQ(runtime.ExploreProcessId(), -1);
  EXPECT_FALSE(runtime.NoLoadDll() || runtime.NoRunExe() || runtime.IsNeedTopmost() || runtime.InEmbBlackList() ||
               runtime.InFnKeyBlackList() || runtime.IsNoLayered() || runtime.IsFixRecomp());
  bool same = false;
  EXPECT_TRUE(runtime.IsImeVersionSameToReg(err, same));
  EXPECT_TRUE(same);

  // A second Init after SetAppDataPath moves only the app data folder. The suffix and the profile
  // path stay as the first Init set them.
  ASSERT_TRUE(runtime.SetAppDataPath(err, u"/elsewhere"));
  ASSERT_TRUE(runtime.Init(err));
  EXPECT_EQ(std::u16string(runtime.GetAppDataPath()->sz()), u"/elsewhere");
  EXPECT_EQ(std::u16string(runtime.GetUserPathSuffix()), suffix);
  EXPECT_NE(std::u16string(runtime.GetUserProfilePath()->sz()), u"/elsewhere");

  // An empty short name falls back to "unknown", and IsProcessName compares without letter case.
  runtime.SetProcessShortName(u"");
  EXPECT_EQ(std::u16string(runtime.GetProcessShortName()), u"unknown");
  EXPECT_TRUE(runtime.IsProcessName(u"UNKNOWN"));
}

}  // namespace
