/*
 * Serialises cell-dictionary work across threads and processes through one shared named mutex; the
 * first Lock creates it under a local guard.
 */
#include "cell/t_scdLock.h"
#include "base/n_crossProcessNames.h"

#include <mutex>

namespace {

t_mutex s_scdMutex(6);

}  // namespace

bool t_scdLock::Lock(t_error& err) {
  static std::mutex opening;
  {
    std::lock_guard<std::mutex> guard(opening);
    if (!s_scdMutex.IsValid() && !s_scdMutex.Create(err, n_crossProcessNames::c_cellListMutex))
      return err << u"细胞词库锁创建失败";
  }
  return m_locker.Lock(err, s_scdMutex);
}
