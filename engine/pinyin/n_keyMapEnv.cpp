#include "n_keyMapEnv.h"

#include "users/UserManager.h"
#include "users/envKeys.h"
#include "users/t_env.h"

namespace n_keyMapEnv {

bool ReadSettings(t_keyMapSettings& settings) {
  settings.quanPin = g_env.GetValueBool(BOOL_QuanPin);
  settings.allowQuanPin = g_env.GetValueBool(BOOL_SPAllowQP);
  settings.superSPJP = g_env.GetValueBool(BOOL_SuperSPJP);
  settings.shuangPin = g_env.GetValueBool(BOOL_ShuangPin);
  settings.mohuYin = g_env.GetValueBool(BOOL_Fuzzy);
  settings.correction = g_env.GetValueBool(BOOL_Correction);
  settings.zcsForZhChSh = g_env.GetValueBool(BOOL_JianPinUseZCS);
  settings.mohuSmart = g_env.GetValueBool(BOOL_SmartFuzzy);
  const char16_t* scheme = g_env.GetValueStr(STR_ShuangPinName);
  settings.shuangPinName = scheme != nullptr && scheme[0] != 0 ? scheme : u"Zevra";

  const UserManager* users = UserManagerSingleton();
  t_error err;
  uint32_t id = 0;
  if (users == nullptr || !users->GetCurrentUserId(err, id)) return false;
  // Without a user folder (userFolder empty) the key map is built from the
  // system's files alone and nothing of it is kept.
  users->GetUserDir(settings.userFolder, id);
  return users->GetSysDir(settings.systemFolder);
}

}  // namespace n_keyMapEnv
