/*
 * Runs one corrected-input attempt. The input adjuster yields edited letters and a copied network,
 * the driver's pinyin and phrase passes convert them into a side list holding one record per part,
 * and that list's frequency part is merged into the caller's list. It gives up when no edit is
 * found or the passes find no reading.
 */
#include "pinyin/t_adjustedConvertor.h"

#include "base/t_shareMem.h"
#include "dict/t_usrDict.h"
#include "pinyin/n_adjustType.h"
#include "pinyin/t_arrayWord.h"
#include "pinyin/t_convertPyParams.h"
#include "pinyin/t_entryLoader.h"
#include "pinyin/t_inputAdjuster.h"
#include "pinyin/t_pyNetByCopy.h"
#include "pinyin/t_pysList.h"
#include "pinyin/t_pysListMaker.h"

int32_t t_adjustedConvertor::s_cTryAdjust = 0;

namespace {

constexpr int c_listPositions = 100;

int Length(const char16_t* text) {
  int n = 0;
  while (text[n] != 0) ++n;
  return n;
}

// "adj:" + kind + "_" + letters as a heap string; null when the heap is out.
const char16_t* AdjustLabel(t_heap& heap, int type, const char16_t* letters) {
  const char16_t* abbr = n_adjustType::GetAdjustTypeAbbr(type);
  const int n = Length(letters);
  // Units are 4 for the prefix, the abbreviation's fixed length, 1 for '_', the letters and 1 for
  // the terminator; 3 letters give 9 plus the abbreviation.
  const int units = 4 + n_adjustType::LenOfAdjustTypeAbbr + 1 + n + 1;
  auto* out = static_cast<char16_t*>(heap.Malloc(sizeof(char16_t) * static_cast<size_t>(units)));
  if (out == nullptr) return nullptr;
  int k = 0;
  for (const char16_t* p = u"adj:"; *p != 0; ++p) out[k++] = *p;
  for (int i = 0; i < n_adjustType::LenOfAdjustTypeAbbr; ++i) out[k++] = abbr[i];
  out[k++] = u'_';
  for (int i = 0; i < n; ++i) out[k++] = letters[i];
  out[k] = 0;
  return out;
}

}  // namespace

bool t_adjustedConvertor::convertAdjusted(t_error& err, t_lockerMemSharable& lock, const t_convertPyParams& params,
                                          t_candEntry** out, const t_gramAdaptor& gram, const t_pyNetwork& net,
                                          t_arrayWord& list, bool cautious) {
  ++s_cTryAdjust;
  t_pyNetByCopy copy(m_heap);
  char16_t* letters = nullptr;
  int offset = 0;
  e_adjustType type = adjNone;
  if (!t_inputAdjuster::AdjustInput(m_heap, lock, params.m_szInput, params.m_cInput, net, cautious, letters, copy,
                                    offset, type))
    return false;
  // The sign of offset tells a dropped or an added letter: 6 typed letters give 5 when offset > 0
  // and 7 when it is below 0.
  const int correctedLen = offset == 0 ? params.m_cInput : offset > 0 ? params.m_cInput - 1 : params.m_cInput + 1;

  t_arrayWord corrected(lock, out, 0, 1, static_cast<uint32_t>(params.m_nMaxWordCand), params.m_szFilter, m_heap);
  if (!corrected.BeReady()) return false;
  // A failed deleted-word check only clears the error, and the conversion goes on without that
  // filter.
  if (!corrected.EnableDelFilter(err, lock)) err.Reset();

  t_pysList pysList(c_listPositions, m_bundles, m_arcs);
  t_entryLoader loader(m_heap, lock, m_freqer, params.m_idLastGram, gram, corrected, !params.m_bNoUsrDict, m_decorator);
  // The passes read the composition from the parameters: hand them the
  // corrected letters on a copy, so the caller's stay as they were.
  t_convertPyParams side = params;
  side.m_szInput = letters;
  side.m_cInput = copy.GetNetwork().CountNode();
  m_passes.RunPurePy(lock, side, copy.GetNetwork(), pysList, loader, corrected);
  if (!pysList.HasPys()) return false;

  // The phrase pass runs only when no loaded word with characters reaches the end of the corrected
  // letters.
  if (loader.GetMaxPosWordWithHz() < correctedLen && !params.m_bNoPhrase) {
    t_pysListMaker maker(m_heap, pysList, copy.GetNetwork(), lock, letters);
    m_passes.RunPhrase(lock, pysList, maker, side, correctedLen, corrected);
  }

  t_candEntry** entries = nullptr;
  const int n = corrected.CopyOutFreqEntryPtrArray(m_heap, entries);
  // Only the leading records with m_prPos of at least 1.0 are visited; a realType 4 record among
  // them has its sysFreq raised, which lessens its chance in the merge's cost test against the
  // list's top.
  for (int i = 0; i < n && entries[i]->m_prPos >= 1.0; ++i)
    if (entries[i]->m_realType == 4)
      entries[i]->m_sysFreq = static_cast<int16_t>(entries[i]->m_sysFreq + c_sentencePenalty);
  if (offset != 0) t_inputAdjuster::AdjustSegsForVirtualKey(m_heap, corrected, offset);

  const bool merged = list.MergeFreqEntryIfBigger(corrected, false, n_adjustType::IsToLowPosAdjType(type), cautious);
  if (merged && m_script)
    for (int i = 0; i < n; ++i) entries[i]->m_szScript = AdjustLabel(m_heap, type, letters);
  return merged;
}
