/*
 * Keeps one user's settings as typed items in a map that lives, together with every key name and
 * value it owns, on the store's arena heap, so that clearing that heap drops them all at once.
 * Reads go through a setting's definition: Find looks up the key, and a setting with no item
 * yields the definition's default. Writes go through FindOrAdd, which creates the item on first
 * use. LoadFromBytes parses the ini text and builds each item on a scratch heap before copying it
 * into the store; AddItem_End then records the running version and adjusts shortcuts from old
 * files. Save writes the same sections back, DumpTo and DumpFrom turn the map into a flat byte
 * image and back, and MergeFrom moves only touched items.
 */
#include "users/t_env.h"

#include <sys/stat.h>

#include <cstring>
#include <new>
#include <string>

#include "base/ZVos.h"
#include "base/common.h"
#include "base/crt.h"
#include "base/crt_format.h"
#include "base/n_byteCoding.h"
#include "base/t_iniParser.h"
#include "base/t_singleton.h"
#include "base/t_versionReg.h"
#include "users/UserManager.h"
#include "users/envKeys.h"
#include "users/t_envTotalMap.h"

t_env g_env;

namespace {

// Chunk size for every t_heap this file makes: the store's own heap and the scratch heap of each
// load.
constexpr unsigned long c_heapTrunk = 0x4000;
// Section names used both when loading and when saving; [SyncMode] holds, per key, the sync mode
// of the same key in [Setting].
constexpr const char16_t* c_szSetting = u"Setting";
constexpr const char16_t* c_szSyncMode = u"SyncMode";

using t_iniSection = t_iniParser::Section;

// The migration below treats a null result as an absent key.
const char16_t* IniValue(t_iniParser& ini, t_iniSection* section, const char16_t* key) {
  return ini.GetKeyValue(section, key);
}

// Settings written by older versions under keys that have since been split
// or renamed: the new keys are derived before any item is built, and the
// old keys stay.
void MigrateOldKeys(t_iniParser& ini, t_iniSection* section) {
  // An existing LimitWordCand is never overwritten. Example: MaxWordCand=8 gives LimitWordCand=1;
  // a missing MaxWordCand, or one of 0 or less, gives 0.
  if (IniValue(ini, section, u"LimitWordCand") == nullptr) {
    const char16_t* max = IniValue(ini, section, u"MaxWordCand");
    ini.SetKeyValue(section, u"LimitWordCand", max != nullptr && crt__wtoi(max) > 0 ? u"1" : u"0");
  }
  const char16_t* freqUp = IniValue(ini, section, u"FreqUpMode");
  // -1 marks a missing FreqUpMode, so both tests below treat it like a negative mode and switch
  // learning on.
  const int mode = freqUp != nullptr ? crt__wtoi(freqUp) : -1;
  if (IniValue(ini, section, u"LearnNewWord") == nullptr) {
    // FreqUpMode 2, 3 or 4 turns LearnNewWord on, but only 3 or 4 turn LearnFreq on. Mode 2 gives
    // LearnNewWord=1 and LearnFreq=0; mode 0 or 1 gives 0 for both.
    const bool on = freqUp == nullptr || mode < 0 || mode == 2 || mode == 3 || mode == 4;
    ini.SetKeyValue(section, u"LearnNewWord", on ? u"1" : u"0");
  }
  if (IniValue(ini, section, u"LearnFreq") == nullptr) {
    const bool on = freqUp == nullptr || mode < 0 || mode == 3 || mode == 4;
    ini.SetKeyValue(section, u"LearnFreq", on ? u"1" : u"0");
  }
  // The _Real key takes a copy of the old key's text only when the old key exists; otherwise
  // neither key is written.
  if (IniValue(ini, section, u"IgnoreSkinColorSetting_Real") == nullptr) {
    if (const char16_t* old = IniValue(ini, section, u"IgnoreSkinColorSetting"))
      ini.SetKeyValue(section, u"IgnoreSkinColorSetting_Real", std::u16string(old).c_str());
  }
}

}  // namespace

// The map itself is not built here; GetItems makes it when it is first needed.
t_env::t_env() : m_heap(c_heapTrunk) {}

t_env::~t_env() = default;

ImmAutoBasePtr<t_env> t_env::GetCachedEnv() {
  // The cached store lives as long as the process; the holder never owns it.
  return ImmAutoBasePtr<t_env>(&t_singleton<t_env>::Get([] { return new t_env(); }), false);
}

// Builds the map lazily with placement new inside the store's own heap and gives it that heap for
// its nodes, so the map and its contents vanish together when the heap is cleared. Returns null
// when the heap cannot supply the memory; callers then store nothing.
t_envMap* t_env::GetItems() {
  if (m_items == nullptr) {
    // Placement new needs the heap's chunk alignment to cover the map's alignment.
    static_assert(alignof(t_envMap) <= kHeapChunkAlign);
    void* place = m_heap.Alloc(sizeof(t_envMap));
    if (place != nullptr) m_items = new (place) t_envMap(&m_heap);
  }
  return m_items;
}

// Clearing the heap releases the map, every copied name and every value in one step. m_items must
// be nulled at once, or the next Find or GetItems would follow a released pointer.
void t_env::ResetToDefault() {
  m_heap.Clear();
  m_items = nullptr;
}

// Once the item is removed, the setting reads its definition's default again. The item's bytes
// stay on the heap until the next full reset. Nothing happens for a null entry or a store without
// a map.
void t_env::ResetToDefault(const t_envEntryBase* entry) {
  if (entry != nullptr && m_items != nullptr) m_items->m_map.remove(entry->GetKey());
}

// Turns the skin off, then drops the stored font and color items so that those settings fall back
// to their defaults.
void t_env::ResetSkinEnv() {
  SetValueBool(BOOL_UseSkin, false);
  for (const t_envEntryBase* entry : std::initializer_list<const t_envEntryBase*>{
           INT_FontSize, STR_FontCh, STR_FontEn, INT_ColorPinyin, INT_ColorPrimary, INT_ColorNonPrimary,
           INT_ColorBorder, INT_ColorBackground})
    ResetToDefault(entry);
}

// A self-copy returns at once, because the reset would otherwise wipe the source before it is
// read. Items go through AddItem, so their names are duplicated onto this store's heap.
void t_env::CopyFrom(const t_env& other) {
  if (&other == this) return;
  ResetToDefault();
  if (other.m_items == nullptr) return;
  for (const auto& pair : other.m_items->m_map) AddItem(pair.m_key, *pair.m_value);
}

// A const look-up that never creates the map; null means the setting is not stored.
const t_envItem* t_env::Find(const t_envEntryKey& key) const {
  if (m_items == nullptr) return nullptr;
  auto* node = m_items->m_map.Lookup(key);
  return node != nullptr ? node->m_value : nullptr;
}

t_envItem* t_env::FindOrAdd(const t_envEntryKey& key, bool copyName) {
  t_envMap* items = GetItems();
  if (items == nullptr) return nullptr;
  if (auto* node = items->m_map.Lookup(key)) return node->m_value;
  // Definition names have static storage and can be kept as they are. Names from a parsed file or
  // from another store live elsewhere and must be duplicated here (copyName true), or the key
  // would dangle once that source is released.
  t_envEntryKey stored{key.id, copyName ? m_heap.SzDup(key.name) : key.name};
  auto* item = m_heap.New<t_envItem>();
  if (item == nullptr || stored.name == nullptr) return nullptr;
  // An insert that returns end() counts as failure, and the caller gets null.
  if (items->m_map.insert(stored, item) == items->m_map.end()) return nullptr;
  return item;
}

template <typename T>
T t_env::GetByEntry(const t_envEntry<T>& entry) const {
  // The stored item converts its bytes to T, whatever type they were stored as; without an item,
  // the definition's default is returned.
  const t_envItem* item = Find(entry.GetKey());
  return item != nullptr ? item->GetValue<T>() : entry.GetValueDefault();
}

template <typename T>
void t_env::SetByEntry(const t_envEntry<T>& entry, const T& v, bool touchStore) {
  // Only the handle setters pass true. The by-name setters pass false, so they never change the
  // store flag that IsTouched reports.
  if (touchStore) m_touched = true;
  // The key is inserted without copying its name, because a definition's name has static storage.
  if (t_envItem* item = FindOrAdd(entry.GetKey(), false)) item->SetValue(entry, v, m_heap);
}

// The header's inline setters call these for the four value types.
template void t_env::SetByEntry<int>(const t_envEntry<int>&, const int&, bool);
template void t_env::SetByEntry<bool>(const t_envEntry<bool>&, const bool&, bool);
template void t_env::SetByEntry<unsigned int>(const t_envEntry<unsigned int>&, const unsigned int&, bool);
template void t_env::SetByEntry<const char16_t*>(const t_envEntry<const char16_t*>&, const char16_t* const&, bool);

template <typename T>
const t_envEntry<T>* t_env::FindByName(const char16_t* name) const {
  // Uses the global exact-name table and rejects a definition of another value type. Asking for an
  // int under a bool setting's name therefore yields null, and the callers fall back to 0, false
  // or null.
  const t_envEntryBase* entry = name != nullptr ? g_envTotalMap.Find(name) : nullptr;
  if (entry == nullptr || entry->GetType().GetCode() != t_envEntry<T>::c_type) return nullptr;
  return static_cast<const t_envEntry<T>*>(entry);
}

int t_env::GetValueInt(const t_envEntry<int>* entry) const {
  // These two settings always read 1 and 5, whatever is stored.
  if (entry == INT_ArtWordMode) return 1;
  if (entry == INT_HanziSet) return 5;
  return GetByEntry(*entry);
}

bool t_env::GetValueBool(const t_envEntry<bool>* entry) const {
  // Three settings always read true. SelectStyle reads false whenever ConvertStyle is off,
  // whatever SelectStyle itself stores.
  if (entry == BOOL_InputStatistics || entry == BOOL_IntelligentDelWord || entry == BOOL_ArtWord) return true;
  if (entry == BOOL_SelectStyle && !GetValueBool(BOOL_ConvertStyle)) return false;
  return GetByEntry(*entry);
}

unsigned int t_env::GetValueDword(const t_envEntry<unsigned int>* entry) const { return GetByEntry(*entry); }

const char16_t* t_env::GetValueStr(const t_envEntry<const char16_t*>* entry) const { return GetByEntry(*entry); }

void t_env::IncreaseValueInt(const t_envEntry<int>* entry, int delta) {
  // The sum is formed in unsigned arithmetic, so it wraps instead of overflowing int: INT_MAX plus
  // 1 stores INT_MIN. The base comes from GetValueInt, so a setting with a fixed value adds to
  // that fixed value.
  SetValueInt(entry,
              static_cast<int>(static_cast<unsigned int>(GetValueInt(entry)) + static_cast<unsigned int>(delta)));
}

int t_env::GetValueInt(const char16_t* name) const {
  const auto* entry = FindByName<int>(name);
  // A name that is unknown, or that names a setting of another type, reads 0.
  return entry != nullptr ? GetByEntry(*entry) : 0;
}

bool t_env::GetValueBool(const char16_t* name) const {
  const auto* entry = FindByName<bool>(name);
  return entry != nullptr ? GetByEntry(*entry) : false;
}

unsigned int t_env::GetValueDword(const char16_t* name) const {
  const auto* entry = FindByName<unsigned int>(name);
  return entry != nullptr ? GetByEntry(*entry) : 0;
}

const char16_t* t_env::GetValueStr(const char16_t* name) const {
  const auto* entry = FindByName<const char16_t*>(name);
  return entry != nullptr ? GetByEntry(*entry) : nullptr;
}

void t_env::SetValueInt(const char16_t* name, int v) {
  // A name that is unknown, or that names a setting of another type, is ignored without error.
  if (const auto* entry = FindByName<int>(name)) SetByEntry(*entry, v, false);
}

void t_env::SetValueBool(const char16_t* name, bool v) {
  if (const auto* entry = FindByName<bool>(name)) SetByEntry(*entry, v, false);
}

void t_env::SetValueDword(const char16_t* name, unsigned int v) {
  if (const auto* entry = FindByName<unsigned int>(name)) SetByEntry(*entry, v, false);
}

void t_env::SetValueStr(const char16_t* name, const char16_t* v) {
  if (const auto* entry = FindByName<const char16_t*>(name)) SetByEntry(*entry, v, false);
}

ZVFileBytes t_env::ReadFile(const t_path& path) { return ZVReadRegularFile(ZVToUtf8(path.sz()), c_maxFileBytes); }

bool t_env::LoadFromFile(t_error& err, const t_path& path, e_modeLoad mode) {
  return LoadFromBytes(err, ReadFile(path), mode);
}

bool t_env::LoadFromBytes(t_error& err, const ZVFileBytes& file, e_modeLoad mode) {
  // The reset comes before the read is checked, so reset mode leaves an empty store even when the
  // load fails.
  if (mode == e_loadReset) ResetToDefault();
  if (file.status != ZVReadStatus::Ok) return err << u"加载环境配置文件失败";
  t_iniParser ini(false);
  const auto* data = reinterpret_cast<const unsigned char*>(file.bytes.data());
  // The file is parsed as GBK text.
  if (!ini.ParseMem(data, file.bytes.size(), ZV_CP_GBK)) return err << u"加载环境配置文件失败";
  t_iniSection* setting = ini.GetSection(c_szSetting);
  t_iniSection* syncMode = ini.GetSection(c_szSyncMode);
  // A missing [SyncMode] section is allowed; each item is then created with no mode text.
  if (setting == nullptr) return err << u"环境配置文件缺少[setting]节";
  MigrateOldKeys(ini, setting);

  AddItem_Begin();
  // Each item is built on this scratch heap first. AddItem copies it, with its name, onto the
  // store's heap, and the scratch heap is released when the load returns.
  t_heap scratch(c_heapTrunk);
  for (int i = 0; i < setting->order.size(); ++i) {
    const char16_t* name = setting->order[i];
    // Null names and names beginning with ';' are skipped.
    if (name == nullptr || name[0] == u';') continue;
    const char16_t* value = ini.GetKeyValue(setting, name);
    const char16_t* modeText = syncMode != nullptr ? ini.GetKeyValue(syncMode, name) : nullptr;
    // A key without a definition gets id 0 but is still loaded.
    const t_envEntryKey key{t_envEntryBase::GetId(name), name};
    t_envItem item;
    // An item that Create refuses, such as one with an overlong value or non-plain text, is
    // skipped; the setting keeps its current or default value.
    if (!item.Create(scratch, key, value, nullptr, modeText)) continue;
    // A KeyFocusWord value of 2 is loaded as 0; all other values pass through unchanged.
    if (crt_wcsicmp(name, u"KeyFocusWord") == 0 && item.GetValueInt() == 2) item.SetValueInt(0, scratch);
    AddItem(key, item);
  }
  AddItem_End();
  return true;
}

void t_env::AddItem(const t_envEntryKey& key, const t_envItem& item) {
  // copyName is true because these key names point into a parser or another store.
  if (t_envItem* target = FindOrAdd(key, true)) target->CopyFrom(item, m_heap);
}

void t_env::AddItem_End() {
  // The old version must be copied before the new one is written. Its text lives in the item's
  // buffer, which SetValueStr reuses when the new text fits.
  const std::u16string old(GetValueStr(STR_ENV_VERSION) != nullptr ? GetValueStr(STR_ENV_VERSION) : u"");
  if (const char16_t* version = n_imeVersion::GetFullVersion()) SetValueStr(STR_ENV_VERSION, version);

  int major = 0, minor = 0, build = 0, revision = 0;
  GetVesionInt(old.c_str(), major, minor, build, revision);
  if (!old.empty() && (major > 5 || (major == 5 && minor > 0))) return;

  for (const t_envEntry<int>* state :
       {INT_StateKeyShortcutName, INT_StateKeyShortcutMailUrl, INT_StateKeyShortcutQuickInput,
        INT_StateKeyShortcutEngFill, INT_StateKeyShortcutSearch}) {
    // If any of the five shortcuts holds 186, the JJG menu shortcut is switched off and cleared;
    // the loop stops at the first match.
    if (GetValueInt(state) == 186) {
      SetValueBool(BOOL_ShortcutJJGMenu, false);
      SetValueInt(INT_ShortcutJJGMenu, 0);
      break;
    }
  }
  // A UrlGuide shortcut of 186 moves to the JJG menu shortcut, which is then enabled. This runs
  // after the loop, so it overrides the clearing above.
  if (GetValueInt(INT_StateKeyShortcutUrlGuide) == 186) {
    SetValueInt(INT_StateKeyShortcutUrlGuide, 0);
    SetValueInt(INT_ShortcutJJGMenu, 186);
    SetValueBool(BOOL_ShortcutJJGMenu, true);
  }
}

void t_env::GetVesionInt(const char16_t* text, int& major, int& minor, int& build, int& revision) {
  int* parts[] = {&major, &minor, &build, &revision};
  // Every output is zeroed first, so a null or short text leaves the missing parts at 0.
  for (int* part : parts) *part = 0;
  if (text == nullptr) return;
  const char16_t* p = text;
  // Each part is read with wtoi from the current position, and the scan then jumps past the next
  // dot. "5.0.3" gives 5, 0, 3, 0, and a text without dots fills only major.
  for (int i = 0; i < 4 && p != nullptr; ++i) {
    *parts[i] = crt__wtoi(p);
    const char16_t* dot = crt_wcschr(p, u'.');
    p = dot != nullptr ? dot + 1 : nullptr;
  }
}

bool t_env::Save(t_error& err, const t_path& path) const {
  t_iniParser ini(false);
  t_iniSection* setting = ini.AddSection(c_szSetting);
  t_iniSection* syncMode = ini.AddSection(c_szSyncMode);
  // Both sections are created even when the store is empty.
  if (setting == nullptr || syncMode == nullptr) return err << u"保存环境配置文件失败";
  if (m_items != nullptr) {
    for (const auto& pair : m_items->m_map) {
      const char16_t* name = pair.m_key.name;
      // Items with a null or empty name are not written.
      if (name == nullptr || name[0] == 0) continue;
      ini.SetKeyValue(setting, name, pair.m_value->GetValueText().sz());
      // [SyncMode] gets a line only for items whose mode takes part in network merging: Remote,
      // Max or Min.
      if (pair.m_value->NetNeedMerge()) ini.SetKeyValue(syncMode, name, pair.m_value->GetModeSync());
    }
  }
  // The folder is checked or created only after the ini text is complete, just before the write.
  if (!CheckDir(err, path)) return false;
  return ini.Save(err, path, ZV_CP_GBK);
}

bool t_env::CheckDir(t_error& err, const t_path& path) const {
  t_path folder;
  const char16_t* text = path.sz();
  // Only '/' counts as a separator, and a path without one fails. "/a/b/env.ini" gives the folder
  // "/a/b"; "/env.ini" gives an empty folder, which is accepted as present.
  const char16_t* slash = crt_wcsrchr(text, u'/');
  if (slash == nullptr) return err << u"文件名不合法：" << text;
  folder = t_path(std::u16string(text, static_cast<std::size_t>(slash - text)).c_str());
  if (folder.IsEmpty() || folder.FolderExists()) return true;
  if (!folder.CreateFolder(err, false)) return err << u"无法创建目录：" << folder.sz();
  return true;
}

t_path t_env::GetEnvFileName(std::uint32_t uid) { return UserManagerSingleton()->GetUserFile(uid, c_fileName); }

std::uint32_t t_env::GetSizeToDump() const {
  // Matches DumpTo's layout: a 4-byte length header and a 2-byte zero end marker, then for each
  // item its name in UTF-16 with terminator, a 4-byte id and the item's own record. One item named
  // "Ab" adds 6 + 4 bytes plus its record.
  std::uint32_t size = 4 + 2;
  if (m_items == nullptr) return size;
  for (const auto& pair : m_items->m_map)
    size += static_cast<std::uint32_t>(2 * (crt_wcslen(pair.m_key.name) + 1)) + 4 + pair.m_value->GetSizeToDump();
  return size;
}

void t_env::DumpTo(unsigned char* buffer, std::uint32_t length) const {
  // The first four bytes hold the length given by the caller, and DumpFrom takes that as the
  // stated size of the image.
  n_byteCoding::Set32(buffer, length);
  unsigned char* out = buffer + 4;
  if (m_items != nullptr) {
    for (const auto& pair : m_items->m_map) {
      // The name's zero unit is copied too, because DumpFrom reads each name up to that unit.
      const std::size_t nameBytes = 2 * (crt_wcslen(pair.m_key.name) + 1);
      std::memcpy(out, pair.m_key.name, nameBytes);
      out += nameBytes;
      n_byteCoding::SetS32(out, pair.m_key.id);
      out = pair.m_value->DumpTo(out + 4);
    }
  }
  // Two zero bytes form an empty name, which DumpFrom takes as the end of the items.
  std::memset(out, 0, 2);
}

void t_env::DumpFrom(const unsigned char* data, std::uint32_t length) {
  ResetToDefault();
  if (data == nullptr || length < 4) return;
  const std::uint32_t stated = n_byteCoding::Get32(data);
  // Never read past either the given length or the length the image states.
  const std::uint32_t end = stated < length ? stated : length;
  std::uint32_t pos = 4;
  t_envMap* items = GetItems();
  // A truncated image stops at the first record that does not fit, and the items read so far are
  // kept.
  while (items != nullptr && pos + 2 <= end) {
    // The key name: 16-bit units up to a zero unit, which must lie inside.
    std::uint32_t units = 0;
    for (;; ++units) {
      if (pos + 2 * units + 2 > end) return;
      if (n_byteCoding::Get16(data + pos + 2 * units) == 0) break;
    }
    if (units == 0) return;  // the end marker
    // The name is copied onto the store's heap because the map keeps pointing to it after data is
    // gone.
    auto* name = static_cast<char16_t*>(m_heap.Malloc(2 * (units + 1)));
    if (name == nullptr) return;
    std::memcpy(name, data + pos, 2 * (units + 1));
    pos += 2 * (units + 1);
    if (pos + 4 > end) return;
    const std::int32_t id = n_byteCoding::GetS32(data + pos);
    pos += 4;
    auto* item = m_heap.New<t_envItem>();
    if (item == nullptr) return;
    // The item checks its record against the bytes that are left and returns the position after
    // it, or null for a bad record.
    const unsigned char* next = item->DumpFrom(data + pos, end - pos, m_heap);
    if (next == nullptr) return;
    pos = static_cast<std::uint32_t>(next - data);
    // The key keeps the id from the image; it is not looked up in the registry.
    items->m_map.insert(t_envEntryKey{id, name}, item);
  }
}

bool t_env::MergeFrom(t_error&, const t_env& source, bool notify) {
  if (source.m_items != nullptr) {
    for (const auto& pair : source.m_items->m_map) {
      const t_envItem& from = *pair.m_value;
      // Only items changed since the last merge or untouch are copied.
      if (!from.IsTouched()) continue;
      if (t_envItem* target = FindOrAdd(pair.m_key, true)) target->CopyFrom(from, m_heap);
      from.Untouch();
      // A serial of -1 means the setting has no version-register counter, so nothing is announced.
      if (notify && from.GetSerial() != -1) t_versionReg::Notify(static_cast<t_versionReg::t_serial>(from.GetSerial()));
    }
  }
  // m_touched is mutable, so a const source is marked clean here, even when it had no items.
  source.m_touched = false;
  return true;
}

void t_env::UntouchAll() const {
  if (m_items != nullptr)
    for (const auto& pair : m_items->m_map) pair.m_value->Untouch();
  m_touched = false;
}
