#include "t_pySpellings.h"

#include <algorithm>

#include "base/t_fileText.h"

t_pySpellings::t_pySpellings(std::vector<std::u16string> spellings) : m_spellings(std::move(spellings)) {
  Normalise();
}

void t_pySpellings::Normalise() {
  std::erase_if(m_spellings, [](const std::u16string& s) { return s.empty(); });
  std::sort(m_spellings.begin(), m_spellings.end());
  m_spellings.erase(std::unique(m_spellings.begin(), m_spellings.end()), m_spellings.end());
}

bool t_pySpellings::LoadText(t_error& err, const t_path& path) {
  t_fileTextRead reader;
  if (!reader.Open(err, path, nullptr, 936)) return err << u"读取音节表失败";
  std::vector<std::u16string> spellings;
  while (const char16_t* line = reader.GetNextLine(true)) {
    if (line[0] == 0 || line[0] == u';' || line[0] == u'#') continue;
    spellings.emplace_back(line);
  }
  m_spellings = std::move(spellings);
  Normalise();
  return true;
}

const char16_t* t_pySpellings::GetSpelling(int id) const {
  if (id < 0 || id >= GetCount()) return nullptr;
  return m_spellings[static_cast<size_t>(id)].c_str();
}

int t_pySpellings::FindId(std::u16string_view spelling) const {
  auto it = std::lower_bound(m_spellings.begin(), m_spellings.end(), spelling,
                             [](const std::u16string& a, std::u16string_view b) { return a < b; });
  if (it == m_spellings.end() || *it != spelling) return -1;
  return static_cast<int>(it - m_spellings.begin());
}
