// t_env: a typed settings store, the values of one user's settings as items on
// the store's own arena heap. Settings are read and written through their
// definition handles (a setting without a stored item reads its default, and
// six settings read fixed values); the store reads and writes env.ini and
// turns itself into and back from the flat image that the processes share.
// No lock: the owner uses a store from one thread at a time.
#pragma once

#include <cstdint>

#include "base/ImmAutoBasePtr.h"
#include "base/ZVRegularFile.h"
#include "base/t_error.h"
#include "base/t_heap.h"
#include "base/t_path.h"
#include "users/t_envEntry.h"
#include "users/t_envItem.h"
#include "users/t_envMap.h"

class t_env {
 public:
  // The settings' file in a user's folder.
  static constexpr const char16_t* c_fileName = u"env.ini";

  enum e_modeLoad {
    e_loadKeep = 0,   // the file's values overwrite those of the same keys
    e_loadReset = 1,  // the store is emptied first
  };

  t_env();
  virtual ~t_env();
  t_env(const t_env&) = delete;
  t_env& operator=(const t_env&) = delete;

  // Drops every item; every setting reads its default again.
  void ResetToDefault();
  // Drops one setting's item.
  void ResetToDefault(const t_envEntryBase* entry);
  void ResetSkinEnv();
  // Empties the store, then copies every item of other (all come out touched).
  void CopyFrom(const t_env& other);

  int GetValueInt(const t_envEntry<int>* entry) const;
  bool GetValueBool(const t_envEntry<bool>* entry) const;
  unsigned int GetValueDword(const t_envEntry<unsigned int>* entry) const;
  // Null for a stored item that is not text.
  const char16_t* GetValueStr(const t_envEntry<const char16_t*>* entry) const;

  void SetValueInt(const t_envEntry<int>* entry, int v) { SetByEntry(*entry, v, true); }
  void SetValueBool(const t_envEntry<bool>* entry, bool v) { SetByEntry(*entry, v, true); }
  void SetValueDword(const t_envEntry<unsigned int>* entry, unsigned int v) { SetByEntry(*entry, v, true); }
  void SetValueStr(const t_envEntry<const char16_t*>* entry, const char16_t* v) { SetByEntry(*entry, v, true); }
  void IncreaseValueInt(const t_envEntry<int>* entry, int delta);

  // By exact key name: only for a definition of the requested type, without
  // the fixed values, and the setters leave the store's own flag alone.
  int GetValueInt(const char16_t* name) const;
  bool GetValueBool(const char16_t* name) const;
  unsigned int GetValueDword(const char16_t* name) const;
  const char16_t* GetValueStr(const char16_t* name) const;
  void SetValueInt(const char16_t* name, int v);
  void SetValueBool(const char16_t* name, bool v);
  void SetValueDword(const char16_t* name, unsigned int v);
  void SetValueStr(const char16_t* name, const char16_t* v);

  // The most bytes env.ini is read with: the limit of every engine file
  // read (a file of 4 GiB or more is refused).
  static constexpr std::uint64_t c_maxFileBytes = 0xFFFFFFFFu;
  // Reads the bytes of env.ini at path, as a regular file without blocking
  // and at most c_maxFileBytes of it. Touches no store: a caller may read
  // here without the lock it holds while it loads.
  static ZVFileBytes ReadFile(const t_path& path);
  // Reads env.ini; see e_modeLoad. Fails for a missing or unreadable file
  // and for one without a [Setting] section. ReadFile, then LoadFromBytes.
  bool LoadFromFile(t_error& err, const t_path& path, e_modeLoad mode);
  // Loads what ReadFile gave, as LoadFromFile loads the file: a read that
  // failed fails as an unreadable file does (mode 1 still empties the store).
  bool LoadFromBytes(t_error& err, const ZVFileBytes& file, e_modeLoad mode);
  // Replaces env.ini whole (side file, then rename).
  bool Save(t_error& err, const t_path& path) const;
  // Makes sure the folder of path exists.
  bool CheckDir(t_error& err, const t_path& path) const;
  // The user's settings' file; empty when the user has no folder or the
  // name does not fit, so nothing is read or saved.
  static t_path GetEnvFileName(std::uint32_t uid);

  void AddItem_Begin() {}
  // Stores a copy of item under key.
  void AddItem(const t_envEntryKey& key, const t_envItem& item);
  // Records the running version and fixes shortcuts of old settings.
  void AddItem_End();
  // Splits "a.b.c.d" into four numbers (a missing part reads 0).
  static void GetVesionInt(const char16_t* text, int& major, int& minor, int& build, int& revision);

  std::uint32_t GetSizeToDump() const;
  // Writes the image into a buffer of length >= GetSizeToDump() bytes.
  void DumpTo(unsigned char* buffer, std::uint32_t length) const;
  // Replaces the contents with the items of an image of length bytes; stops
  // at the end marker, a bad record, or the end of the data.
  void DumpFrom(const unsigned char* data, std::uint32_t length);
  // Copies source's touched items here and untouches them there; with
  // notify, each merged item's serial is announced.
  bool MergeFrom(t_error& err, const t_env& source, bool notify);
  void UntouchAll() const;
  bool IsTouched() const { return m_touched; }

  void SetVer(std::int32_t v) { m_version = v; }
  std::int32_t GetVer() const { return m_version; }

  t_envMap* GetItems();
  const t_envMap* GetItems() const { return m_items; }

  // A store shared by the dictionary loaders of the process, made at the
  // first call and destroyed at exit.
  static ImmAutoBasePtr<t_env> GetCachedEnv();

 private:
  const t_envItem* Find(const t_envEntryKey& key) const;
  // The item under key, created (under key's id and a heap copy of its name,
  // or the name itself when copyName is false) when absent; null without
  // memory.
  t_envItem* FindOrAdd(const t_envEntryKey& key, bool copyName);
  template <typename T>
  T GetByEntry(const t_envEntry<T>& entry) const;
  template <typename T>
  void SetByEntry(const t_envEntry<T>& entry, const T& v, bool touchStore);
  template <typename T>
  const t_envEntry<T>* FindByName(const char16_t* name) const;

  mutable t_heap m_heap;
  std::int32_t m_version = 0;
  t_envMap* m_items = nullptr;
  mutable bool m_touched = false;
};

// The settings store of the process: the engine facade's settings, from
// which every rebuild of the key map reads.
extern t_env g_env;
