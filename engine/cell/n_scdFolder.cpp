/*
 * Helpers shared by cell-dictionary install, delete, locate and migrate: id checks and fresh local
 * ids, the folders an operation works on, reading and writing the scdlist.ini list, and the
 * current user's UseCellDict switch and dictionary-change time. Folders come from t_userHooks and
 * the UserManager singleton. Settings go through the user environment singleton, which each
 * settings function checks for initialization first. MakeLocalId keeps process-wide state in
 * function statics under a mutex. List entries are read as consecutive sections scd0, scd1, ...
 * and written back renumbered from 0.
 */
#include "cell/n_scdFolder.h"

#include <ctime>
#include <mutex>
#include <random>
#include <set>
#include <string>

#include "base/ZVos.h"
#include "base/crt.h"
#include "base/t_userHooks.h"
#include "users/UserEnv.h"
#include "users/UserManager.h"
#include "users/envKeys.h"
#include "users/t_env.h"

namespace n_scd {

bool IsSafeId(const char16_t* id) {
  if (id == nullptr || id[0] == 0) return false;
  int n = 0;
  for (; id[n] != 0; ++n) {
    const char16_t c = id[n];
    const bool ok =
        (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-' || c == u'_';
    // The length test sits inside the loop, so n reaches c_maxIdUnits (31) only at a 32nd unit. A
    // 31-unit id passes, and a longer one fails there without reading further.
    if (!ok || n >= c_maxIdUnits) return false;
  }
  return true;
}

t_str MakeLocalId(const t_path* scdFolder) {
  // The mutex, the set of ids already drawn and the seed offset last for the whole process. Two
  // calls in the same second still get different seeds, and no id is handed out twice.
  static std::mutex guard;
  static std::set<std::u16string> drawn;
  static uint32_t seedOffset = 0;
  std::lock_guard<std::mutex> lock(guard);
  seedOffset += 100;
  // The seed is the current time plus an offset that grows by 100 on each call.
  std::minstd_rand random(static_cast<uint32_t>(std::time(nullptr)) + seedOffset);
  for (;;) {
    const std::string digits = std::to_string(random() & 0x7FFFFFFF);
    const std::u16string id = u"L" + ZVFromUtf8(digits);
    // Retries until an id has neither been drawn before nor exists as {id}.zcel in scdFolder. The
    // generator keeps advancing, so each retry draws a new value.
    if (drawn.count(id) != 0) continue;
    if (scdFolder != nullptr && t_path(*scdFolder, id.c_str(), u".zcel").FileExists()) continue;
    drawn.insert(id);
    return t_str(id.c_str());
  }
}

bool CurrentUserFolder(t_path& out) {
  const std::u16string folder = t_userHooks::GetUserFolder();
  // An empty folder string from the hook means there is no current user.
  if (folder.empty()) return false;
  out = t_path(folder.c_str());
  return true;
}

bool ResolveFolder(const char16_t* folder, t_path& out) {
  // Null selects the current user's folder; an empty given path is refused.
  if (folder == nullptr) return CurrentUserFolder(out);
  out = t_path(folder);
  return !out.IsEmpty();
}

bool SystemFolder(t_path& out) {
  const UserManager* users = UserManagerSingleton();
  // Needs the user manager to be started and to have a non-empty system directory.
  if (!users->IsInited() || users->GetSysDir() == nullptr || users->GetSysDir()[0] == 0) return false;
  out = t_path(users->GetSysDir());
  return true;
}

t_path ScdFolder(const t_path& folder) { return t_path(folder, c_scdFolderName); }

t_path ScdFile(const t_path& folder, const char16_t* id) { return t_path(folder, c_scdFolderName, id, u".zcel"); }

std::u16string OneLine(const char16_t* text) {
  std::u16string out(text != nullptr ? text : u"");
  // Replaces C0 controls, DEL, NEL and the Unicode line and paragraph separators.
  for (char16_t& c : out)
    if (c < 0x20 || c == 0x7F || c == 0x85 || c == 0x2028 || c == 0x2029) c = u' ';
  return out;
}

bool ParseList(t_error& err, t_iniParser& ini, const t_path& path) {
  // A missing file fails without calling the parser, leaving err untouched for the caller to fill.
  return path.FileExists() && ini.Parse(err, path, c_listCodePage);
}

const char16_t* ListVersion(t_iniParser& ini) { return ini.GetKeyValue(c_listSection, u"version"); }

bool HasListSection(t_iniParser& ini) { return ini.GetSection(c_listSection) != nullptr; }

namespace {

std::u16string FolderSectionName(size_t k) {
  const std::string digits = std::to_string(k);
  // Section names are "scd" plus the decimal index: scd0, scd1, ...
  return u"scd" + ZVFromUtf8(digits);
}

// The value of a key and whether the key is there.
bool Value(t_iniParser& ini, t_iniParser::Section* section, const char16_t* key, t_str& out) {
  const char16_t* v = ini.GetKeyValue(section, key);
  if (v == nullptr) {
    // A key stored without a value still counts as present.
    if (section->map.Lookup(key) == nullptr) return false;
    out = u"";
    return true;
  }
  out = v;
  return true;
}

}  // namespace

std::vector<t_listEntry> ReadEntries(t_iniParser& ini) {
  std::vector<t_listEntry> out;
  // Reading stops at the first missing section: with scd0, scd1 and scd3 present, scd3 is never
  // read.
  for (size_t k = 0;; ++k) {
    t_iniParser::Section* section = ini.GetSection(FolderSectionName(k).c_str());
    if (section == nullptr) break;
    t_listEntry e;
    // Only id and filename record whether they were present; a missing name or type simply stays
    // empty.
    e.hasId = Value(ini, section, u"id", e.id);
    Value(ini, section, u"name", e.name);
    Value(ini, section, u"type", e.type);
    e.hasFilename = Value(ini, section, u"filename", e.filename);
    out.push_back(e);
  }
  return out;
}

bool SaveListV2(t_error& err, const t_path& path, const std::vector<t_listEntry>& entries, bool withFilename) {
  t_iniParser ini;
  // The version key is set first, so a list saved with no entries still has its scdlist section,
  // which the install and delete paths check with HasListSection.
  if (!ini.SetKeyValue(c_listSection, u"version", u"2")) return err << u"细胞词库列表写入失败";
  for (size_t k = 0; k < entries.size(); ++k) {
    const std::u16string name = FolderSectionName(k);
    const t_listEntry& e = entries[k];
    bool ok = ini.SetKeyValue(name.c_str(), u"id", OneLine(e.id.sz()).c_str()) &&
              ini.SetKeyValue(name.c_str(), u"name", OneLine(e.name.sz()).c_str()) &&
              ini.SetKeyValue(name.c_str(), u"type", OneLine(e.type.sz()).c_str());
    // withFilename writes filename as an empty value, which a later read reports as present
    // (hasFilename true).
    if (ok && withFilename) ok = ini.SetKeyValue(name.c_str(), u"filename", u"");
    if (!ok) return err << u"细胞词库列表写入失败";
  }
  t_path parent;
  // The parent folder is created when it is missing, before the save.
  if (path.GetParent(parent) && !parent.FolderExists() && !parent.CreateFolder(err, false)) return t_error::FAIL();
  // The whole file is replaced, so any entry not passed in is dropped from the list.
  return ini.Save(err, path, c_listCodePage);
}

namespace {

uint32_t CurrentUserId() { return UserManagerSingleton()->GetCurrentUserId(); }

}  // namespace

bool UseCellDict() {
  t_env env;
  t_error ignored;
  // When the environment is not started or the user's settings cannot be read, the switch's
  // default value applies.
  if (!UserEnvSingleton()->IsInited() || !GetUserEnv()->GetEnv(ignored, env, CurrentUserId()))
    return BOOL_UseCellDict->GetValueDefault();
  return env.GetValueBool(BOOL_UseCellDict);
}

void SwitchCellDictOn() {
  if (!UserEnvSingleton()->IsInited()) return;
  t_env env;
  t_error ignored;
  const uint32_t id = CurrentUserId();
  if (!GetUserEnv()->GetEnv(ignored, env, id)) return;
  env.SetValueBool(BOOL_UseCellDict, true);
  // Errors from the save go to a discarded t_error, so the caller never learns of them.
  GetUserEnv()->MergeSave(ignored, id, env, true);
}

void SetChangeDictTime(uint32_t userId) {
  if (!UserEnvSingleton()->IsInited()) return;
  t_env env;
  t_error ignored;
  if (!GetUserEnv()->GetEnv(ignored, env, userId)) return;
  // The time is stored as 32-bit seconds taken from std::time.
  env.SetValueDword(DWORD_ImeStat_TimeChangeDict, static_cast<uint32_t>(std::time(nullptr)));
  GetUserEnv()->MergeSave(ignored, userId, env, true);
}

}  // namespace n_scd
