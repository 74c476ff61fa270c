/*
 * Holds the syllable spellings as a sorted, duplicate-free list, so a spelling's position serves
 * as its pinyin id and FindId can use a binary search. A list built from given spellings is sorted
 * by the class itself. A list loaded from the pinyin table must already be in strict order, so
 * that the table's ids and the positions agree.
 */
#include "t_pySpellings.h"

#include <algorithm>

#include "dict/t_sysCopusPy.h"

t_pySpellings::t_pySpellings(std::vector<std::u16string> spellings) : m_spellings(std::move(spellings)) { Normalise(); }

// Sorting by 16-bit units puts equal spellings next to each other, which is what lets unique drop
// every duplicate.
void t_pySpellings::Normalise() {
  std::erase_if(m_spellings, [](const std::u16string& s) { return s.empty(); });
  std::sort(m_spellings.begin(), m_spellings.end());
  m_spellings.erase(std::unique(m_spellings.begin(), m_spellings.end()), m_spellings.end());
}

// The held list is replaced only after every spelling has passed, so any failure leaves it
// unchanged.
bool t_pySpellings::LoadPyTable(t_error& err, const t_sysCopusPy& table) {
  const int count = t_sysCopusPy::HzPyCount();
  if (table.Count() < count) return err << u"音节表尚未加载";
  std::vector<std::u16string> spellings;
  spellings.reserve(static_cast<size_t>(count));
  for (int id = 0; id < count; ++id) {
    const char16_t* text = table.Sz(static_cast<int16_t>(id));
    if (text == nullptr || text[0] == 0) return err << u"音节表无效";
    // Positions are ids: the order must already be the sorted one.
    if (!spellings.empty() && !(spellings.back() < text)) return err << u"音节表无效";
    spellings.emplace_back(text);
  }
  m_spellings = std::move(spellings);
  return true;
}

const char16_t* t_pySpellings::GetSpelling(int id) const {
  if (id < 0 || id >= GetCount()) return nullptr;
  return m_spellings[static_cast<size_t>(id)].c_str();
}

// The heterogeneous comparator searches with the view directly. A spelling that is only a prefix
// of a stored one finds that one as its lower bound and is rejected by the exact comparison.
int t_pySpellings::FindId(std::u16string_view spelling) const {
  auto it = std::lower_bound(m_spellings.begin(), m_spellings.end(), spelling,
                             [](const std::u16string& a, std::u16string_view b) { return a < b; });
  if (it == m_spellings.end() || *it != spelling) return -1;
  return static_cast<int>(it - m_spellings.begin());
}
