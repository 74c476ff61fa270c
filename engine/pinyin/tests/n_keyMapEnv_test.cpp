#include "pinyin/n_keyMapEnv.h"

#include <gtest/gtest.h>

#include "dict/t_sysCopusPy.h"
#include "keymap_fixture.h"
#include "users/UserManager.h"
#include "users/envKeys.h"
#include "users/t_env.h"

namespace n_keyMapEnv_test {
using namespace keymaptest;

namespace {

// The process's settings store and user manager drive a key map that was
// given no source of its own.
TEST(n_keyMapEnv, KeyMapFollowsTheSettingsStoreAndUserFolder) {
  // It starts the process's one user manager, which keeps its first folders.
  JX_RUN_IN_A_NEW_PROCESS();
  UserManager* users = UserManagerSingleton();
  t_keyMapSettings settings;
  EXPECT_FALSE(n_keyMapEnv::ReadSettings(settings));  // no user folder yet
  t_error err;
  const std::string root = jxtest::MakeTempDir("users");
  ASSERT_TRUE(users->Init(err, U16(JX_RULES_DIR).c_str(), U16(root).c_str()));

  g_env.SetValueBool(BOOL_ShuangPin, true);
  g_env.SetValueBool(BOOL_Fuzzy, true);
  g_env.SetValueBool(BOOL_Correction, false);
  g_env.SetValueStr(STR_ShuangPinName, u"XiaoHe");
  ASSERT_TRUE(n_keyMapEnv::ReadSettings(settings));
  EXPECT_TRUE(settings.shuangPin);
  EXPECT_TRUE(settings.mohuYin);
  EXPECT_FALSE(settings.correction);
  EXPECT_TRUE(settings.quanPin);  // untouched settings read their defaults
  EXPECT_EQ(settings.shuangPinName, u"XiaoHe");
  EXPECT_EQ(std::u16string(settings.userFolder.sz()), std::u16string(users->GetUserDir(0).sz()));
  EXPECT_EQ(std::u16string(settings.systemFolder.sz()), U16(JX_RULES_DIR));

  AttachProcessTable();
  t_keyMap map;
  ASSERT_TRUE(map.Create(err));
  ASSERT_TRUE(map.CheckVersion(err, false));
  const std::vector<int16_t> ids = ReadingIds(map, u"vl");  // XiaoHe's code of zhuang
  EXPECT_NE(std::find(ids.begin(), ids.end(), t_sysCopusPy::Instance().Id(u"zhuang")), ids.end());
  g_env.ResetToDefault();
}

}  // namespace

}  // namespace n_keyMapEnv_test
