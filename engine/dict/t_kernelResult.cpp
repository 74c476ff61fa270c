#include "dict/t_kernelResult.h"

std::atomic<t_kernelResult*> t_kernelResult::m_pInstance{nullptr};

t_kernelResult* t_kernelResult::GetInstance() {
  t_kernelResult* current = m_pInstance.load();
  if (current != nullptr) return current;
  auto* made = new t_kernelResult();
  if (m_pInstance.compare_exchange_strong(current, made)) return made;
  delete made;
  return current;
}

void t_kernelResult::DestroyInstance() { delete m_pInstance.exchange(nullptr); }

void t_kernelResult::SetLoadError(const char16_t* file, const char16_t* reason) {
  m_loadError.clear();
  if (file != nullptr && file[0] != 0) {
    m_loadError = file;
    m_loadError += u": ";
  }
  if (reason != nullptr) m_loadError += reason;
}
