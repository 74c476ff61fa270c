/*
 * Reads and writes an account as its four fields back to back, each starting where the previous
 * one ended, and duplicates an account with heap-owned copies of its texts.
 */
#include "users/VarUserAcc.h"

int VarUserAcc::Load(const void* data, unsigned long length, t_heap* heap) {
  VarBase* const fields[] = {&m_id, &m_localPasswd, &m_name, &m_nick};
  unsigned long used = 0;
  for (VarBase* field : fields) {
    // Each field gets only the bytes left after those before it; for example, a length of 30 after
    // a 4-byte id and a 16-byte hash leaves 10 for the name.
    const int n = field->Load(static_cast<const unsigned char*>(data) + used, length - used, heap);
    if (n < 0) return -1;
    used += static_cast<unsigned long>(n);
  }
  return static_cast<int>(used);
}

int VarUserAcc::Save(void* out) const {
  const VarBase* const fields[] = {&m_id, &m_localPasswd, &m_name, &m_nick};
  int size = 0;
  for (const VarBase* field : fields) {
    size += field->Save(out != nullptr ? static_cast<unsigned char*>(out) + size : nullptr);
  }
  return size;
}

VarUserAcc* VarUserAcc::Dup(t_heap* heap) const {
  if (heap == nullptr) return nullptr;
  VarUserAcc* copy = heap->New<VarUserAcc>();
  if (copy == nullptr) return nullptr;
  copy->SetUserId(GetUserId());
  copy->SetLocalPasswd(GetLocalPasswd(), nullptr);
  copy->SetUserName(GetUserName(), heap);
  copy->SetUserNick(GetUserNick(), heap);
  // A text that was set but could not be copied makes the whole copy fail.
  if ((GetUserName() != nullptr && copy->GetUserName() == nullptr) ||
      (GetUserNick() != nullptr && copy->GetUserNick() == nullptr)) {
    return nullptr;
  }
  return copy;
}
