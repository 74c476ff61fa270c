// t_adjustedConvertor: the corrected-input pass. When the input adjuster
// finds a better reading of a mistyped composition, the corrected letters
// are converted on the side (through the driver's own passes) and their
// best candidate is merged into the candidate list marked as adjusted.
// Borrows the driver's heap, pools and passes for one call; conversion
// thread only, under the caller's shared-memory lock.
#pragma once

#include <cstdint>

#include "base/t_error.h"
#include "base/t_heap.h"
#include "dict/t_candEntry.h"
#include "pinyin/i_objectBuffer.h"
#include "pinyin/i_pyPassRunner.h"

class t_arrayWord;
class t_entryDecorator;
class t_gramAdaptor;
class t_lockerMemSharable;
class t_pyNetwork;
class t_usrFreqer;
struct t_convertPyParams;
struct t_pysArc;
struct t_pysBundle;

class t_adjustedConvertor {
 public:
  // A corrected sentence competes with this much added to its cost.
  static constexpr int16_t c_sentencePenalty = 25;

  t_adjustedConvertor(t_heap& heap, i_pyPassRunner& passes, t_usrFreqer& freqer, t_entryDecorator* decorator,
                      i_objectBuffer<t_pysBundle>& bundles, i_objectBuffer<t_pysArc>& arcs, bool script)
      : m_heap(heap),
        m_passes(passes),
        m_freqer(freqer),
        m_decorator(decorator),
        m_bundles(bundles),
        m_arcs(arcs),
        m_script(script) {}

  // Corrects params' composition (net is its network), converts the
  // correction and merges its best candidate into list; true when one was
  // taken. out only backs the side list and is never written. params is
  // unchanged on return.
  bool convertAdjusted(t_error& err, t_lockerMemSharable& lock, const t_convertPyParams& params, t_candEntry** out,
                       const t_gramAdaptor& gram, const t_pyNetwork& net, t_arrayWord& list, bool cautious);

  // Corrected-input attempts of the process.
  static int32_t GetTryAdjustNum() { return s_cTryAdjust; }

 private:
  t_heap& m_heap;
  i_pyPassRunner& m_passes;
  t_usrFreqer& m_freqer;
  t_entryDecorator* m_decorator;
  i_objectBuffer<t_pysBundle>& m_bundles;
  i_objectBuffer<t_pysArc>& m_arcs;
  bool m_script;

  static int32_t s_cTryAdjust;
};
