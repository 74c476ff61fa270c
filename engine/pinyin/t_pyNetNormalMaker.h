// The builder of every ordinary conversion's syllable network: reads every
// run of keys the key map knows, adds abbreviated readings only where no full
// reading reaches, computes the probabilities and, in strict mode, prunes
// what lies on no complete reading. A stack object of one conversion step;
// the caller holds the global shared-memory lock.
#pragma once

#include "base/t_error.h"
#include "pinyin/t_pyNetwork.h"

class t_pyNetNormalMaker {
 public:
  // Builds the network over the keys at once; letter arcs are added in
  // tolerant mode. bHopUnreached lets unreached positions before the reach
  // be expanded (double pinyin).
  t_pyNetNormalMaker(t_error& err, t_heap& heap, t_lockerMemSharable& lock, const char16_t* keys, int keyCount,
                     bool bTolerant, bool bHopUnreached);

  t_pyNetwork& GetNetwork() { return m_net; }
  const t_pyNetwork& GetNetwork() const { return m_net; }

  // Most key-map readings fetched for one key.
  static constexpr int c_maxReadings = 80;
  // Longest key of the key map.
  static constexpr int c_maxKeyLen = 7;

 private:
  void DoParse(t_error& err, t_lockerMemSharable& lock, const char16_t* keys, bool bSingleKey, bool bHopUnreached);
  void CreatePyNetworkHopCoverable(t_error& err, const t_lockerMemSharable& lock, const char16_t* keys,
                                   bool bSingleKey, bool bHopUnreached);
  void InitPrFore();
  void PurgeUnusedArc();
  void RemoveDeleted();

  t_pyNetwork m_net;
  bool m_bTolerant;
};
