// The builder of every ordinary conversion's syllable network: reads every
// run of keys the key map knows, adds abbreviated readings only where no full
// reading reaches, computes the probabilities and, in strict mode, prunes
// what lies on no complete reading. A stack object of one conversion step;
// the caller holds the global shared-memory lock.
#pragma once

#include <climits>
#include <cstddef>
#include <string>
#include <vector>

#include "base/t_error.h"
#include "pinyin/t_keyMapCache.h"
#include "pinyin/t_pyNetwork.h"

class t_pyNetNormalMaker {
 public:
  // Builds the network over the keys at once; letter arcs are added in
  // tolerant mode. bHopUnreached lets unreached positions before the reach
  // be expanded (double pinyin). A cache, when given, answers the key-map
  // look-ups.
  t_pyNetNormalMaker(t_error& err, t_heap& heap, t_lockerMemSharable& lock, const char16_t* keys, int keyCount,
                     bool bTolerant, bool bHopUnreached, t_keyMapCache* cache = nullptr);

  t_pyNetwork& GetNetwork() { return m_net; }
  const t_pyNetwork& GetNetwork() const { return m_net; }

  // Most key-map readings fetched for one key; longest key of the key map.
  static constexpr int c_maxReadings = t_keyMapCache::c_maxReadings;
  static constexpr int c_maxKeyLen = t_keyMapCache::c_maxKeyLen;

  // The running state of the forward pass before a position.
  struct t_passState {
    int reach = 0;
    int fullEnd = 0;
  };
  // One reading as the strict measure keeps it.
  struct t_flatArc {
    int start;
    int end;
    float weight;
  };
  // A position's readings end at most this far after it (no separators).
  static constexpr int c_window = c_maxKeyLen + 1;
  // The strict forward pass over some keys with its state before every
  // position, so that measuring keys that share a prefix with them resumes
  // near the first difference. Empty for keys with a separator.
  struct t_strictPass {
    struct t_mark {
      t_passState state;
      size_t arcs = 0;              // readings of the positions before
      double ahead[c_window] = {};  // forward probabilities of the next nodes
    };
    std::u16string keys;
    std::vector<double> fore;
    std::vector<double> back;  // best step product from each node to the end
    std::vector<t_flatArc> arcs;
    std::vector<t_mark> marks;
  };
  static void RecordStrict(t_error& err, const t_lockerMemSharable& lock, const char16_t* keys, int keyCount,
                           t_keyMapCache* cache, t_strictPass& out);

  // What a strict build over the keys (not tolerant, no hops) reports at
  // its end, found without building the network: GetPrFore(keyCount) and
  // CalcLenOfShortPathToEnd() (INT_MAX when no complete reading survives).
  // With a recorded pass, the positions the keys share with it are not read
  // again.
  struct t_strictEnd {
    double prFore = 0;
    int shortPath = INT_MAX;
  };
  static t_strictEnd MeasureStrict(t_error& err, const t_lockerMemSharable& lock, const char16_t* keys, int keyCount,
                                   t_keyMapCache* cache, const t_strictPass* typed = nullptr);

  // Whether a strict build over the keys surely ends with a forward
  // probability of at most `floor`, told from the keys up to where the pass
  // is in step with the recorded one again (the same keys ahead, the same
  // state and the same reached nodes), past which the end is bounded by the
  // recorded backward probabilities. False when it cannot tell: an edit of
  // a few keys is then measured in full only when it may beat the floor.
  static bool EndsAtMost(t_error& err, const t_lockerMemSharable& lock, const char16_t* keys, int keyCount,
                         t_keyMapCache* cache, const t_strictPass& typed, double floor);

 private:
  void DoParse(t_error& err, t_lockerMemSharable& lock, const char16_t* keys, bool bSingleKey, bool bHopUnreached);
  void CreatePyNetworkHopCoverable(t_error& err, const t_lockerMemSharable& lock, const char16_t* keys, bool bSingleKey,
                                   bool bHopUnreached);
  void InitPrFore();
  void PurgeUnusedArc();
  void RemoveDeleted();

  t_pyNetwork m_net;
  bool m_bTolerant;
  t_keyMapCache* m_cache;
};
