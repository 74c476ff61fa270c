// The build record scdlist_version.ini: which cell dictionary files went
// into the last build of ruzu_ext.bin, with their header version, example
// words and word count. Holds the entries in memory and the path of its file;
// destroying it writes nothing. Owned by one build, used on its thread.
#pragma once

#include <cstdint>
#include <vector>

#include "base/t_error.h"
#include "base/t_path.h"
#include "base/t_str.h"

struct SLFItem {
  static constexpr int c_idUnits = 16;
  static constexpr int c_fileUnits = t_path::c_nameUnits;
  static constexpr int c_enumUnits = 1024;

  char16_t id[c_idUnits];
  char16_t filename[c_fileUnits];
  int32_t extver;
  int32_t scdver;
  char16_t scdenumerate[c_enumUnits];
  int32_t scdcitem;
};

class ScdListFile {
 public:
  ScdListFile() = default;
  explicit ScdListFile(const char16_t* path);

  // Reads filename, id, extver and scdver of each entry scd0, scd1, ...
  // up to the first missing one. No "scdlist" section: no entries. An entry
  // whose file name does not fit its field is left out.
  bool Open(t_error& err, const char16_t* path);
  // False, adding nothing, when the file name does not fit its field.
  bool Add(const char16_t* filename, const char16_t* id, int32_t extver, int32_t scdver, const char16_t* enumerate,
           int32_t count);
  // Adds the dictionary of that file name in the user's "scd" folder from
  // its header, or updates the version of the entry with its id.
  bool Add(t_error& err, const char16_t* path);
  bool Save(t_error& err);
  // Marks every entry built (extver := scdver) and saves.
  bool UpdateOK(t_error& err);
  const SLFItem* GetItem(const char16_t* id) const;
  void GetFileList(std::vector<t_str>& out) const;
  void ListNeedUpdateFiles(std::vector<t_str>& out) const;
  int GetCount() const { return static_cast<int>(m_items.size()); }
  const SLFItem& GetAt(int i) const { return m_items[static_cast<size_t>(i)]; }

 private:
  std::vector<SLFItem> m_items;
  t_path m_path;
};
