/*
 * Fills the word lattice at one end node: for each bundle ending there whose detour is small
 * enough, fillWord turns the cheapest words drawn by t_wordExtractor into word arcs, and fillName
 * does the same for name-capable words from t_nameExtractor. System and jianpin words are added as
 * drawn; user and extension words are each reduced to one winner per bundle and added after the
 * draw. Arcs that can start a person name are also registered in the name list.
 */
#include "pinyin/t_wordListMaker.h"

#include <algorithm>

#include "base/lstring.h"
#include "dict/t_gramInfo.h"
#include "dict/t_sysDict.h"
#include "dict/t_usrDict.h"
#include "pinyin/t_nameExtractor.h"
#include "pinyin/t_pysList.h"
#include "pinyin/t_wordExtractor.h"

namespace {

// Syllables of a word's reading: the run's count, or for a jianpin arc the
// pinyin of its first record.
int WordSyllables(const t_pysArc* arc) {
  // For a jianpin arc the length is the pinyin text of its first record rather than m_syllables,
  // which there bounds the record index.
  if (arc->m_source == kDictSourceSysJp) return n_lstring::GetTcharLen(arc->JpData()->Pys());
  return arc->m_syllables;
}

// Text of a jianpin record, or null when the index lies outside the arc.
const unsigned char* JpWordText(const t_pysArc* arc, int index) {
  if (index < 0 || index >= arc->m_syllables) return nullptr;
  return arc->JpData()[index].Word();
}

}  // namespace

t_wordListMaker::t_wordListMaker(t_lockerMemSharable& lock, t_heap& heap, t_wordList& wordList, t_pysList& pysList,
                                 t_usrFreqer& freqer)
    : m_heap(heap), m_lock(lock), m_wordList(wordList), m_pysList(pysList), m_freqer(freqer) {}

void t_wordListMaker::setBMakeName(bool makeName) {
  const int n = m_wordList.GetN();
  m_bMakeName = makeName && m_pysList.GetDist().m_pyLenFromBegin[n] < 5;
}

bool t_wordListMaker::usable(const t_pysBundle& bundle, bool bLast, int maxExcess) const {
  if (bLast && bundle.m_start == 0) return false;
  const t_pysDist& dist = m_pysList.GetDist();
  // The bundle's detour: distance to its start plus distance from its end, minus the whole-input
  // distance; 1 + 2 - 3 = 0 passes maxExcess 2, while 2 + 3 - 3 = 2 does not.
  return dist.m_fromBegin[bundle.m_start] + dist.m_toEnd[bundle.m_end] - dist.m_toEnd[0] < maxExcess;
}

t_wordArc* t_wordListMaker::addArc(t_pysArc* arc, int wordId, int gramId, int16_t cost, int end, bool bLast) {
  t_wordArc* word = m_wordList.addWordArc(arc, wordId, gramId, cost, end);
  if (word == nullptr) return nullptr;
  if (arc->m_start == 0) word->m_position = t_wordArc::kFirst;
  // bLast is applied after kFirst, so an arc that both starts at 0 and ends last is marked kLast.
  if (bLast) word->m_position = t_wordArc::kLast;
  word->m_syllables = WordSyllables(arc);
  return word;
}

void t_wordListMaker::fillWord(int end, bool bLast) {
  const t_sysDict& sysDict = t_sysDict::Instance();
  t_usrDict* usrDict = t_usrDict::GetInstance(nullptr);
  for (t_pysBundle* bundle = m_pysList.GetFirstBundle(end); bundle != nullptr; bundle = bundle->m_next) {
    if (!usable(*bundle, bLast, 2)) continue;
    // Bundles of fewer than 4 entries draw up to kMostDrawn words, others up to 15; drawn holds at
    // most kMostDrawn system indexes either way.
    const int wanted = bundle->m_count < 4 ? kMostDrawn : 15;
    t_wordExtractor extractor(m_lock, wanted, *bundle, m_heap, m_freqer);

    // minUni starts at 1000 and falls to the cheapest system or jianpin cost added; the user word
    // is later priced 10 below it.
    int minUni = 1000;
    struct {
      int16_t cost = 0;
      t_pysArc* arc = nullptr;
      int wordId = 0;
      int sysId = -1;
    } user;
    struct {
      int first = -INT32_MAX;
      int second = -INT32_MAX;
      t_pysArc* arc = nullptr;
      int wordId = 0;
      int16_t cost = 10000;
    } ext;
    t_wordArc* userMatch = nullptr;
    int added = 0;
    bool singleSeen = false;
    int drawn[kMostDrawn];  // system words taken, by index
    int drawnCount = 0;
    int offered = 0;

    int16_t cost = 0;
    t_pysArc* arc = nullptr;
    int wordId = 0, gramId = 0, index = 0, sysId = 0;
    e_dictSource source = kDictSourceNone;
    while (extractor.getNextWord(cost, arc, wordId, gramId, source, index, sysId)) {
      ++offered;
      if (WordSyllables(arc) == 1) singleSeen = true;
      // Gram id 0 is mapped to -1, the lattice's value for a word with no gram.
      if (gramId == 0) gramId = -1;
      switch (source) {
        case kDictSourceSys:
        case kDictSourceSysJp: {
          t_nameInfo info;
          const bool named = source == kDictSourceSys && m_bMakeName && sysDict.GetNameInfo(index, info);
          // Once one word is in, a system word without a gram is added only when it can start a
          // name.
          if (added > 0 && gramId == -1 && !named) break;
          t_wordArc* word = addArc(arc, wordId, gramId, cost, end, bLast);
          if (word == nullptr) break;
          word->m_kind = source == kDictSourceSys ? t_wordArc::kKindSys : t_wordArc::kKindSysJp;
          ++added;
          // Only system indexes are recorded, so addSurnames skips surnames already drawn here.
          if (source == kDictSourceSys && drawnCount < kMostDrawn) drawn[drawnCount++] = index;
          if (named) m_wordList.addNameArc(arc->m_start, end, index, word, info);
          minUni = std::min<int>(minUni, cost);
          if (user.arc == nullptr) break;
          // The system form of the user's word: a system word by its text
          // offset, a jianpin word by its text.
          const bool same =
              source == kDictSourceSys
                  ? user.sysId >= 0 && wordId == user.sysId
                  : usrDict != nullptr &&
                        n_lstring::Compare(JpWordText(arc, wordId), usrDict->GetWordLstr(m_lock, user.wordId)) == 0;
          if (same) userMatch = word;
          break;
        }
        case kDictSourceUsr:
          // Keeps the cheapest user word; starting from 0, only a negative cost replaces it.
          if (cost < user.cost) user = {cost, arc, wordId, sysId};
          break;
        case kDictSourceExt:
          // Highest priority (carried in gramId) wins, then highest frequency (in index), as
          // buildExt stored them.
          if (gramId > ext.first || (gramId == ext.first && index > ext.second))
            ext = {gramId, index, arc, wordId, cost};
          break;
        default:
          break;
      }
    }

    // Only a draw that stopped at its limit can have left a surname out.
    if (m_bMakeName && bundle->m_start == 0 && offered >= wanted) addSurnames(*bundle, end, bLast, drawn, drawnCount);

    // A cheapest system cost of 420 gives 410; with no system word added it is 990.
    const int16_t userCost = static_cast<int16_t>(minUni - 10);
    if (user.arc != nullptr) {
      // A user word with no system form, or whose system arc was not added, becomes its own
      // kKindUsr arc; otherwise the system arc is relabeled, and repriced unless a one-syllable
      // word appeared in the draw.
      if (user.sysId < 0 || userMatch == nullptr) {
        t_wordArc* word = addArc(user.arc, user.wordId, -1, userCost, end, bLast);
        if (word != nullptr) word->m_kind = t_wordArc::kKindUsr;
      } else {
        if (!singleSeen) userMatch->m_cost = userCost;
        userMatch->m_kind =
            userMatch->m_kind == t_wordArc::kKindSys ? t_wordArc::kKindSysInUsr : t_wordArc::kKindSysJpInUsr;
      }
    }
    if (ext.arc != nullptr) {
      t_wordArc* word = m_wordList.addWordArc(ext.arc, ext.wordId, -1, ext.cost, end);
      if (word != nullptr) {
        word->m_syllables = ext.arc->m_syllables;
        // Same position rule as addArc, but the syllable count is the run's own m_syllables.
        word->m_position = bLast ? t_wordArc::kLast : (ext.arc->m_start == 0 ? t_wordArc::kFirst : t_wordArc::kInside);
        word->m_kind = t_wordArc::kKindExt;
      }
    }
  }
}

// A surname read otherwise than its character's usual reading (单 shan, 查
// zha) is priced as a rare character of that syllable, past the words the
// extractor draws; a name starts with it all the same. The surnames of a
// bundle at the start of the input that the draw left out join the lattice
// with their own price.
void t_wordListMaker::addSurnames(const t_pysBundle& bundle, int end, bool bLast, const int* drawn, int drawnCount) {
  const t_sysDict& sysDict = t_sysDict::Instance();
  t_nameExtractor extractor(m_lock, kSurnamesDrawn, bundle, m_heap);
  int16_t cost = 0;
  t_pysArc* arc = nullptr;
  int wordId = 0, gramId = 0, index = 0, sysId = 0;
  e_dictSource source = kDictSourceNone;
  while (extractor.getNextWord(cost, arc, wordId, gramId, source, index, sysId)) {
    t_nameInfo info;
    // Only words whose name info carries the surname class in its low three bits qualify.
    if (!sysDict.GetNameInfo(index, info) || (info.m_info & 0x07) != kSurnameClass) continue;
    if (std::find(drawn, drawn + drawnCount, index) != drawn + drawnCount) continue;
    t_wordArc* word = addArc(arc, wordId, gramId == 0 ? -1 : gramId, cost, end, bLast);
    // A failed add ends the pass, since later surnames share the same pool and end node.
    if (word == nullptr) return;
    word->m_kind = t_wordArc::kKindSys;
    m_wordList.addNameArc(arc->m_start, end, index, word, info);
  }
}

void t_wordListMaker::fillName(int end, bool bLast) {
  const t_sysDict& sysDict = t_sysDict::Instance();
  for (t_pysBundle* bundle = m_pysList.GetFirstBundle(end); bundle != nullptr; bundle = bundle->m_next) {
    // Names allow a detour of 3, one more than fillWord, and up to 60 words per bundle.
    if (!usable(*bundle, bLast, 3)) continue;
    t_nameExtractor extractor(m_lock, 60, *bundle, m_heap);
    int16_t cost = 0;
    t_pysArc* arc = nullptr;
    int wordId = 0, gramId = 0, index = 0, sysId = 0;
    e_dictSource source = kDictSourceNone;
    while (extractor.getNextWord(cost, arc, wordId, gramId, source, index, sysId)) {
      if (gramId == 0) gramId = -1;
      t_nameInfo info;
      // Words without name info are dropped; those kept join both the lattice and the name list.
      if (!sysDict.GetNameInfo(index, info)) continue;
      t_wordArc* word = m_wordList.addWordArc(arc, wordId, gramId, cost, end);
      if (word == nullptr) continue;
      if (arc->m_start == 0) word->m_position = t_wordArc::kFirst;
      if (bLast) word->m_position = t_wordArc::kLast;
      m_wordList.addNameArc(arc->m_start, end, index, word, info);
    }
  }
}
