/*
 * Turns the syllable arcs of one conversion into candidate entries. fillWord walks the ends of the
 * pinyin list from the longest down and sends each arc, by its source, to the system, user,
 * address, jianpin or extension loader; these build entries in the heap and offer them to the
 * candidate array. System and user words can be raised above their plain cost by a bigram with the
 * previous word, by a prefix match with the last committed word, by the last two characters or by
 * the recent-input cache, and each bigram or prefix lookup spends a small budget. A refused offer
 * lifts m_cutPr, and ends whose back probability is below it are skipped. fillName, fillLongWord
 * and FillCACache are further passes over the same list.
 */
#include "pinyin/t_entryLoader.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/ZVos.h"
#include "base/lstring.h"
#include "base/n_byteCoding.h"
#include "base/t_shareMem.h"
#include "dict/i_candidateFilter.h"
#include "dict/t_candEntry.h"
#include "dict/t_extDict_ng.h"
#include "dict/t_gramAdaptor.h"
#include "dict/t_pyCommonFunc.h"
#include "dict/t_sysDict.h"
#include "dict/t_sysDictIterator.h"
#include "dict/t_usrDict.h"
#include "dict/t_usrFreqer.h"
#include "pinyin/n_convertorPrefixMatch.h"
#include "pinyin/t_CACacheFiller.h"
#include "pinyin/t_arrayWord.h"
#include "pinyin/t_entryDecorator.h"
#include "pinyin/t_nameList.h"
#include "pinyin/t_pyNetwork.h"
#include "pinyin/t_pysArc.h"
#include "pinyin/t_pysBundle.h"
#include "pinyin/t_pysList.h"
#include "pinyin/t_usrInputCache.h"

namespace {

// The number of bigram or prefix lookups that one run of system words may spend; addSysEntry
// resets both budgets at its start.
constexpr int kBudget = 10;
// Added to the first word's frequency and to the previous word's unigram to form the threshold
// that a prefix or bigram cost must stay under.
constexpr int kNeutralCost = 350;
// Start value of bestCost, so that the first word's frequency below it becomes the best.
constexpr int kNoBestCost = 2000;
// m_zuciInfo: why a candidate was raised.
constexpr int32_t kRaisedSysWord = 1;
constexpr int32_t kRaisedBigram = 2;
constexpr int32_t kRaisedLastTwo = 4;
constexpr int32_t kUsrPlain = 8;
constexpr int32_t kUsrFrequent = 16;
constexpr int32_t kRaisedUsrWord = 32;
constexpr int32_t kRaisedRecent = 128;
// The weight a fresh key map gives an abbreviated reading. The initials
// table's words for letters that also spell a whole syllable (ce: 从而,
// e: 而) pay it, since the network reads those letters as the syllable
// and charges no abbreviation there.
constexpr float kInitialsOfWholeSyllable = 0.1f;

// Whether the keys from start to end are read as one whole syllable: an
// unabbreviated Chinese syllable arc spans them.
bool ReadAsWholeSyllable(const t_pyNetwork& net, int start, int end) {
  // A start or end outside the network's nodes answers no.
  if (start < 0 || end > net.CountNode()) return false;
  for (t_pyNetwork::t_pos pos = net.GetHeadArcOutPos(start); *pos != nullptr; pos = net.GetNextArcOutPos(start, pos)) {
    const t_pyNetwork::t_arcPy* arc = net.GetArcOut(start, pos);
    // Removed or covered arcs do not count; only an arc marked as a Chinese syllable that ends
    // exactly at end does.
    if (arc->GetNodeEnd() == end && !arc->IsRemoved() && !arc->IsCovered() && arc->IsHzPy()) return true;
  }
  return false;
}
// Its bits are those of kRaisedRecent and kRaisedSysWord together (128 + 1).
constexpr int32_t kRaisedSentenceStart = 129;
// Added to a user word's frequency once it passes the user threshold, or five times that threshold
// when already raised.
constexpr int kFrequentBonus = 2500;
// Added to raises that come from user words, lifting them above the 3500 and 4500 bases that
// system raises start from.
constexpr int kUsrRaise = 5000;
// Attributes of system words.
constexpr uint8_t kAttrWholeName = 1;
constexpr uint8_t kAttrNamePart = 2;
// A word with this attribute is offered only when some rule raised it.
constexpr uint8_t kAttrOnlyRaised = 4;
// A word with this attribute is raised when the previous word is the sentence start.
constexpr uint8_t kAttrSentenceStart = 0x10;
// Name kinds of candidates.
constexpr uint8_t kNameWhole = 64;
constexpr uint8_t kNameUser = 128;
constexpr uint8_t kNameGiven = 2;

// GetLen counts bytes and each syllable id takes two, so a 6-byte pinyin lstring holds three
// syllables.
int Syllables(const unsigned char* pys) { return n_lstring::GetLen(pys) / 2; }

std::u16string Num(long long v) { return ZVFromUtf8(std::to_string(v)); }
// %f prints six decimals: 0.5 becomes 0.500000.
std::u16string Pr(double p) {
  char buf[32];
  std::snprintf(buf, sizeof(buf), "%f", p);
  return ZVFromUtf8(buf);
}

}  // namespace

t_entryLoader::t_entryLoader(t_heap& heap, t_lockerMemSharable& locker, t_usrFreqer& freqer, int32_t prevWordId,
                             const t_gramAdaptor& gram, t_arrayWord& list, bool, t_entryDecorator* decorator)
    : m_heap(heap),
      m_sysDict(t_sysDict::Instance()),
      m_extDict(*t_extDict_ng::GetInstance()),
      m_usrDict(t_usrDict::GetInstance()),
      m_locker(locker),
      m_freqer(freqer),
      m_prevWordId(prevWordId),
      m_gram(gram),
      m_list(list),
      m_decorator(decorator) {
  m_prefixBudget = kBudget;
  // The threshold is set only for a valid user dictionary whose total frequency is at least 1000:
  // twice its average frequency.
  if (m_usrDict != nullptr && m_usrDict->GetMainEntity().IsValid() && m_usrDict->GetSumFreq(m_locker) >= 1000)
    m_usrThreshold = 2 * m_usrDict->GetAvgFreq(m_locker);
}

// Turns a reading probability into a cost: minus its logarithm in steps of 0.993.
int16_t t_entryLoader::LogPrKey(float p) {
  // Readings at 0.8 or above cost nothing.
  if (p >= 0.8f) return 0;
  // The floor of 1966 is about what the formula gives at 0.000001.
  if (p <= 0.000001f) return 1966;
  // Worked example: p = 0.5 gives ln 0.5 / ln 0.993 ≈ 98.7, truncated to 98.
  return static_cast<int16_t>(std::log(static_cast<double>(p)) / std::log(0.993));
}

// For p from 0 up to 1 the factor runs from 0.5 to 1: p = 0.6 gives 0.8, so an uncertain reading
// lowers a user frequency by at most half.
double t_entryLoader::UsrPrKey(float p) { return p >= 1.0f ? 1.0 : 0.5 + 0.5 * p; }

// An arc of letters only: one segment end per key it spans, a weight of at least 0.99, and every
// syllable id an English-letter id.
bool t_entryLoader::isPureEng(const t_pysArc& arc) {
  if (arc.m_pys == nullptr || arc.m_ends == nullptr) return false;
  const int n = Syllables(arc.m_pys);
  if (n_lstring::GetLen(arc.m_ends) / 2 != arc.m_end - arc.m_start || arc.m_weight < 0.99f) return false;
  for (int i = 0; i < n; ++i)
    if (!t_pyCommonFunc::IsEngPyArc(static_cast<int16_t>(n_lstring::UnitAt(arc.m_pys, i)))) return false;
  return true;
}

t_candEntry* t_entryLoader::NewEntry() { return m_heap.New<t_candEntry>(); }

void t_entryLoader::Label(t_candEntry* entry, const char16_t* text) {
  // Labels are copied into the heap only while the script is on; otherwise the entry has none.
  entry->m_szScript = m_script ? m_heap.SzDup(text) : nullptr;
}

// Decorates and offers; a refusal raises the cut probability.
t_entryLoader::e_offer t_entryLoader::Offer(t_candEntry* entry, double pr) {
  // Decoration comes before the offer, so the list holds the text with the typed letter case.
  if (m_decorator != nullptr && m_decorator->ShouldDecorateForComp()) m_decorator->Decorate(*entry);
  bool deleted = false;
  if (!m_list.AddFreqWord(entry, deleted)) {
    // fillWord skips every later end whose back probability lies below this value.
    if (pr > m_cutPr) m_cutPr = pr;
    return e_refused;
  }
  // An entry that the list took but reported as deleted counts as neither produced nor refused.
  return deleted ? e_deleted : e_taken;
}

bool t_entryLoader::ContinuationAllowed(const unsigned char* pys, float readingPr, bool strictOne) const {
  // Continuation raises need a sure reading for a single syllable (exactly 1 when strictOne, above
  // 0.99 otherwise) and need m_single off for longer words. With m_hasQuanPin set the reading must
  // also reach 0.99.
  const bool one = Syllables(pys) == 1;
  const bool onePr = strictOne ? readingPr == 1.0f : readingPr > 0.99f;
  return ((one && onePr) || (!one && !m_single)) && (!m_hasQuanPin || readingPr >= 0.99f);
}

// Walks the system dictionary's run of words from firstId until hasNext is false, one entry per
// word. best and bestCost report the word of the lowest frequency, even if it is filtered out. A
// negative pr marks a predicted longer word, which is priced by cost alone. Returns whether any
// entry was taken.
bool t_entryLoader::addSysEntry(int firstId, const unsigned char* pys, const unsigned char* segs, int end, double pr,
                                int16_t costAdjust, float readingPr, bool capitalHead, t_candEntry*& best,
                                int& bestCost) {
  const bool one = Syllables(pys) == 1;
  // The pinyin bytes of the last committed word and of this one together; 4 bytes means two
  // syllables in all.
  const int joinedBytes = n_lstring::GetCBLen(m_prefixPys) + n_lstring::GetLen(pys);
  // No bigram lookups when there is neither a previous word nor a last-two id, or when a single
  // syllable's reading carries a cost.
  m_bigramBudget = ((m_prevWordId == 0 && m_lastLong == 0) || (one && costAdjust > 0)) ? 0 : kBudget;
  // Prefix lookups only when the two words' pinyin together stays under 11 bytes, that is at most
  // five syllables.
  m_prefixBudget = (m_prefixPys != nullptr && joinedBytes < 11) ? kBudget : 0;
  bestCost = kNoBestCost;
  bool produced = false;
  int threshold = 0;
  for (int index = firstId, first = 1;; ++index, first = 0) {
    int offset = 0, gram = 0;
    uint16_t f = 0;
    bool hasNext = false;
    if (!m_sysDict.GetWord(index, offset, f, gram, hasNext)) break;
    t_candEntry* e = NewEntry();
    if (e == nullptr) break;
    e->m_idGram = gram;
    // The threshold comes from the first word of the run: with f = 400 and a previous unigram of
    // 300 it is 400 + 350 + 300 = 1050.
    if (first) threshold = f + kNeutralCost + m_gram.getUnigram(m_prevWordId);
    // The best is tracked before the skip test, so a filtered word can still be the one reported.
    if (f < bestCost) {
      best = e;
      bestCost = f;
    }
    const unsigned char* word = m_sysDict.GetWordLstr(offset);
    // Skips words without text, words the filter refuses, and a single English-letter syllable
    // when the first key typed is a capital.
    const bool skip =
        word == nullptr || (m_filter != nullptr && !m_filter->CanPassLstr(word)) ||
        (capitalHead && one && t_pyCommonFunc::IsEngPyArc(static_cast<int16_t>(n_lstring::UnitAt(pys, 0))));
    if (!skip) {
      e->m_lstrCand = word;
      e->m_cComp = end;
      e->m_lstrPys = pys;
      e->m_lstrSegs = segs;
      e->m_bWord = n_lstring::GetTcharLen(word) > 1;
      e->m_posGate = static_cast<int16_t>(m_posGate);
      const uint8_t attr = m_sysDict.GetAttr(index);
      bool offer = true;
      // Predicted longer words are offered with a position probability of 1 and a plain cost,
      // never raised.
      if (pr < 0) {
        e->m_prPos = 1.0;
        e->m_freqType = t_candEntry::e_freqCost;
        e->m_sysFreq = static_cast<int16_t>(f + costAdjust);
        if (m_script) Label(e, (u"-联想系统(" + Num(f) + u"," + Num(gram) + u")&" + Pr(readingPr)).c_str());
      } else {
        e->m_prPos = pr;
        bool raised = false, byPrefix = false;
        int raise = 0;
        // Only one word gets the sentence-start raise: clearing m_prevWordId stops later words,
        // and also this word's plain bigram test, which needs an id above 0.
        if (m_prevWordId == c_sentenceStart && readingPr == 1.0f && (attr & kAttrSentenceStart) != 0) {
          raised = true;
          raise = 3;
          e->m_zuciInfo = kRaisedSentenceStart;
          m_prevWordId = 0;
        }
        const bool c = ContinuationAllowed(pys, readingPr, true);
        bool lastTwo = false;
        // The last two committed characters read as one word go first; a hit skips the prefix and
        // plain bigram raises. Example: cost 800 and f = 600 give 4500 - 800 - 600 = 3100.
        if (m_lastLong != 0 && m_bigramBudget > 0 && c && e->m_idGram > 0) {
          bool found = false;
          const int cost = m_gram.getGram_BiPlusUni(static_cast<int>(m_lastLong), e->m_idGram, found, false);
          if (found) {
            --m_bigramBudget;
            raised = lastTwo = true;
            raise = 4500 - cost - f;
            e->m_zuciInfo = kRaisedLastTwo;
          }
        }
        // Each prefix lookup spends budget whatever it finds. A system-word hit raises only below
        // the threshold: value 900, f = 500 and two syllables in all give 3500 - 900 - 500 + 200 =
        // 2300.
        if (!lastTwo && n_lstring::GetCBLen(m_prefixPys) > 0 && c && m_prefixBudget > 0) {
          bool found = false, other = false;
          int32_t value = 0;
          const int res = n_convertor::DictPrefixMatch(m_prefixPys, m_prefixWord, pys, word, m_locker, found, other,
                                                       value, readingPr < 1.0f, false);
          --m_prefixBudget;
          if (found && res == n_convertor::e_prefixUsrWord) {
            raised = byPrefix = true;
            raise = value + kUsrRaise;
            e->m_zuciInfo = kRaisedUsrWord;
          } else if (found && res == n_convertor::e_prefixSysWord && value < threshold) {
            raised = byPrefix = true;
            raise = 3500 - value - f + (joinedBytes == 4 ? 200 : 0);
            e->m_zuciInfo = kRaisedSysWord;
          }
        }
        // Budget is spent even for a word without a gram id, which costs 0 and is never found.
        if (!lastTwo && m_bigramBudget > 0 && m_prevWordId > 0 && c) {
          --m_bigramBudget;
          bool found = false;
          const int cost =
              e->m_idGram > 0 ? m_gram.getGram_BiPlusUni(m_prevWordId, e->m_idGram, found, joinedBytes == 4) : 0;
          if (found && static_cast<int16_t>(cost) < threshold) {
            const int q = 3500 - cost - f;
            // A bigram raise replaces a prefix raise only when it is larger and the two words span
            // more than two syllables.
            if (!byPrefix || (q > raise && joinedBytes > 4)) {
              raised = true;
              raise = q;
              e->m_zuciInfo = kRaisedBigram;
            }
          }
        }
        // The cost frequency is kept either way; a raised entry becomes a user-frequency entry
        // carrying its raise.
        e->m_sysFreq = static_cast<int16_t>(f + costAdjust);
        e->m_freqType = raised ? t_candEntry::e_freqUser : t_candEntry::e_freqCost;
        if (raised) e->m_userFreq = raise;
        t_nameInfo info;
        // With no name type asked for, at the last node and with a sure reading, any name
        // attribute turns the name tip on and whole names are tagged. Only when one of these tests
        // fails is the word's given-name info with a nonzero rank (bits 8 to 15) read instead.
        if (m_nameType == 0 && IsLastNode(end) && readingPr == 1.0f) {
          if ((attr & (kAttrWholeName | kAttrNamePart)) != 0) m_nameTip = true;
          if ((attr & kAttrWholeName) != 0) {
            e->m_nametype = kNameWhole;
            e->namerank = 0;
          }
        } else if (m_sysDict.GetNameInfo(index, info) && (info.m_info & 7) == kNameGiven &&
                   ((info.m_info >> 8) & 0xFF) != 0) {
          e->m_nametype = kNameGiven;
          e->namerank = static_cast<uint8_t>((info.m_info >> 8) & 0xFF);
        }
        // Words marked kAttrOnlyRaised reach the list only when raised.
        offer = raised || (attr & kAttrOnlyRaised) == 0;
        if (m_script && offer) {
          const std::u16string text =
              raised ? u"-系统调(" + Num(f) + u"->" + Num(e->m_userFreq) + u"," + Num(gram) + u")"
                     : u"-系统(" + Num(f) + u" &" + Pr(readingPr) + u"->" + Num(e->m_sysFreq) + u"," + Num(gram) + u")";
          Label(e, text.c_str());
        }
      }
      if (offer) {
        // Predicted words are offered at probability 1.
        const e_offer taken = Offer(e, pr < 0 ? 1.0 : pr);
        if (taken == e_taken) produced = true;
        // Once nothing can be raised any more, later words of the run rank
        // no better than the refused one.
        if (taken == e_refused && m_bigramBudget <= 0 && m_prefixBudget <= 0) break;
      }
    }
    if (!hasNext) break;
  }
  return produced;
}

// Shared by user and address words: reads up to c_maxUsrWords ids for the index. The freqer is
// told whether the reading is multi-syllable before the read.
bool t_entryLoader::addUsrLike(bool address, int index, const unsigned char* pys, const unsigned char* segs, int end,
                               double pr, float readingPr, t_candEntry*& best, int& bestValue) {
  if (m_usrDict == nullptr) return false;
  const bool multi = pys == nullptr || Syllables(pys) > 1;
  m_freqer.SetBWord(multi);
  const int n = address ? m_usrDict->GetWordAddr(m_locker, m_freqer, index, m_ids, m_attrs, m_freqs, c_maxUsrWords)
                        : m_usrDict->GetWord(m_locker, m_freqer, index, m_ids, m_attrs, m_freqs, c_maxUsrWords);
  bool produced = false;
  for (int i = 0; i < n; ++i) {
    // User words with attribute bit 4 are left out; address words are not tested.
    if (!address && (m_attrs[i] & 4) != 0) continue;
    const unsigned char* word =
        address ? m_usrDict->GetWordLstrAddr(m_locker, m_ids[i]) : m_usrDict->GetWordLstr(m_locker, m_ids[i]);
    if (word == nullptr || (m_filter != nullptr && !m_filter->CanPassLstr(word))) continue;
    t_candEntry* e = NewEntry();
    if (e == nullptr) break;
    // Example: frequency 1000 at reading 0.6 gives 1000 × 0.8 = 800.
    const int u = static_cast<int>(m_freqs[i] * UsrPrKey(readingPr));
    if (!address) {
      // The low two bits give the name kind: 0 is no name, 2 a whole name (which may turn the tip
      // on), 1 or 3 a user name; the rank keeps the bits.
      const int k = m_attrs[i] & 3;
      if (IsLastNode(end) && m_nameType == 0 && k == 2 && readingPr == 1.0f) m_nameTip = true;
      e->m_nametype = k == 0 ? 0 : k == 2 ? kNameWhole : kNameUser;
      e->namerank = static_cast<uint8_t>(k);
    }
    e->m_freqType = t_candEntry::e_freqUser;
    e->m_realType = 1;
    e->m_lstrCand = word;
    e->m_lstrPys = pys;
    e->m_lstrSegs = segs;
    e->m_cComp = end;
    e->m_bWord = multi;
    e->m_posGate = static_cast<int16_t>(m_posGate);
    // Predicted words are offered at once, without raises, and never become the best.
    if (pr < 0) {
      e->m_prPos = 1.0;
      e->m_userFreq = u;
      if (m_script) Label(e, (u"-联想用户(" + Num(m_freqs[i]) + u"&" + Pr(readingPr) + u")").c_str());
      if (Offer(e, 1.0) == e_taken) produced = true;
      continue;
    }
    if (u > bestValue) {
      bestValue = u;
      best = e;
    }
    e->m_prPos = pr;
    int sysIndex = -1, offset = 0, gram = -1;
    // The same pinyin and text are looked up in the system dictionary to borrow a gram id and an
    // index for the recent-input cache; both are -1 when not found.
    if (pys == nullptr || !m_sysDict.IsAttached() || !m_sysDict.FindPysWord(pys, word, sysIndex, offset, gram)) {
      sysIndex = -1;
      gram = -1;
    }
    e->m_idGram = gram;
    bool raised = false;
    int raise = 0;
    if (!address) {
      // The two words' pinyin together may take at most 10 bytes. A user-word or together match
      // adds this word's frequency and kUsrRaise, and any positive value raises, with the match
      // result itself as the reason.
      if (n_lstring::GetCBLen(m_prefixPys) > 0 && ContinuationAllowed(pys, readingPr, false) &&
          n_lstring::GetLen(m_prefixPys) + n_lstring::GetCBLen(pys) <= 10) {
        bool found = false, other = false;
        int32_t value = 0;
        const int res = n_convertor::DictPrefixMatch(m_prefixPys, m_prefixWord, pys, word, m_locker, found, other,
                                                     value, false, true);
        if (found) {
          if (res == n_convertor::e_prefixUsrWord || res == n_convertor::e_prefixUsrTogether) value += u + kUsrRaise;
          if (value > 0) {
            raised = true;
            raise = value;
            e->m_zuciInfo = res;
          }
        }
      }
      const t_usrInputCache& recent = t_usrInputCache::Instance();
      // The recent-input cache raises only multi-syllable words outside single mode, found by
      // their system index or by their user id.
      if (!raised && multi && pys != nullptr && !m_single &&
          ((sysIndex >= 0 && recent.SysInCache(sysIndex)) || recent.UsrInCache(m_ids[i]))) {
        raised = true;
        raise = u + kUsrRaise;
        e->m_zuciInfo = kRaisedRecent;
      }
    }
    e->m_userFreq = raised ? raise : u;
    if (!address) {
      if (!raised) e->m_zuciInfo = kUsrPlain;
      // Example with a threshold of 200: an unraised single character of 300 becomes 2800, and a
      // raised word of 1500 passes 1000 and becomes 4000.
      if (!raised && !multi && readingPr == 1.0f && m_usrThreshold < e->m_userFreq) {
        e->m_userFreq += kFrequentBonus;
        e->m_zuciInfo = kUsrFrequent;
      } else if (raised && 5 * m_usrThreshold < e->m_userFreq) {
        e->m_userFreq += kFrequentBonus;
        e->m_zuciInfo |= kUsrFrequent;
      }
    }
    if (m_script) {
      static const char16_t* const kinds[] = {u"非人名", u"未知", u"人名", u"未知"};
      const std::u16string text = (raised ? u"-用户调频(" : u"-用户(") + Num(m_freqs[i]) + u"&" + Pr(readingPr) +
                                  u"->" + Num(e->m_userFreq) + u")" + (address ? u"人名" : kinds[m_attrs[i] & 3]);
      Label(e, text.c_str());
    }
    if (Offer(e, pr) == e_taken) produced = true;
  }
  return produced;
}

bool t_entryLoader::addUsrEntry(int index, const unsigned char* pys, const unsigned char* segs, int end, double pr,
                                float readingPr, t_candEntry*& best, int& bestValue) {
  return addUsrLike(false, index, pys, segs, end, pr, readingPr, best, bestValue);
}

bool t_entryLoader::addAddressEntry(int index, const unsigned char* pys, const unsigned char* segs, int end, double pr,
                                    float readingPr, t_candEntry*& best, int& bestValue) {
  return addUsrLike(true, index, pys, segs, end, pr, readingPr, best, bestValue);
}

bool t_entryLoader::addExtEntry(int index, const unsigned char* pys, const unsigned char* segs, int end, double pr,
                                float readingPr, bool positions) {
  // Predicted longer words come with a negative probability.
  const bool predicted = pr < 0;
  // The sign only marks prediction; the entry keeps the positive probability.
  if (predicted) pr = -pr;
  const ExtDictFile_CandIndex_ng* first = nullptr;
  const int n = m_extDict.GetWord(m_locker, index, first);
  bool produced = false;
  for (int i = 0; i < n; ++i) {
    const auto cand = n_extDictFile::LoadCand(first, i);
    const unsigned char* word = m_extDict.GetWordData(m_locker, cand.wordOffset);
    if (word == nullptr || (m_filter != nullptr && !m_filter->CanPassLstr(word))) continue;
    t_candEntry* e = NewEntry();
    if (e == nullptr) break;
    const int units = n_lstring::GetTcharLen(word);
    e->m_realType = 3;
    e->m_lstrCand = word;
    // Words over 18 characters are shown cut short unless their pinyin gives one syllable per
    // character. The buffer holds the two length bytes and 19 characters.
    if (units > 18 && (pys == nullptr || Syllables(pys) != units)) {
      // A long word is shown cut to 18 characters and an ellipsis.
      auto* show = static_cast<unsigned char*>(m_heap.Malloc(2 + 2 * 19));
      if (show != nullptr) {
        n_lstring::SetLen(show, 2 * 19);
        std::memcpy(show + 2, word + 2, 2 * 18);
        n_byteCoding::Set16(show + 2 + 2 * 18, u'\u22EF');
        e->m_lstrShow = show;
      }
    }
    e->m_nametype = kNameUser;
    e->namerank = 0;
    e->m_bWord = units > 1;
    e->m_cComp = end;
    e->m_lstrPys = pys;
    e->m_lstrSegs = segs;
    e->m_idGram = 0;
    e->m_posGate = static_cast<int16_t>(m_posGate);
    int sysFreq = static_cast<int>(static_cast<float>(cand.ext.priority) * readingPr);
    // A product truncated to zero becomes 1 for a positive priority and -1 otherwise: priority 1
    // at reading 0.5 gives 1.
    if (sysFreq == 0) sysFreq = cand.ext.priority > 0 ? 1 : -1;
    e->m_sysFreq = static_cast<int16_t>(sysFreq);
    e->m_userFreq = static_cast<int>(static_cast<float>(cand.ext.freq) * readingPr);
    e->m_prPos = pr;
    if (m_script)
      Label(e, ((predicted ? u"-联想细胞(" : u"-细胞(") + Num(cand.ext.priority) + u"," + Num(cand.ext.freq) + u"&" +
                Pr(readingPr) + u")")
                   .c_str());
    // Fixed positions apply only when positions is set; such words go to the fixed list without
    // decoration and never raise the cut.
    if (positions && cand.ext.fixedPos != 0) {
      e->m_freqType = t_candEntry::e_freqFixPos;
      e->m_fixPos = cand.ext.fixedPos;
      bool deleted = false;
      if (m_list.AddFixPosWord(e, deleted) && !deleted) produced = true;
      continue;
    }
    if (cand.ext.scoreAdjust != 0) {
      e->m_freqType = t_candEntry::e_freqCost;
      // Example: reading 0.5 gives 98 plus the adjustment.
      e->m_sysFreq = static_cast<int16_t>(LogPrKey(readingPr) + static_cast<int>(cand.ext.scoreAdjust));
    } else {
      e->m_freqType = t_candEntry::e_freqWeight;
    }
    if (Offer(e, pr) == e_taken) produced = true;
  }
  return produced;
}

bool t_entryLoader::addSysJpEntry(const s_jpData* records, int count, int end, double pr, int16_t costAdjust) {
  const unsigned char* oneSegs = nullptr;
  const unsigned char* twoSegs = nullptr;
  // Segment lists exist only for ends 1 and 2: one end alone, or ends 1 and 2 for multi-character
  // words. Other ends, and multi-character words at end 1, get no segments.
  if (end == 1 || end == 2) {
    const uint16_t one[] = {static_cast<uint16_t>(end)};
    const uint16_t two[] = {1, 2};
    oneSegs = m_heap.DupBinToLstr(one, sizeof(one));
    if (end == 2) twoSegs = m_heap.DupBinToLstr(two, sizeof(two));
  }
  bool produced = false;
  for (int i = 0; i < count && records != nullptr; ++i) {
    const s_jpData& r = records[i];
    t_candEntry* e = NewEntry();
    if (e == nullptr) break;
    e->m_lstrCand = r.Word();
    e->m_lstrPys = r.Pys();
    e->m_bWord = n_lstring::GetTcharLen(r.Word()) > 1;
    e->m_lstrSegs = e->m_bWord ? twoSegs : oneSegs;
    e->m_cComp = end;
    e->m_idGram = r.GetGramId();
    e->m_posGate = static_cast<int16_t>(m_posGate);
    e->m_prPos = pr;
    e->m_freqType = t_candEntry::e_freqCost;
    e->m_sysFreq = static_cast<int16_t>(r.get_freq() + costAdjust);
    if (m_script) Label(e, (u"-简拼系统(" + Num(r.get_freq()) + u"," + Num(e->m_idGram) + u")&1.0").c_str());
    bool deleted = false;
    // These entries skip decoration; a refusal raises the cut and stops the rest of the records.
    if (!m_list.AddFreqWord(e, deleted)) {
      if (pr > m_cutPr) m_cutPr = pr;
      break;
    }
    if (!deleted) produced = true;
  }
  return produced;
}

bool t_entryLoader::addSysName(int firstId, const unsigned char* pys, const unsigned char* segs, int end, double pr,
                               int16_t costAdjust) {
  // Names come only from ends that the whole composition reaches with certainty.
  if (pr < 1.0) return false;
  bool produced = false;
  for (int index = firstId;; ++index) {
    int offset = 0, gram = 0;
    uint16_t f = 0;
    bool hasNext = false;
    if (!m_sysDict.GetWord(index, offset, f, gram, hasNext)) break;
    const unsigned char* word = m_sysDict.GetWordLstr(offset);
    t_nameInfo info;
    if (word != nullptr && (m_filter == nullptr || m_filter->CanPassLstr(word)) && m_sysDict.GetNameInfo(index, info)) {
      uint8_t kind = static_cast<uint8_t>(info.m_info & 0xFF);
      bool matched = false;
      // A requested name type is matched on the whole low byte; otherwise the low three bits must
      // be 2 or 4.
      if (m_nameType != 0) {
        matched = t_nameList::match(m_nameType, kind);
      } else {
        kind &= 7;
        matched = kind == 2 || kind == 4;
      }
      t_candEntry* e = matched ? NewEntry() : nullptr;
      if (e != nullptr) {
        e->m_nametype = kind;
        e->namerank = t_nameList::getRank(kind, info);
        e->m_lstrCand = word;
        e->m_lstrPys = pys;
        e->m_lstrSegs = segs;
        e->m_cComp = end;
        e->m_bWord = n_lstring::GetTcharLen(word) > 1;
        e->m_idGram = gram;
        e->m_freqType = t_candEntry::e_freqCost;
        e->m_sysFreq = static_cast<int16_t>(t_nameList::GetUniRank(e->namerank));
        e->m_prPos = pr;
        e->m_posGate = static_cast<int16_t>(m_posGate);
        if (m_script)
          Label(e, (std::u16string(u"-系统(") + (e->namerank == 1 ? u"匹配整名:" : u"名字后半部分:") +
                    Num(e->m_sysFreq) + u"," + Num(gram) + u"&" + Num(costAdjust) + u")")
                       .c_str());
        if (Offer(e, pr) == e_taken) produced = true;
      }
    }
    if (!hasNext) break;
  }
  return produced;
}

// Walks ends from the longest down. The first end that passes the checks sets m_maxEnd, the
// syllables of its first arc and the raw top candidate.
void t_entryLoader::fillWord(const t_pysList& list, const t_pyNetwork& net, bool capitalHead) {
  m_cutPr = 0;
  m_maxEnd = m_maxPyNumber = m_maxPosWordAny = m_maxPosWordWithHz = 0;
  m_nodeCount = net.CountNode();
  bool first = true;
  for (int end = list.GetN(); end >= 1; --end) {
    if (end > net.CountNode()) continue;
    const double back = net.GetPrBack(end);
    const t_pysBundle* bundle = list.GetFirstBundle(end);
    // An end reached with less probability than a refused offer cannot place anything, so it is
    // skipped.
    if (back < m_cutPr || bundle == nullptr) continue;
    if (first && bundle->m_arcs != nullptr) {
      m_maxEnd = end;
      m_maxPyNumber = bundle->m_arcs->m_syllables;
    }
    t_candEntry* usrTop = nullptr;
    t_candEntry* sysTop = nullptr;
    int sysTopCost = 0;
    bool any = false, withHz = false;
    for (; bundle != nullptr; bundle = bundle->m_next) {
      for (const t_pysArc* arc = bundle->m_arcs; arc != nullptr; arc = arc->m_next) {
        t_candEntry* best = nullptr;
        int value = 0;
        bool made = false;
        switch (arc->m_source) {
          case kDictSourceSys:
            made = addSysEntry(arc->m_id, arc->m_pys, arc->m_ends, end, back, arc->m_logWeight, arc->m_weight,
                               capitalHead, best, value);
            // The system top is the cheapest best word over the system arcs of this end; the user
            // top is the last user arc with a positive best value.
            if (best != nullptr && (sysTop == nullptr || value < sysTopCost)) {
              sysTop = best;
              sysTopCost = value;
            }
            break;
          case kDictSourceUsr:
            made = addUsrEntry(arc->m_id, arc->m_pys, arc->m_ends, end, back, arc->m_weight, best, value);
            if (best != nullptr && value > 0) usrTop = best;
            break;
          case kDictSourceAddress:
            made = addAddressEntry(arc->m_id, arc->m_pys, arc->m_ends, end, back, arc->m_weight, best, value);
            break;
          case kDictSourceSysJp:
            made = addSysJpEntry(arc->JpData(), arc->m_syllables, end, back,
                                 ReadAsWholeSyllable(net, arc->m_start, end) ? LogPrKey(kInitialsOfWholeSyllable) : 0);
            break;
          case kDictSourceExt:
            // Fixed positions are allowed only where the back probability is exactly 1.
            made = addExtEntry(arc->m_id, arc->m_pys, arc->m_ends, end, back, arc->m_weight, back == 1.0);
            break;
          default:
            break;
        }
        if (!made) continue;
        any = true;
        const bool lettersOnly =
            (arc->m_source == kDictSourceSys || arc->m_source == kDictSourceExt) && isPureEng(*arc);
        if (!lettersOnly) withHz = true;
      }
    }
    if (first) {
      // At the longest end a user top is preferred to a system top.
      t_candEntry* top = usrTop != nullptr ? usrTop : sysTop;
      if (top != nullptr) top->m_bRawTop = true;
      first = false;
    }
    // As ends fall, these keep the longest end that produced any word and the longest that
    // produced one with Chinese characters.
    if (any && m_maxPosWordAny == 0) m_maxPosWordAny = end;
    if (withHz && m_maxPosWordWithHz == 0) m_maxPosWordWithHz = end;
  }
}

void t_entryLoader::fillName(const t_pysList& list, int end, const t_pyNetwork& net, bool& found) {
  m_cutPr = 0;
  found = false;
  m_nodeCount = net.CountNode();
  // Only a fully reached end is tried, and only its system arcs.
  if (end < 1 || end > net.CountNode() || net.GetPrBack(end) < 1.0) return;
  const t_pysBundle* bundle = list.GetFirstBundle(end);
  if (bundle == nullptr || bundle->m_arcs == nullptr) return;
  m_maxEnd = end;
  m_maxPyNumber = bundle->m_arcs->m_syllables;
  for (; bundle != nullptr; bundle = bundle->m_next)
    for (const t_pysArc* arc = bundle->m_arcs; arc != nullptr; arc = arc->m_next)
      if (arc->m_source == kDictSourceSys &&
          addSysName(arc->m_id, arc->m_pys, arc->m_ends, end, net.GetPrBack(end), arc->m_logWeight))
        found = true;
}

void t_entryLoader::FillCACache(t_lockerMemSharable& locker, const t_pysList& list, int end) {
  if (m_prefixPys == nullptr || m_prefixWord == nullptr) return;
  t_CACacheFiller filler;
  auto exact = [](const t_pysArc* arc) {
    return arc->m_source != kDictSourceSysJp && arc->m_pys != nullptr && std::fabs(arc->m_weight - 1.0f) < 0.0001f;
  };
  // From end (capped at the list length) downward, the first position holding an exact arc (not
  // jianpin, weight 1 within 0.0001) fills the cache for each such arc there, and the walk stops.
  for (int pos = end < list.GetN() ? end : list.GetN(); pos >= 1; --pos) {
    bool filled = false;
    for (const t_pysBundle* b = list.GetFirstBundle(pos); b != nullptr; b = b->m_next)
      for (const t_pysArc* arc = b->m_arcs; arc != nullptr; arc = arc->m_next)
        if (exact(arc)) {
          filler.FillCache(locker, m_prefixWord, m_prefixPys, arc->m_pys);
          filled = true;
        }
    if (filled) return;
  }
}

// Adds predicted longer words: system children when the iterator stands at depth with children,
// extension words when cellMatch is nonzero, user words when withUser is set. All are passed a
// probability of -1; best and value only collect the outputs.
void t_entryLoader::fillLongWord(int depth, const t_sysDictIterator& it, int cellMatch, bool withUser,
                                 const unsigned char* pys, const unsigned char* segs, int end, float readingPr) {
  t_candEntry* best = nullptr;
  int value = 0;
  if (it.deepth() == depth && it.HasChild()) {
    int indexes[c_maxLongWords];
    unsigned char* longPys[c_maxLongWords];
    const int n = it.GetLongPys(pys, indexes, longPys, m_heap, c_maxLongWords);
    for (int i = 0; i < n; ++i)
      addSysEntry(indexes[i], longPys[i], segs, end, -1, LogPrKey(readingPr), readingPr, false, best, value);
  }
  if (cellMatch != 0) {
    int entries[c_maxLongWords];
    const unsigned char* extPys[c_maxLongWords];
    const int n = m_extDict.GetLongPys(m_locker, pys, entries, extPys, c_maxLongWords);
    for (int i = 0; i < n; ++i) addExtEntry(entries[i], extPys[i], segs, end, -1, readingPr, true);
  }
  if (withUser && m_usrDict != nullptr) {
    int32_t ids[c_maxLongWords];
    const unsigned char* pyLstrs[c_maxLongWords];
    const int n = m_usrDict->GetLongPys(m_locker, pys, ids, pyLstrs, c_maxLongWords);
    for (int i = 0; i < n; ++i) addUsrEntry(ids[i], pyLstrs[i], segs, end, -1, readingPr, best, value);
  }
}
