// A list of engine data files, each with the folder it was found in (system,
// user or both), kept sorted by name without extension and merged from other
// lists. The list owns its items. Owned by its caller; one thread.
#pragma once

#include <cstdint>

#include "base/ImmMap.h"
#include "base/ImmSimpleArray.h"
#include "base/t_error.h"
#include "base/t_path.h"
#include "base/t_str.h"
#include "users/t_userFile.h"

class t_userFileList {
 public:
  using e_dir = t_userFile::e_dir;
  // How file names are compared: whole, or ending at the first '.'.
  enum e_MatchExtention { e_matchWhole = 0, e_matchNoExtension = 1 };

  class t_item {
   public:
    t_item(e_dir dir, const t_path& path);
    t_item* Dupe() const { return new t_item(m_dir, m_path); }

    // Order of two items by name without extension, unit by unit.
    static int CompareQSort(const t_item* a, const t_item* b);
    // a sorts before b or equals it.
    static bool Compare(const t_item* a, const t_item* b) { return CompareQSort(a, b) <= 0; }
    static bool EndFilename(char16_t unit, e_MatchExtention mode);
    // text equals the file name with extension, ignoring letter case, up to
    // the end of a name (the first '.' in mode 1).
    bool Match(const char16_t* text, e_MatchExtention mode) const;
    // A file found in one folder and also found in the other is in both.
    void CombineDir(e_dir dir);

    e_dir GetDir() const { return m_dir; }
    const t_path& GetPath() const { return m_path; }
    const t_str& GetName() const { return m_name; }

   private:
    e_dir m_dir;
    t_path m_path;
    t_str m_name;
  };

  struct ItemEqualHelper {
    static bool IsEqual(const t_item* a, const t_item* b) { return t_item::CompareQSort(a, b) == 0; }
  };

  t_userFileList() : m_items(itl::ImmPlexAllocDefault()) {}
  t_userFileList(const t_userFileList&) = delete;
  t_userFileList& operator=(const t_userFileList&) = delete;
  ~t_userFileList();

  // Lists nothing: a list only holds what Merge copies into it.
  bool Open(t_error& err, e_dir order, const char16_t* pattern, std::uint32_t uid);
  int Count() const { return m_items.size(); }
  const t_path& GetPath(int i) const { return m_items[i]->GetPath(); }
  e_dir GetDirType(int i) const { return m_items[i]->GetDir(); }
  // The folder of the first item matching text, else e_none.
  e_dir GetDirType(const char16_t* text, e_MatchExtention mode) const;
  // Appends copies of other's items (with unique, only those whose name is
  // not yet listed), then sorts the list by name.
  void Merge(const t_userFileList& other, bool unique);

 private:
  itl::ImmSimpleArray<t_item*, ItemEqualHelper, itl::ImmPlexAllocDefault> m_items;
};
