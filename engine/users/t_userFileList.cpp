/*
 * Each item holds a path, the folder it was found in and its short name without extension, which
 * is the sort key. The list owns its item pointers. Merge copies items in and re-sorts. Look-ups
 * match the whole file name, or the name up to the first dot, ignoring case.
 */
#include "users/t_userFileList.h"

#include <algorithm>

#include "base/crt.h"

t_userFileList::t_item::t_item(e_dir dir, const t_path& path) : m_dir(dir), m_path(path) {
  // The name is derived once and then used for both sorting and equality.
  m_path.GetShortNameWithoutType(m_name);
}

int t_userFileList::t_item::CompareQSort(const t_item* a, const t_item* b) {
  // Unlike Match, this comparison is case-sensitive: "B" (0x42) sorts before "a" (0x61).
  return crt_wcscmp(a->m_name.sz(), b->m_name.sz());
}

bool t_userFileList::t_item::EndFilename(char16_t unit, e_MatchExtention mode) {
  // In mode 1, "abc.txt" and "ABC.dat" match because both end at '.'. In mode 0 they differ at 't'
  // against 'd'.
  return unit == 0 || (unit == u'.' && mode == e_matchNoExtension);
}

bool t_userFileList::t_item::Match(const char16_t* text, e_MatchExtention mode) const {
  const char16_t* name = m_path.GetShortName();
  if (text == nullptr || name == nullptr) return false;
  for (;; ++text, ++name) {
    const bool endText = EndFilename(*text, mode);
    const bool endName = EndFilename(*name, mode);
    // Both names must end at the same step: "ab" against "abc" fails because only one has ended.
    if (endText || endName) return endText && endName;
    if (s_tolower16(*text) != s_tolower16(*name)) return false;
  }
}

void t_userFileList::t_item::CombineDir(e_dir dir) {
  // Only a user/system pair combines; the same folder twice or e_none leaves m_dir unchanged.
  if (m_dir == t_userFile::e_user && dir == t_userFile::e_sys) m_dir = t_userFile::e_userThenSys;
  if (m_dir == t_userFile::e_sys && dir == t_userFile::e_user) m_dir = t_userFile::e_sysThenUser;
}

t_userFileList::~t_userFileList() {
  for (int i = 0; i < m_items.size(); ++i) delete m_items[i];
}

bool t_userFileList::Open(t_error&, e_dir, const char16_t*, std::uint32_t) { return true; }

t_userFile::e_dir t_userFileList::GetDirType(const char16_t* text, e_MatchExtention mode) const {
  for (int i = 0; i < m_items.size(); ++i) {
    if (m_items[i]->Match(text, mode)) return m_items[i]->GetDir();
  }
  return t_userFile::e_none;
}

void t_userFileList::Merge(const t_userFileList& other, bool unique) {
  for (int i = 0; i < other.m_items.size(); ++i) {
    const t_item* item = other.m_items[i];
    // find compares through ItemEqualHelper, so uniqueness goes by name without extension: "a.txt"
    // and "a.dat" count as the same file.
    if (unique && m_items.find(const_cast<t_item*>(item)) >= 0) continue;
    t_item* copy = item->Dupe();
    // When the append fails, the copy is deleted and the item is left out.
    if (!m_items.push_back(copy)) delete copy;
  }
  // Lists of fewer than two items skip the sort, which also avoids taking the first element's
  // address on an empty list. std::sort is not stable, so items with equal names may change order.
  if (m_items.size() < 2) return;
  t_item** first = &m_items[0];
  std::sort(first, first + m_items.size(),
            [](const t_item* a, const t_item* b) { return t_item::CompareQSort(a, b) < 0; });
}
