/*
 * Keeps the process-wide result object in a singleton that lives until DestroyInstance, and builds
 * the load-error text.
 */
#include "dict/t_kernelResult.h"

#include "base/t_singleton.h"

namespace {

using t_kernelResultHolder = t_singleton<t_kernelResult, e_singletonLife::untilDestroy>;

}  // namespace

t_kernelResult* t_kernelResult::GetInstance() {
  return &t_kernelResultHolder::Get([] { return new t_kernelResult(); });
}

void t_kernelResult::DestroyInstance() { t_kernelResultHolder::Destroy(); }

void t_kernelResult::SetLoadError(const char16_t* file, const char16_t* reason) {
  m_loadError.clear();
  // A null or empty file name leaves the reason alone; both null leave the text empty.
  if (file != nullptr && file[0] != 0) {
    m_loadError = file;
    m_loadError += u": ";
  }
  if (reason != nullptr) m_loadError += reason;
}
