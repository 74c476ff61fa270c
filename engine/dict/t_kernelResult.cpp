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
