#include "auxdict/t_splitZiDict.h"

#include "base/ZVos.h"

t_splitZiDict* volatile t_splitZiDict::m_pInstance = nullptr;

t_splitZiDict* t_splitZiDict::Instance() {
  if (m_pInstance != nullptr) return m_pInstance;
  const char16_t* system = ZVGetSystemDictPath();
  auto* made = new t_splitZiDict(system != nullptr ? t_path(system, u"ruzu_splitzi.bin") : t_path());
  void* previous = ZVInterlockedCompareExchangePointer(reinterpret_cast<void* volatile*>(&m_pInstance), made, nullptr);
  if (previous != nullptr) {
    delete made;
    return static_cast<t_splitZiDict*>(previous);
  }
  return made;
}

void t_splitZiDict::DestroyInstance() {
  delete m_pInstance;
  m_pInstance = nullptr;
}

t_splitZiDict::t_splitZiDict(const t_path& path) {
  t_error err;
  if (!path.IsEmpty()) m_data.Load(err, path);
}

bool t_splitZiDict::Query(t_error& err, const int16_t* ids, uint8_t count, const t_splitZiItem*& item) const {
  item = nullptr;
  if (ids == nullptr || count == 0 || count >= 5) return t_error::SUCCEED();
  if (!m_data.isHitFilter(ids, count)) return t_error::SUCCEED();
  return m_data.BisearchQuery(err, ids, count, item);
}
