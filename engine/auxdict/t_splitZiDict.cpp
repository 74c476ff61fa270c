/*
 * Holds the process-wide split-character table, read on the first Instance call from the system
 * folder. Queries test the bit filter before a binary search of the sorted records.
 */
#include "auxdict/t_splitZiDict.h"

#include "base/ZVos.h"
#include "base/t_singleton.h"

namespace {

using t_splitZiDictHolder = t_singleton<t_splitZiDict, e_singletonLife::untilDestroy>;

}  // namespace

t_splitZiDict* t_splitZiDict::Instance() {
  return &t_splitZiDictHolder::Get([] {
    const char16_t* system = ZVGetSystemDictPath();
    return new t_splitZiDict(system != nullptr ? t_path(system, u"ruzu_splitzi.bin") : t_path());
  });
}

void t_splitZiDict::DestroyInstance() { t_splitZiDictHolder::Destroy(); }

t_splitZiDict::t_splitZiDict(const t_path& path) {
  t_error err;
  // Load errors go to a local t_error and are dropped, leaving the table empty.
  if (!path.IsEmpty()) m_data.Load(err, path);
}

bool t_splitZiDict::Query(t_error& err, const int16_t* ids, uint8_t count, const t_splitZiItem*& item) const {
  item = nullptr;
  // Counts of 0 or 5 and more return no item without a search.
  if (ids == nullptr || count == 0 || count >= 5) return t_error::SUCCEED();
  if (!m_data.isHitFilter(ids, count)) return t_error::SUCCEED();
  return m_data.BisearchQuery(err, ids, count, item);
}
