// The builder of the super-jianpin network: every single key is read as its
// own syllable through all its key-map readings (abbreviated or not). A stack
// object of one conversion step; the caller holds the shared-memory lock.
#pragma once

#include "base/t_error.h"
#include "pinyin/t_pyNetwork.h"

class t_pyNetMakerForSuperJP {
 public:
  t_pyNetMakerForSuperJP(t_error& err, t_heap& heap, const t_lockerMemSharable& lock, const char16_t* keys,
                         int keyCount);

  t_pyNetwork& GetNetwork() { return m_net; }
  const t_pyNetwork& GetNetwork() const { return m_net; }

 private:
  void CreatePyNetwork(t_error& err, const t_lockerMemSharable& lock, const char16_t* keys);
  void CalcPrForeBack();

  t_pyNetwork m_net;
};
