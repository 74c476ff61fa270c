#include "pinyin/t_bigramPhrase.h"

#include <algorithm>
#include <cstdint>

#include "base/lstring.h"
#include "dict/t_extDict_ng.h"
#include "dict/t_gramInfo.h"
#include "dict/t_sysDict.h"
#include "dict/t_usrDict.h"
#include "pinyin/t_pysArc.h"

namespace {

constexpr int kUnreached = 1000000;
constexpr int kNoBigram = 350;
// Charged once per word of a sentence, so that of two readings of the same
// keys with nearly the same probability the one of fewer words wins.
constexpr int kWordPenalty = 60;

int StartOf(const t_wordArc* arc) { return arc->m_pysArc != nullptr ? arc->m_pysArc->m_start : 0; }
int LogWeightOf(const t_wordArc* arc) { return arc->m_pysArc != nullptr ? arc->m_pysArc->m_logWeight : 0; }

// A running best sentence at one node.
struct t_running {
  int cost = kUnreached;
  t_wordArc* last = nullptr;
  t_wordArc* prev = nullptr;
  bool found = false;
};

void Put16(unsigned char* p, int value) {
  p[0] = static_cast<unsigned char>(value);
  p[1] = static_cast<unsigned char>(value >> 8);
}

}  // namespace

t_bigramPhrase::t_bigramPhrase(t_wordList& wordList, const t_gramInfo& gramInfo, t_lockerMemSharable& lock)
    : m_wordList(wordList), m_gramInfo(gramInfo), m_lock(lock) {}

int t_bigramPhrase::gramRate(const t_gramInfo& model, const t_wordArc& prev, t_wordArc& cur, bool& mark, bool& found,
                             int& flags, int& position, int limit) {
  flags = 0;
  const bool prevGram = prev.m_gramId >= 1;
  const bool curGram = cur.m_gramId >= 1;
  // Every pair of a node reads the same arcs' patterns: each arc keeps its
  // own once read (a predecessor was the current arc of an earlier node).
  const int prevPattern = !prevGram                    ? 0
                          : prev.m_patternPlusOne != 0 ? prev.m_patternPlusOne - 1
                                                       : model.GetPattern(prev.m_gramId);
  if (curGram && cur.m_patternPlusOne == 0) cur.m_patternPlusOne = model.GetPattern(cur.m_gramId) + 1;
  const int curPattern = curGram ? cur.m_patternPlusOne - 1 : 0;

  int bigram = kNoBigram;
  if (!prevGram || !curGram) {
    flags |= 0x20;
  } else if (prev.m_syllables + cur.m_syllables == 2) {
    // Two single characters: the pair prices the step like any other, but
    // is not counted as a known pair of the sentence.
    int scratch = 0;
    bigram = model.GetBigram(prev.m_gramId, cur.m_gramId, false, found, mark, scratch, position, limit, true);
    found = false;
    mark = false;
    if (bigram < 256) flags |= 0x10;
  } else {
    const bool half = prev.m_syllables + cur.m_syllables > 3;
    bigram = model.GetBigram(prev.m_gramId, cur.m_gramId, half, found, mark, flags, position, limit, true);
  }

  // Every word is priced by its own cost: for a system word the cost of
  // the word and of its reading (the gram's unigram is the same for every
  // reading of the text, so it would let a rare reading pass for the common
  // one), for a user word the cost its bundle gave it.
  const int unigram = cur.m_cost;

  int adjust = 0;
  if (prevGram && prevPattern != 0) {
    if (prev.m_position == t_wordArc::kInside) {
      const t_wordArc* before = prev.m_bestPrev;
      if ((prevPattern & 0x10) != 0 && curGram && before != nullptr && before->m_gramId >= 1)
        adjust += (model.GetPureBigram(before->m_gramId, cur.m_gramId) - kNoBigram) / 2;
      else if ((prevPattern & 0x01) != 0)
        adjust += 150;
    } else if (prev.m_position == t_wordArc::kFirst && (prevPattern & 0x01) != 0) {
      adjust += 150;
    }
  }
  if (curGram && curPattern != 0) {
    if (cur.m_position == t_wordArc::kInside) {
      if ((curPattern & 0x05) != 0) adjust += 150;
    } else if (cur.m_position == t_wordArc::kLast) {
      if ((curPattern & 0x04) != 0)
        adjust += 150;
      else if ((curPattern & 0x02) != 0)
        adjust -= 100;
    }
  }
  cur.m_uniPart = static_cast<int16_t>(std::clamp(unigram, INT16_MIN, INT16_MAX));
  cur.m_adjustPart = static_cast<int16_t>(std::clamp(adjust, INT16_MIN, INT16_MAX));
  return unigram + bigram + adjust;
}

void t_bigramPhrase::compute2gram(int end, const t_pysDist& /*dist*/) {
  const int last = m_wordList.GetN();
  const bool atLast = end == last;
  t_running best1, best2, best3;
  // Moves best2 to best3 before it is overwritten, when a third sentence is
  // kept and best2 holds one.
  auto pushDown2 = [&]() {
    if (m_bUseThird && best2.cost < kUnreached) best3 = best2;
  };

  int singlesCur = 0;
  for (t_wordArc* cur = m_wordList.GetFirstArc(end); cur != nullptr; cur = cur->m_next) {
    if (atLast && StartOf(cur) == 0) continue;
    int curBest = kUnreached;
    if (cur->m_syllables == 1) ++singlesCur;
    int singlesPrev = 0;
    const int start = StartOf(cur);
    for (t_wordArc* prev = m_wordList.GetFirstArc(start); prev != nullptr; prev = prev->m_next) {
      if (prev->m_syllables == 1) ++singlesPrev;
      // The count of single characters only grows along the list: once
      // past the limit, every later predecessor is past it too.
      if (singlesCur >= 3 && singlesPrev >= 3 && singlesCur + singlesPrev >= 11) break;
      if (prev->m_pathCost == 0 && start != 0) continue;
      const int c = prev->m_pathCost + LogWeightOf(cur);
      if (best1.last != nullptr && c > best1.last->m_pathCost + 100) continue;

      bool mark = false, found = false;
      int flags = 0, position = -1;
      int rate = gramRate(m_gramInfo, *prev, *cur, mark, found, flags, position, 0);
      if (start == 0) flags = 0;
      if (atLast && StartOf(prev) == 0 && prev->m_pysArc != nullptr && found) {
        m_bBigramValid = true;
        if (mark) rate -= 200;
      }
      cur->m_rate = static_cast<int16_t>(std::clamp(rate, INT16_MIN, INT16_MAX));
      const int total = c + rate + kWordPenalty;
      ++m_evaluations;

      if (total < curBest) {
        curBest = total;
        cur->m_bestPrev = prev;
        cur->m_prevHit = found;
        cur->m_bigramFlags = flags;
        cur->m_pathCost = total;
      }
      if (atLast && m_bUseSecond) {
        if (total < best1.cost) {
          if (best1.found) {
            pushDown2();
            best2 = best1;
          }
          best1 = {total, cur, prev, found};
        } else if (total < best2.cost && found) {
          pushDown2();
          best2 = {total, cur, prev, found};
        } else if (total < best3.cost && found) {
          best3 = {total, cur, prev, found};
        }
      } else if (total < best1.cost) {
        best1.cost = total;
        best1.last = cur;
      }
    }
  }
  m_wordList.SetBestArc(end, best1.last);
  if (!atLast) return;

  // A runner-up is kept when it is two words, or three whose first step
  // also had a bigram.
  auto record = [](const t_running& r, t_wordList::t_sentence& out) {
    if (!r.found || r.prev == nullptr) return;
    const t_wordArc* before = r.prev->m_bestPrev;
    const bool twoWords = StartOf(r.prev) == 0;
    const bool threeWords =
        before != nullptr && before->m_pysArc != nullptr && StartOf(before) == 0 && r.prev->m_prevHit;
    if (!twoWords && !threeWords) return;
    out.last = r.last;
    out.prev = r.prev;
    out.cost = static_cast<int16_t>(std::clamp(r.cost, 0, INT16_MAX));
  };
  if (m_bUseSecond) record(best2, m_wordList.GetSecond());
  if (m_bUseThird) record(best3, m_wordList.GetThird());
}

const unsigned char* t_bigramPhrase::GetLstrSegForJp(int start, int keys, int syllables) {
  if (start != m_cachedStart) {
    n_lstring::SetLen(m_segOne, 2);
    Put16(m_segOne + 2, start + 1);
    n_lstring::SetLen(m_segTwo, 2);
    Put16(m_segTwo + 2, start + 2);
    n_lstring::SetLen(m_segBoth, 4);
    Put16(m_segBoth + 2, start + 1);
    Put16(m_segBoth + 4, start + 2);
    m_cachedStart = start;
  }
  if (keys == 1) return m_segOne;
  if (syllables == 1) return m_segTwo;
  return m_segBoth;
}

int t_bigramPhrase::fillPaths(const t_wordArc* arc, unsigned char* pys, unsigned char* segs, unsigned char* text,
                              float& hits, float& words, float& transitions, float& unigrams, float& costs,
                              float& singlePairs, int& flags) {
  if (arc == nullptr || arc->m_pysArc == nullptr) return 0;
  const t_wordArc* prev = arc->m_bestPrev;
  if (prev != nullptr && prev->m_position != t_wordArc::kSentinel && StartOf(arc) != 0) {
    fillPaths(prev, pys, segs, text, hits, words, transitions, unigrams, costs, singlePairs, flags);
    if (arc->m_prevHit) hits += 1;
    if (arc->m_syllables == 1 && prev->m_syllables == 1) singlePairs += 1;
    transitions += static_cast<float>(arc->m_pathCost - prev->m_pathCost - kWordPenalty - LogWeightOf(arc) -
                                      arc->m_uniPart - arc->m_adjustPart);
  }
  words += 1;
  costs += arc->m_cost;
  unigrams += arc->m_uniPart;
  flags |= arc->m_bigramFlags;
  const bool noGram = arc->m_gramId < 1;
  switch (arc->m_kind) {
    case t_wordArc::kKindExt:
      flags |= 4;
      break;
    case t_wordArc::kKindSysInUsr:
      flags |= 3;
      break;
    case t_wordArc::kKindSys:
      flags |= noGram ? 1 : 0;
      break;
    case t_wordArc::kKindUsr:
      flags |= 2;
      break;
    default:
      break;
  }

  const t_pysArc* run = arc->m_pysArc;
  const unsigned char* wordPys = run->m_pys;
  const unsigned char* wordSegs = run->m_ends;
  const unsigned char* wordText = nullptr;
  switch (arc->m_kind) {
    case t_wordArc::kKindSys:
    case t_wordArc::kKindSysInUsr:
      wordText = t_sysDict::Instance().GetWordLstr(arc->m_wordId);
      break;
    case t_wordArc::kKindUsr: {
      t_usrDict* usrDict = t_usrDict::GetInstance(nullptr);
      wordText = usrDict != nullptr ? usrDict->GetWordLstr(m_lock, arc->m_wordId) : nullptr;
      break;
    }
    case t_wordArc::kKindSysJp:
    case t_wordArc::kKindSysJpInUsr:
      if (arc->m_wordId >= 0 && arc->m_wordId < run->m_syllables) {
        const s_jpData& record = run->JpData()[arc->m_wordId];
        wordPys = record.Pys();
        wordText = record.Word();
        wordSegs = GetLstrSegForJp(run->m_start, run->m_end - run->m_start, n_lstring::GetTcharLen(wordPys));
      }
      break;
    case t_wordArc::kKindExt:
      wordText = t_extDict_ng::GetInstance()->GetWordData(m_lock, arc->m_wordId);
      break;
    default:
      break;
  }
  n_lstring::Cat(pys, c_pathBytes, wordPys);
  n_lstring::Cat(segs, c_pathBytes, wordSegs);
  if (wordText != nullptr) n_lstring::Cat(text, c_pathBytes, wordText);
  return 0;
}
