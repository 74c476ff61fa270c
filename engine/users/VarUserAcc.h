// One account of the accounts file: id, 16-byte local password hash, user
// name and nick name, stored in that order in their value byte forms. Lives
// in the accounts file's heap (or a caller's); texts set with a heap are
// copied into it, without one the caller's pointer is kept. One thread at a
// time, under the user locks.
#pragma once

#include "users/VarSimple.h"
#include "users/VarSimpleArray.h"
#include "users/VarStringW.h"

class VarUserAcc {
 public:
  unsigned int GetUserId() const { return static_cast<unsigned int>(m_id.Get()); }
  void SetUserId(const unsigned int& id) { m_id.SetValue(static_cast<int>(id)); }
  const char16_t* GetUserName() const { return m_name.Get(); }
  void SetUserName(const char16_t* name, t_heap* heap) { m_name.SetValue(name, heap); }
  const char16_t* GetUserNick() const { return m_nick.Get(); }
  void SetUserNick(const char16_t* nick, t_heap* heap) { m_nick.SetValue(nick, heap); }
  const unsigned char* GetLocalPasswd() const { return m_localPasswd.GetValue(nullptr); }
  void SetLocalPasswd(const unsigned char* hash, t_heap* heap) { m_localPasswd.SetValue(hash, heap); }

  // The four fields in order; the bytes consumed, or -1 at the first field
  // that is malformed.
  int Load(const void* data, unsigned long length, t_heap* heap);
  int Save(void* out) const;
  // A copy in heap with its own copies of the texts; null without memory.
  VarUserAcc* Dup(t_heap* heap) const;

 private:
  VarSimple<int, 0> m_id;
  VarSimpleArray<unsigned char, 16ul> m_localPasswd;
  VarStringW m_name;
  VarStringW m_nick;
};
