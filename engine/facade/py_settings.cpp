// The entrance's settings: getters read the process's settings set g_env;
// setters store the value, write env.ini of the current engine user and
// announce the change so that every other engine process reloads. The
// reload that follows a change reads env.ini with the engine lock released
// (facade/n_settingsReload.h); storing and saving hold it.
#include <cstdio>
#include <cstdlib>

#include "base/ZVIniText.h"
#include "base/crt.h"
#include "base/t_versionReg.h"
#include "facade/n_settingsReload.h"
#include "facade/py_api.h"
#include "facade/t_engineLock.h"
#include "pinyin/n_keyMapEnv.h"
#include "pinyin/t_keyMapIniParser.h"
#include "users/UserEnv.h"
#include "users/UserManager.h"
#include "users/envKeys.h"
#include "users/t_env.h"

namespace {

uint32_t CurrentUser() { return UserManagerSingleton()->GetCurrentUserId(); }

t_path EnvFile(uint32_t uid) { return t_env::GetEnvFileName(uid); }
// Resolves the current user at every call, so after a user switch later saves and reloads go to
// the new user's env.ini.
t_path EnvFile() { return EnvFile(CurrentUser()); }

// Under the engine lock: the number of the last read of env.ini, and the
// file and number of the last read g_env loaded.
std::uint64_t g_lastReadSerial = 0;
t_path g_loadedPath;
std::uint64_t g_loadedSerial = 0;

// Text that can be stored as a setting: env.ini holds it on one row, so a
// line break would forge rows of their own, and the property lists that
// carry the settings to other programs take no control character (see
// base/ZVIniText.h).
bool Storable(const char16_t* text) {
  // Logs and refuses anything ZVIsPlainSettingText rejects; the caller then changes nothing, so a
  // refused font name, for example, also leaves the font size as it was.
  if (ZVIsPlainSettingText(text)) return true;
  crt_log(u"设置被拒绝：文字含有换行符或控制字符");
  return false;
}

// Stores the value in g_env; text that cannot stand on one row is refused
// and nothing changes.
template <typename T, typename V>
bool Store(const t_envEntry<T>* entry, V value) {
  // Only string entries are checked, and the check runs before any write, so a refused string
  // leaves g_env untouched; bool and int entries always store and return true.
  if constexpr (std::is_same_v<T, const char16_t*>) {
    if (!Storable(value)) return false;
  }
  if constexpr (std::is_same_v<T, bool>) {
    // Any non-zero value counts as true: py_setUseCellDict(2) stores true.
    g_env.SetValueBool(entry, value != 0);
  } else if constexpr (std::is_same_v<T, int>) {
    g_env.SetValueInt(entry, static_cast<int>(value));
  } else {
    g_env.SetValueStr(entry, value);
  }
  return true;
}

// Runs store, then saves and, unless quiet, reloads and announces; a store
// that refuses changes nothing. Storing and saving (a write of the engine's
// own file) hold the engine lock; the reload reads env.ini after releasing
// it and numbers its read after the save, so it reads what was saved or
// something newer.
template <typename F>
void Change(F store, bool announce = true) {
  {
    t_engineLock::t_hold entrance;
    // A refusal returns before py_save_ini, so env.ini is not written and nothing is announced.
    if (!store()) return;
    // py_save_ini takes its own hold nested inside this one and writes g_env to the current user's
    // env.ini.
    py_save_ini();
  }
  // Runs after the block closes because the reload takes and releases the lock by itself; with
  // announce false no reload or version notification follows the save.
  if (announce) py_change_settings();
}

template <typename T, typename V>
void Set(const t_envEntry<T>* entry, V value, bool announce = true) {
  // The lambda captures entry and value by reference; it only runs inside Change, before Set
  // returns, while both are still in scope.
  Change([&] { return Store(entry, value); }, announce);
}

// Settings for reading and writing the user's fuzzy list.
bool FuzzySettings(t_keyMapSettings& settings) {
  // Fails, leaving the fuzzy list alone, when ReadSettings fails; otherwise mohuYin is set
  // whatever ReadSettings filled in.
  if (!n_keyMapEnv::ReadSettings(settings)) return false;
  settings.mohuYin = true;
  return true;
}

}  // namespace

namespace n_settingsReload {

// Holds the engine lock only to choose the file and number the read; the file itself is read at
// the end with the lock released.
t_read Read(std::optional<std::uint32_t> uid) {
  t_read read;
  {
    t_engineLock::t_hold entrance;
    // An explicit uid needs an initialised user manager; without one the default t_read comes
    // back, and Apply never loads a read whose path is empty.
    if (uid.has_value() && !UserManagerSingleton()->IsInited()) return read;
    read.path = uid.has_value() ? EnvFile(*uid) : EnvFile();
    // Numbers are taken under the lock, so they order reads by when their path was chosen: a read
    // numbered 6 was started before one numbered 7, even if it finishes later.
    read.serial = ++g_lastReadSerial;
  }
  read.file = t_env::ReadFile(read.path);
  return read;
}

void Apply(const t_read& read, t_env::e_modeLoad mode) {
  t_engineLock::t_hold entrance;
  const t_path path = EnvFile();
  // A read counts only if it is of the current user's file: a read of user 2's file that lands
  // after a switch to user 3 is dropped.
  const bool current = !read.path.IsEmpty() && crt_wcscmp(read.path.sz(), path.sz()) == 0;
  // With serial 7 of this file loaded, a late read numbered 6 is skipped; an equal number is not
  // overtaken, so the same read applied twice loads twice.
  const bool overtaken = crt_wcscmp(read.path.sz(), g_loadedPath.sz()) == 0 && read.serial < g_loadedSerial;
  if (current && !overtaken) {
    // The number is recorded before loading, so a read whose bytes fail to load still marks its
    // serial as the newest of that file.
    g_loadedPath = read.path;
    g_loadedSerial = read.serial;
    t_error err;
    if (!g_env.LoadFromBytes(err, read.file, mode)) {
      // A load failure is only printed; the narrow copy of the path may be null, which prints as
      // empty.
      char* narrow = crt_wcstr2cstr(path.sz());
      std::printf("fail to reload env.ini from %s\n", narrow != nullptr ? narrow : "");
      std::free(narrow);
    }
  }
  t_error err;
  // The merge and the notifications below run whether or not the read was loaded, so every call
  // hands g_env to MergeFrom for the current user and bumps the four listed serials.
  UserEnvSingleton()->MergeFrom(err, CurrentUser(), g_env, true);
  for (t_versionReg::t_serial serial :
       {t_versionReg::vrPhrases, t_versionReg::vrKeyMap, t_versionReg::vrUserDataFile, t_versionReg::vrPuncture}) {
    t_versionReg::Notify(serial);
  }
}

}  // namespace n_settingsReload

extern "C" {

// Any save error stays in err and is dropped; callers get no result.
void py_save_ini() {
  t_engineLock::t_hold entrance;
  t_error err;
  UserEnv::SaveEnvFile(err, g_env, EnvFile());
}

// Both reload the current user's env.ini through Read and Apply: this one loads with e_loadKeep,
// py_swtich_settings with e_loadReset, the mode py_switch_current_user also uses.
void py_change_settings() { n_settingsReload::Apply(n_settingsReload::Read(), t_env::e_loadKeep); }
void py_swtich_settings() { n_settingsReload::Apply(n_settingsReload::Read(), t_env::e_loadReset); }

bool py_defaultSymbol() {
  t_engineLock::t_hold entrance;
  return g_env.GetValueBool(BOOL_DefaultSymbolChinese);
}
void py_set_defaultSymbol(bool v) { Set(BOOL_DefaultSymbolChinese, v); }
int py_pageSize() {
  t_engineLock::t_hold entrance;
  return g_env.GetValueInt(INT_PageSize);
}
void py_set_pageSize(int v) { Set(INT_PageSize, v); }
int py_keyPressValue() {
  t_engineLock::t_hold entrance;
  return g_env.GetValueInt(INT_KeyPageUpDown);
}
void py_set_keyPressValue(int v) { Set(INT_KeyPageUpDown, v); }
int py_keyEnCnSwitch() {
  t_engineLock::t_hold entrance;
  return g_env.GetValueInt(INT_KeyEnCnSwitch);
}
void py_set_keyEnCnSwitch(int v) { Set(INT_KeyEnCnSwitch, v); }
int py_keyGrowlSwitch() {
  t_engineLock::t_hold entrance;
  return g_env.GetValueInt(INT_KeyGrowlSwitch);
}
void py_set_keyGrowlSwitch(int v) { Set(INT_KeyGrowlSwitch, v); }
int py_keyEmojiSwitch() {
  t_engineLock::t_hold entrance;
  return g_env.GetValueInt(INT_keyEmojiSwitch);
}
// Saved without announcing: no reload or version notification follows this save.
void py_set_keyEmojiSwitch(int v) { Set(INT_keyEmojiSwitch, v, false); }
int py_keyNotiSwitch() {
  t_engineLock::t_hold entrance;
  return g_env.GetValueInt(INT_keyNotiSwitch);
}
void py_set_keyNotiSwitch(int v) { Set(INT_keyNotiSwitch, v); }
int py_keyAddPlanSwitch() {
  t_engineLock::t_hold entrance;
  return g_env.GetValueInt(INT_KeyAddPlanSwitch);
}
void py_set_keyAddPlanSwitch(int v) { Set(INT_KeyAddPlanSwitch, v); }
int py_upSoftMode() {
  t_engineLock::t_hold entrance;
  return g_env.GetValueInt(INT_IMEUpdateMode);
}
void py_set_upSoftMode(int v) { Set(INT_IMEUpdateMode, v); }
const char16_t* py_fontName() {
  t_engineLock::t_hold entrance;
  return g_env.GetValueStr(STR_FontName);
}
int py_fontSize() {
  t_engineLock::t_hold entrance;
  return g_env.GetValueInt(INT_FontSize);
}
// The name is checked before either value is written, so a refused name leaves both name and size
// as they were; the size store itself never refuses.
void py_set_currentFont(const char16_t* name, int size) {
  Change([&] {
    if (!Storable(name)) return false;
    g_env.SetValueStr(STR_FontName, name);
    return Store(INT_FontSize, size);
  });
}
int py_compStyle() {
  t_engineLock::t_hold entrance;
  return g_env.GetValueInt(INT_CompStyle);
}
void py_set_compStyle(int v) { Set(INT_CompStyle, v); }
const char16_t* py_keyboardName() {
  t_engineLock::t_hold entrance;
  return g_env.GetValueStr(STR_KeyboardName);
}
void py_set_keyboardName(const char16_t* v) { Set(STR_KeyboardName, v); }
const char16_t* py_spSchemeName() {
  t_engineLock::t_hold entrance;
  return g_env.GetValueStr(STR_ShuangPinName);
}
void py_set_spSchemeName(const char16_t* v) { Set(STR_ShuangPinName, v); }
int py_pyMode() {
  t_engineLock::t_hold entrance;
  // 0 when QuanPin is set, 1 otherwise; BOOL_ShuangPin is not consulted.
  return g_env.GetValueBool(BOOL_QuanPin) ? 0 : 1;
}
void py_set_pyMode(int mode) {
  Change([&] {
    // Mode 0 sets QuanPin and clears ShuangPin; any other mode, say 2, does the reverse, and
    // py_pyMode then reports 1.
    g_env.SetValueBool(BOOL_QuanPin, mode == 0);
    return Store(BOOL_ShuangPin, mode != 0);
  });
}
int py_spUseQuanPin() {
  t_engineLock::t_hold entrance;
  return g_env.GetValueBool(BOOL_SPAllowQP) ? 1 : 0;
}
void py_set_spUseQuanPin(bool v) { Set(BOOL_SPAllowQP, v); }
const char16_t* py_curSkinPath() {
  t_engineLock::t_hold entrance;
  return g_env.GetValueStr(STR_CurSkinPath);
}
void py_set_curSkinPath(const char16_t* v) { Set(STR_CurSkinPath, v); }
int py_autoPBCounts() {
  t_engineLock::t_hold entrance;
  return g_env.GetValueInt(INT_AutoPBCounts);
}
void py_set_autoPBCounts(int v) { Set(INT_AutoPBCounts, v); }
int py_toDaySecondsForAutoPingBack() {
  t_engineLock::t_hold entrance;
  return g_env.GetValueInt(INT_ToDaySecondsForAutoPingBack);
}
void py_set_toDaySecondsForAutoPingBack(int v) { Set(INT_ToDaySecondsForAutoPingBack, v); }
int py_lastAutoUpSoftTime() {
  t_engineLock::t_hold entrance;
  return g_env.GetValueInt(INT_UpdateTime);
}
void py_set_lastAutoUpSoftTime(int v) { Set(INT_UpdateTime, v); }
int py_autoUpSoftTime() {
  t_engineLock::t_hold entrance;
  return g_env.GetValueInt(INT_AutoUpSoftTime);
}
void py_set_autoUpSoftTime(int v) { Set(INT_AutoUpSoftTime, v); }
const char16_t* py_pingBackVersion() {
  t_engineLock::t_hold entrance;
  return g_env.GetValueStr(STR_PingBackVersion);
}
void py_set_pingBackVersion(const char16_t* v) { Set(STR_PingBackVersion, v); }
int py_defaultCnEn() {
  t_engineLock::t_hold entrance;
  return g_env.GetValueInt(INT_DefaultNative);
}
void py_set_defaultCnEn(int v) { Set(INT_DefaultNative, v); }
int py_defaultShape() {
  t_engineLock::t_hold entrance;
  return g_env.GetValueInt(INT_DefaultShape);
}
void py_set_defaultShape(int v) { Set(INT_DefaultShape, v); }
int py_defaultJianFan() {
  t_engineLock::t_hold entrance;
  return g_env.GetValueInt(INT_DefaultTradition);
}
void py_set_defaultJianFan(int v) { Set(INT_DefaultTradition, v); }
int py_keyQuanBanSwitch() {
  t_engineLock::t_hold entrance;
  return g_env.GetValueInt(INT_KeyQuanBanSwitch);
}
void py_set_keyQuanBanSwitch(int v) { Set(INT_KeyQuanBanSwitch, v); }
int py_keyAutoEngMode() {
  t_engineLock::t_hold entrance;
  return g_env.GetValueInt(INT_KeyAutoEngMode);
}
void py_setAutoEngMode(int v) { Set(INT_KeyAutoEngMode, v); }
int py_keyRandomChangeSkinSwitch() {
  t_engineLock::t_hold entrance;
  return g_env.GetValueInt(INT_keyRandomChangeSkinSwitch);
}
void py_setRandomChangeSkinSwitch(int v) { Set(INT_keyRandomChangeSkinSwitch, v); }
int py_useCellDict() {
  t_engineLock::t_hold entrance;
  return g_env.GetValueBool(BOOL_UseCellDict) ? 1 : 0;
}
void py_setUseCellDict(int v) {
  // Each step takes the engine lock for itself: the reload inside Set reads
  // env.ini without it.
  Set(BOOL_UseCellDict, v);
  py_build_scd(nullptr);
  py_change_ext();
}
int py_keyJianFanSwitch() {
  t_engineLock::t_hold entrance;
  return g_env.GetValueInt(INT_keyMacJianFanSwitch);
}
void py_setKeyJianFanSwitch(int v) { Set(INT_keyMacJianFanSwitch, v); }
int py_keyAutoSpaces() {
  t_engineLock::t_hold entrance;
  return g_env.GetValueInt(INT_keyMacAutoSpaces);
}
void py_setKeyAutoSpaces(int v) { Set(INT_keyMacAutoSpaces, v); }
int py_keyEngHelper() {
  t_engineLock::t_hold entrance;
  return g_env.GetValueInt(INT_keyMacEngHelper);
}
void py_setKeyEngHelper(int v) { Set(INT_keyMacEngHelper, v); }
int py_keyMacEngHelperSet() {
  t_engineLock::t_hold entrance;
  return g_env.GetValueInt(INT_keyMacEngHelperSet);
}
void py_setKeyMacEngHelperSet(int v) { Set(INT_keyMacEngHelperSet, v); }
int py_keyMacEngHelperView() {
  t_engineLock::t_hold entrance;
  return g_env.GetValueInt(INT_keyMacEngHelperView);
}
void py_setKeyMacEngHelperView(int v) { Set(INT_keyMacEngHelperView, v, false); }
int py_keyMaciCloudSync() {
  t_engineLock::t_hold entrance;
  return g_env.GetValueInt(INT_keyMaciCloudSync);
}
void py_setKeyMaciCloudSync(int v) { Set(INT_keyMaciCloudSync, v); }
int py_keyTempCnEnSymbolSwitch() {
  t_engineLock::t_hold entrance;
  return g_env.GetValueInt(INT_keyTempCnEnSymbolSwitch);
}
void py_set_keyTempCnEnSymbolSwitch(int v) { Set(INT_keyTempCnEnSymbolSwitch, v); }

// Always saves and announces: BOOL_Fuzzy is stored even when the fuzzy list cannot be read or
// written, and load and save errors in err are dropped.
void py_set_fuzzy(int mask) {
  Change([&] {
    t_error err;
    t_keyMapSettings settings;
    t_keyMapIniParser parser;
    if (FuzzySettings(settings)) {
      // The user's list is read first so that its learned pairs survive.
      parser.LoadFuzzy(err, settings);
      // Each item is switched on exactly when mask holds its bit from c_aItemFuzzyBits, so mask 0
      // switches every item off and also stores BOOL_Fuzzy false.
      for (int item = 0; item < t_keyMapIniParser::c_itemFuzzyCount; ++item) {
        const bool on = (static_cast<unsigned>(mask) & t_keyMapIniParser::c_aItemFuzzyBits[item]) != 0;
        parser.SetFuzzyByItem(item, on ? t_keyMapIniParser::e_fuzzyOn : t_keyMapIniParser::e_fuzzyOff);
      }
      parser.SaveFuzzy(err, settings.userFolder);
    }
    return Store(BOOL_Fuzzy, mask != 0);
  });
}

// Rebuilds the mask from the saved list: 0 when BOOL_Fuzzy is off or the list cannot be read,
// otherwise the OR of the bits of every item set to e_fuzzyOn.
int py_get_fuzzy() {
  t_engineLock::t_hold entrance;
  if (!g_env.GetValueBool(BOOL_Fuzzy)) return 0;
  t_error err;
  t_keyMapSettings settings;
  t_keyMapIniParser parser;
  if (!FuzzySettings(settings) || !parser.LoadFuzzy(err, settings)) return 0;
  int mask = 0;
  for (int item = 0; item < t_keyMapIniParser::c_itemFuzzyCount; ++item) {
    if (parser.GetFuzzyItemType(item) == t_keyMapIniParser::e_fuzzyOn) {
      mask |= static_cast<int>(t_keyMapIniParser::c_aItemFuzzyBits[item]);
    }
  }
  // Only the low 16 bits are returned; an item whose bit lies higher never shows.
  return mask & 0xFFFF;
}

}  // extern "C"

// Unlike the py_ getters, takes no engine lock itself.
int GetKeyboardType() { return g_env.GetValueInt(INT_KeyboardType); }

void SetKeyboardType(EKeyboardType type) {
  Change([&] {
    t_error err;
    // MergeGet runs for the current user and g_env before the type is stored, and its error is
    // dropped; the save that follows writes g_env as it then stands.
    UserEnvSingleton()->MergeGet(err, CurrentUser(), g_env, true);
    return Store(INT_KeyboardType, static_cast<int>(type));
  });
}
