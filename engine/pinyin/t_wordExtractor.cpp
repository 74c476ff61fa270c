/*
 * Seeds the stream with one candidate per syllable-string arc of the bundle, built according to
 * its dictionary source, and supplies Advance, the step from a candidate to the next word of its
 * arc. System and jianpin arcs can yield several words in turn; a user or extension arc yields its
 * single best word and nothing more. Seeding stops as soon as no free record is left.
 */
#include "pinyin/t_wordExtractor.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "base/lstring.h"
#include "dict/t_extDict_ng.h"
#include "dict/t_sysDict.h"
#include "dict/t_usrDict.h"
#include "dict/t_usrFreqer.h"
#include "pinyin/t_pysArc.h"
#include "pinyin/t_pysBundle.h"

t_wordExtractor::t_wordExtractor(t_lockerMemSharable& lock, int wanted, const t_pysBundle& bundle, t_heap& heap,
                                 t_usrFreqer& freqer)
    : t_wordStream(heap, wanted, bundle),
      m_sysDict(t_sysDict::Instance()),
      m_usrDict(t_usrDict::GetInstance(nullptr)),
      m_extDict(*t_extDict_ng::GetInstance()),
      m_lock(lock),
      m_freqer(freqer) {
  initTopPyss();
}

void t_wordExtractor::initTopPyss() {
  for (t_pysArc* arc = m_bundle.m_arcs; arc != nullptr; arc = arc->m_next) {
    t_wordInPys* w = FreeRecord();
    // With no record left, the remaining arcs get no candidate.
    if (w == nullptr) return;
    bool built = false;
    switch (arc->m_source) {
      case kDictSourceSys:
        built = buildSys(arc, *w);
        break;
      case kDictSourceSysJp:
        built = buildJp(arc, *w);
        break;
      case kDictSourceUsr:
        built = buildUsr(arc, *w);
        break;
      case kDictSourceExt:
        built = buildExt(arc, *w);
        break;
      // Address words are not lattice material.
      default:
        break;
    }
    if (!built) continue;
    w->m_arc = arc;
    Offer();
  }
}

bool t_wordExtractor::buildSys(t_pysArc* arc, t_wordInPys& w) { return ReadSys(m_sysDict, arc->m_id, w); }

bool t_wordExtractor::buildJp(t_pysArc* arc, t_wordInPys& w) {
  const s_jpData* records = arc->JpData();
  // The arc's m_syllables bounds the record index here, as in Advance: with 3 records the words
  // are indexes 0, 1 and 2.
  if (records == nullptr || arc->m_syllables < 1) return false;
  // m_wordId carries the record index, which JpWordText in the word-list maker reads back.
  w.m_index = 0;
  w.m_wordId = 0;
  w.m_sysId = -1;
  w.m_cost = static_cast<int16_t>(records[0].get_freq());
  w.m_gramId = records[0].GetGramId();
  w.m_more = arc->m_syllables >= 2;
  w.m_source = kDictSourceSysJp;
  return true;
}

bool t_wordExtractor::buildUsr(t_pysArc* arc, t_wordInPys& w) {
  // An arc whose syllable string is shorter than 2 characters gives no user word.
  if (m_usrDict == nullptr || n_lstring::GetTcharLen(arc->m_pys) < 2) return false;
  int32_t ids[t_usrDict::c_maxWords];
  uint16_t flags[t_usrDict::c_maxWords];
  int32_t freqs[t_usrDict::c_maxWords];
  m_freqer.SetBWord(true);
  const int n = m_usrDict->GetWord(m_lock, m_freqer, arc->m_id, ids, flags, freqs, t_usrDict::c_maxWords);
  int best = -1;
  int bestSysOffset = -1;
  for (int i = 0; i < n; ++i) {
    // Highest frequency wins; on a tie, a word the system dictionary lacks replaces the held one,
    // while a tied word the system holds keeps the earlier pick.
    if (best >= 0 && freqs[i] < freqs[best]) continue;
    int sysIndex = 0, sysOffset = -1, sysGram = 0;
    const bool inSys =
        m_sysDict.FindPysWord(arc->m_pys, m_usrDict->GetWordLstr(m_lock, ids[i]), sysIndex, sysOffset, sysGram);
    if (best >= 0 && freqs[i] == freqs[best] && inSys) continue;
    best = i;
    bestSysOffset = inSys ? sysOffset : -1;
  }
  if (best < 0) return false;
  // User words rank by negated frequency, ahead of every dictionary cost.
  w.m_cost = static_cast<int16_t>(-std::clamp<int32_t>(freqs[best], 0, INT16_MAX));
  w.m_wordId = ids[best];
  w.m_sysId = bestSysOffset;
  w.m_gramId = 0;
  w.m_more = false;
  w.m_index = arc->m_id;
  w.m_source = kDictSourceUsr;
  return true;
}

bool t_wordExtractor::buildExt(t_pysArc* arc, t_wordInPys& w) {
  const ExtDictFile_CandIndex_ng* first = nullptr;
  const int n = m_extDict.GetWord(m_lock, arc->m_id, first);
  int best = -1;
  ExtDictFile_CandIndex_ng top{};
  for (int i = 0; i < n; ++i) {
    const auto cand = n_extDictFile::LoadCand(first, i);
    // Highest priority wins, then highest frequency; a full tie keeps the earlier candidate.
    if (best >= 0 && (cand.ext.priority < top.ext.priority ||
                      (cand.ext.priority == top.ext.priority && cand.ext.freq <= top.ext.freq)))
      continue;
    best = i;
    top = cand;
  }
  if (best < 0) return false;
  const unsigned char* word = m_extDict.GetWordData(m_lock, top.wordOffset);
  if (word == nullptr) return false;
  int sysIndex = 0, sysOffset = -1, sysGram = 0;
  if (m_sysDict.FindPysWord(arc->m_pys, word, sysIndex, sysOffset, sysGram)) {
    // A word the system dictionary already scores well stays with it.
    if (sysGram >= 1) return false;
    int offset = 0, gram = 0;
    uint16_t cost = 0;
    bool more = false;
    // Also rejected when the system cost beats the adjustment: with scoreAdjust 0, a system cost
    // of 800 rejects and 1200 keeps; with scoreAdjust 1500, a cost of 1200 rejects.
    if (m_sysDict.GetWord(sysIndex, offset, cost, gram, more) &&
        ((top.ext.scoreAdjust <= 0 && cost < 1000) || static_cast<float>(cost) < top.ext.scoreAdjust))
      return false;
  }
  w.m_cost = 1000;
  w.m_wordId = top.wordOffset;
  w.m_sysId = sysOffset;
  // Priority and frequency travel in m_gramId and m_index; fillWord compares them to keep one
  // extension word per bundle.
  w.m_gramId = top.ext.priority;
  w.m_index = top.ext.freq;
  w.m_more = false;
  w.m_source = kDictSourceExt;
  return true;
}

bool t_wordExtractor::Advance(t_wordInPys& top) {
  if (top.m_source == kDictSourceSys) return ReadSys(m_sysDict, top.m_index + 1, top);
  // User and extension candidates have no successor.
  if (top.m_source != kDictSourceSysJp) return false;
  const int index = top.m_index + 1;
  // Past the last record the jianpin arc is exhausted; m_more stays true only while a further
  // record exists.
  if (index >= top.m_arc->m_syllables) return false;
  const s_jpData& record = top.m_arc->JpData()[index];
  top.m_index = index;
  top.m_wordId = index;
  top.m_cost = static_cast<int16_t>(record.get_freq());
  top.m_gramId = record.GetGramId();
  top.m_more = index < top.m_arc->m_syllables - 1;
  top.m_sysId = -1;
  return true;
}
