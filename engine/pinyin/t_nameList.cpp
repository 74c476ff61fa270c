#include "pinyin/t_nameList.h"

#include <algorithm>
#include <cstdlib>

#include "base/lstring.h"
#include "dict/t_sysDict.h"
#include "pinyin/n_nameSelect.h"
#include "pinyin/t_pysArc.h"
#include "pinyin/t_wordArc.h"

using n_nameSelect::t_namePath;
using n_nameSelect::t_rankedArc;

namespace {

constexpr int kMaxPaths = 1000;
constexpr int kMaxPairs = 30;

uint8_t InfoByte(const t_nameInfo& info, int i) {
  return i < 4 ? static_cast<uint8_t>(info.m_info >> (8 * i)) : info.m_tail;
}

bool Shaped(const t_nameArc* arc, int minStart, int maxStart, int length) {
  return arc->m_start >= minStart && arc->m_start <= maxStart && arc->m_length == length;
}

int Score(const t_nameArc* a) { return t_nameList::GetUniRank(a->m_rank); }

// The lowest-ranked arc of a role among the arcs from first; the first one
// wins ties. fits tells whether each arc of the role has the name shape;
// one that does not makes the whole search fail (ok false).
template <typename Fits>
t_nameArc* LowestOfRole(t_nameArc* first, int role, Fits fits, bool& ok) {
  t_nameArc* best = nullptr;
  for (t_nameArc* a = first; a != nullptr; a = a->m_next) {
    if (a->m_role != role) continue;
    if (!fits(a)) {
      ok = false;
      return nullptr;
    }
    if (best == nullptr || a->m_rank < best->m_rank) best = a;
  }
  return best;
}

// Whether a given-name part's characters are the sentence's own in the
// places the part takes in the name (its length counts the characters of
// the name up to its end), in a part of the sentence that starts at or
// after character from: a word of the sentence that begins on the surname's
// syllable (州立 of 州立花) reads those syllables with it, not as a name.
bool ReadsAsSentence(const t_nameArc* a, const unsigned char* sentence, int from) {
  if (sentence == nullptr || a->m_wordArc == nullptr) return false;
  const unsigned char* text = t_sysDict::Instance().GetWordLstr(a->m_wordArc->m_wordId);
  if (text == nullptr) return false;
  const int n = n_lstring::GetTcharLen(text);
  const int first = a->m_length - n;
  if (first < std::max(from, 1) || a->m_length > n_lstring::GetTcharLen(sentence)) return false;
  for (int i = 0; i < n; ++i)
    if (n_lstring::UnitAt(text, i) != n_lstring::UnitAt(sentence, first + i)) return false;
  return true;
}

// How far above the lowest rank of its place a given-name part that the
// sentence reads may rank and still be the name's: the data ranks a part
// 16 log2(top / count), so a part within 16 is met more than half as often
// as the commonest one. Within that, the sentence's reading (小红 beside 小鸿)
// is the name the user means; past it, the sentence's characters are a word
// that is not a usual given name (校名 beside 小明, 经 beside 静), and the
// commonest part stays.
constexpr int kSentenceGivenRankSpan = 16;

// The given-name parts of one place: the lowest ranked (the first of equal
// ranks), and the sentence's own when it ranks within the span of it.
class t_givenChoice {
 public:
  t_givenChoice(const unsigned char* sentence, int from) : m_sentence(sentence), m_from(from) {}
  void Offer(t_nameArc* a) {
    if (m_lowest == nullptr || a->m_rank < m_lowest->m_rank) m_lowest = a;
    if (ReadsAsSentence(a, m_sentence, m_from) && (m_own == nullptr || a->m_rank < m_own->m_rank)) m_own = a;
  }
  t_nameArc* Lowest() const { return m_lowest; }
  // The sentence's part, or null.
  t_nameArc* Own() const {
    return m_own != nullptr && m_own->m_rank < m_lowest->m_rank + kSentenceGivenRankSpan ? m_own : nullptr;
  }
  t_nameArc* Best() const { return Own() != nullptr ? Own() : m_lowest; }

 private:
  const unsigned char* m_sentence;
  int m_from;
  t_nameArc* m_lowest = nullptr;
  t_nameArc* m_own = nullptr;
};

// How far below a name's surname the syllables' next surname may rank and
// still make a name of its own: the data ranks the i-th surname of its table
// 24 log2(1 + i/8), so 48 is about four times further down the table (谢 and
// 解, 邱 and 仇); a surname further down (籀 after 周) is no alternative the
// user means.
constexpr int kNextSurnameRankSpan = 48;

// Whether the arc's syllables were typed in full (the run's network weight
// is whole): an initial stands for several syllables, whose surnames are no
// alternatives to each other.
bool TypedInFull(const t_nameArc* a) {
  return a->m_wordArc != nullptr && a->m_wordArc->m_pysArc != nullptr && a->m_wordArc->m_pysArc->m_weight > 0.99f;
}

// The surname of the arcs from first ranked next after best when it is an
// alternative to it, or null.
t_nameArc* NextSurname(t_nameArc* first, const t_nameArc* best) {
  if (!TypedInFull(best)) return nullptr;
  t_nameArc* next = nullptr;
  for (t_nameArc* a = first; a != nullptr; a = a->m_next) {
    if (a == best || a->m_role != t_nameArc::kSurname || a->m_length != 1) continue;
    if (next == nullptr || a->m_rank < next->m_rank) next = a;
  }
  if (next == nullptr || next->m_rank > best->m_rank + kNextSurnameRankSpan) return nullptr;
  return next;
}

void MarkUsed(t_namePath& p) {
  for (t_nameArc* a : p.parts)
    if (a != nullptr) a->m_used = true;
}

}  // namespace

t_nameList::t_nameList(i_objectBuffer<t_nameArc>& pool) : m_pool(pool) { InitNameList(0); }

void t_nameList::InitNameList(int n) {
  m_n = std::clamp(n, 0, kMaxNodes);
  for (int i = 0; i <= kMaxNodes; ++i) {
    m_first[i] = m_last[i] = m_spare[i] = nullptr;
    for (uint8_t& c : m_counts[i]) c = 0;
  }
  m_longest = 0;
  m_bLastName = false;
  m_pool.Clear();
}

uint8_t t_nameList::getRank(int role, const t_nameInfo& info) {
  if (role >= 1 && role <= 4) return InfoByte(info, 1);
  if (role == t_nameArc::kSingleGiven) return InfoByte(info, 2);
  if (role == t_nameArc::kFirstGiven) return InfoByte(info, 3);
  if (role == t_nameArc::kSecondGiven) return InfoByte(info, 4);
  return 0;
}

bool t_nameList::match(int role, uint8_t& codes) {
  if (role == t_nameArc::kSurname && (codes & 0x08) != 0) {
    codes = 0x08;
    return true;
  }
  if (role == t_nameArc::kFirstGiven && (codes & 0x20) != 0) {
    codes = 0x20;
    return true;
  }
  return false;
}

t_nameArc* t_nameList::genNewArc(int start, int end, int role, uint8_t rank, int sysIndex, t_wordArc* wordArc,
                                 int length) {
  if (role == 0 || end < 0 || end > m_n) return nullptr;
  t_nameArc* arc = m_pool.ConsumeNew();
  if (arc == nullptr) return nullptr;
  arc->m_wordArc = wordArc;
  arc->m_end = static_cast<int8_t>(end);
  arc->m_start = static_cast<int8_t>(start);
  arc->m_role = static_cast<uint8_t>(role);
  arc->m_rank = rank;
  arc->m_sysIndex = sysIndex;
  arc->m_next = nullptr;
  arc->m_length = static_cast<int8_t>(length);
  arc->m_used = false;
  m_longest = std::max(m_longest, length);
  if (m_last[end] != nullptr)
    m_last[end]->m_next = arc;
  else
    m_first[end] = arc;
  m_last[end] = arc;
  int counter = -1;
  switch (role) {
    case t_nameArc::kSurname:
      counter = kCountSurname;
      break;
    case t_nameArc::kSingleGiven:
      counter = kCountSingle;
      break;
    case t_nameArc::kTwoCharGiven:
      counter = kCountTwoChar;
      break;
    case t_nameArc::kFirstGiven:
      counter = kCountFirst;
      break;
    case t_nameArc::kSecondGiven:
      counter = kCountSecond;
      break;
    default:
      break;
  }
  if (counter >= 0 && m_counts[end][counter] < 255) ++m_counts[end][counter];
  return arc;
}

void t_nameList::AddNameArc(int start, int end, const t_nameInfo& info, int sysIndex, t_wordArc* wordArc) {
  if (m_bLastName)
    addName2Arc(start, end, info, sysIndex, wordArc);
  else
    addPureNameArc(start, end, info, sysIndex, wordArc);
}

void t_nameList::addPureNameArc(int start, int end, const t_nameInfo& info, int sysIndex, t_wordArc* wordArc) {
  if (start < 0 || end > m_n || start >= end) return;
  const uint8_t codes = InfoByte(info, 0);
  if (start == 0) {
    if ((codes & 0x07) == 2)
      genNewArc(0, end, t_nameArc::kSurname, getRank(t_nameArc::kSurname, info), sysIndex, wordArc, 1);
    return;
  }
  unsigned rolesSeen = 0;
  for (t_nameArc* p = m_first[start]; p != nullptr; p = p->m_next) {
    if ((rolesSeen & p->m_role) != 0) continue;
    rolesSeen |= p->m_role;
    if (p->m_role == t_nameArc::kSurname && p->m_start == 0) {
      if (end == m_n) {
        if ((codes & 0x08) != 0)
          genNewArc(start, end, t_nameArc::kSingleGiven, getRank(t_nameArc::kSingleGiven, info), sysIndex, wordArc,
                    p->m_length + 1);
        else if ((codes & 0x07) == 4)
          genNewArc(start, end, t_nameArc::kTwoCharGiven, getRank(t_nameArc::kTwoCharGiven, info), sysIndex, wordArc,
                    p->m_length + 2);
      } else if ((codes & 0x10) != 0) {
        genNewArc(start, end, t_nameArc::kFirstGiven, getRank(t_nameArc::kFirstGiven, info), sysIndex, wordArc,
                  p->m_length + 1);
      }
    } else if (p->m_role == t_nameArc::kFirstGiven && end == m_n && (codes & 0x20) != 0) {
      genNewArc(start, end, t_nameArc::kSecondGiven, getRank(t_nameArc::kSecondGiven, info), sysIndex, wordArc,
                p->m_length + 1);
    }
  }
}

void t_nameList::addName2Arc(int start, int end, const t_nameInfo& info, int sysIndex, t_wordArc* wordArc) {
  if (start < 0 || end > m_n || start >= end) return;
  const uint8_t codes = InfoByte(info, 0);
  if (start == 0) {
    if ((codes & 0x10) != 0)
      genNewArc(0, end, t_nameArc::kFirstGiven, getRank(t_nameArc::kFirstGiven, info), sysIndex, wordArc, 1);
    return;
  }
  for (t_nameArc* p = m_first[start]; p != nullptr; p = p->m_next) {
    if (p->m_role == t_nameArc::kFirstGiven && p->m_start == 0 && end == m_n && (codes & 0x20) != 0) {
      genNewArc(start, end, t_nameArc::kSecondGiven, getRank(t_nameArc::kSecondGiven, info), sysIndex, wordArc,
                p->m_length + 1);
      return;
    }
  }
}

bool t_nameList::GenNameMax(t_nameEntry& entry, const unsigned char* sentence, int sentenceFrom) {
  return m_bLastName ? genName2Max(entry) : genWholeNameMax(entry, sentence, sentenceFrom);
}

bool t_nameList::GenNameCand(t_nameSet& set) { return m_bLastName ? genName2Cand(set) : genWholeNameCand(set); }

bool t_nameList::genWholeNameMax(t_nameEntry& entry, const unsigned char* sentence, int sentenceFrom) {
  if (m_first[m_n] == nullptr || (m_longest != 2 && m_longest != 3)) return false;
  // Single given, two-character given, second given character.
  t_givenChoice choices[3] = {t_givenChoice(sentence, sentenceFrom), t_givenChoice(sentence, sentenceFrom),
                              t_givenChoice(sentence, sentenceFrom)};
  for (t_nameArc* a = m_first[m_n]; a != nullptr; a = a->m_next) {
    int slot = -1;
    if (a->m_role == t_nameArc::kSingleGiven && Shaped(a, 1, m_n, 2)) slot = 0;
    if (a->m_role == t_nameArc::kTwoCharGiven && Shaped(a, 1, m_n, 3)) slot = 1;
    if (a->m_role == t_nameArc::kSecondGiven && Shaped(a, 1, m_n, 3)) slot = 2;
    if (slot < 0) return false;
    choices[slot].Offer(a);
  }
  t_nameArc* bestOf[3] = {choices[0].Best(), choices[1].Best(), choices[2].Best()};
  bool ok = true;
  auto surnameShape = [](const t_nameArc* a) { return Shaped(a, 0, 0, 1); };
  for (int slot = 0; slot < 2; ++slot) {
    t_nameArc* given = bestOf[slot];
    if (given == nullptr) continue;
    t_nameArc* surname = LowestOfRole(m_first[given->m_start], t_nameArc::kSurname, surnameShape, ok);
    if (surname == nullptr) return false;
    entry.m_parts[0] = surname;
    entry.m_parts[1] = given;
    entry.m_parts[2] = nullptr;
    entry.m_nextSurname = NextSurname(m_first[given->m_start], surname);
    entry.m_type = 2;
    entry.m_score = Score(surname) + Score(given);
    return true;
  }
  t_nameArc* second = bestOf[2];
  if (second == nullptr) return false;
  // The first characters that go before a second one.
  auto firstsBefore = [&](const t_nameArc* secondPart, t_givenChoice& choice) {
    for (t_nameArc* a = m_first[secondPart->m_start]; a != nullptr; a = a->m_next) {
      if (a->m_role != t_nameArc::kFirstGiven) continue;
      if (!Shaped(a, 1, kMaxNodes, 2)) return false;
      choice.Offer(a);
    }
    return true;
  };
  t_givenChoice firstChoice(sentence, sentenceFrom);
  if (!firstsBefore(second, firstChoice)) return false;
  t_nameArc* first = firstChoice.Best();
  if (first == nullptr) return false;
  // Where the sentence reads both characters apart from its first word, its
  // reading is the name's whole or not at all: one of its characters beside
  // one of the commonest (梁小炎 of 两消炎) is a name nobody means.
  const bool secondRead = second == choices[2].Own();
  if (sentenceFrom <= 1 && secondRead != (first == firstChoice.Own())) {
    second = choices[2].Lowest();
    t_givenChoice commonest(nullptr, 0);
    if (!firstsBefore(second, commonest)) return false;
    first = commonest.Lowest();
    if (first == nullptr) return false;
  }
  t_nameArc* surname = LowestOfRole(m_first[first->m_start], t_nameArc::kSurname, surnameShape, ok);
  if (surname == nullptr) return false;
  entry.m_parts[0] = surname;
  entry.m_parts[1] = first;
  entry.m_parts[2] = second;
  entry.m_nextSurname = NextSurname(m_first[first->m_start], surname);
  entry.m_type = 3;
  entry.m_score = Score(surname) + Score(first) + Score(second);
  return true;
}

bool t_nameList::genName2Max(t_nameEntry& entry) {
  if (m_first[m_n] == nullptr || m_longest != 2) return false;
  bool ok = true;
  t_nameArc* second = nullptr;
  for (t_nameArc* a = m_first[m_n]; a != nullptr; a = a->m_next) {
    if (a->m_role != t_nameArc::kSecondGiven || !Shaped(a, 1, m_n, 2)) return false;
    if (second == nullptr || a->m_rank < second->m_rank) second = a;
  }
  for (t_nameArc* a = m_first[second->m_start]; a != nullptr; a = a->m_next) {
    if (a->m_role != t_nameArc::kFirstGiven || !Shaped(a, 0, 0, 1)) return false;
  }
  t_nameArc* first = LowestOfRole(
      m_first[second->m_start], t_nameArc::kFirstGiven, [](const t_nameArc*) { return true; }, ok);
  if (first == nullptr) return false;
  entry.m_parts[0] = first;
  entry.m_parts[1] = second;
  entry.m_parts[2] = nullptr;
  entry.m_type = 2;
  entry.m_score = Score(first) + Score(second);
  return true;
}

void t_nameList::rerankFirstParts(t_nameSet& set) {
  t_rankedArc ranked[t_nameSet::kMaxFirstParts];
  for (int i = 0; i < set.m_firstCount; ++i) ranked[i] = {set.m_firstParts[i]->m_rank, set.m_firstParts[i]};
  std::qsort(ranked, static_cast<size_t>(set.m_firstCount), sizeof(t_rankedArc), n_nameSelect::arc_rank_cmp);
  for (int i = 0; i < set.m_firstCount; ++i) {
    ranked[i].arc->m_rank = static_cast<uint8_t>(std::min(i + 1, t_nameSet::kMaxNames));
    set.m_firstParts[i] = ranked[i].arc;
  }
}

namespace {

// Copies the first count paths into the set, with ids from the (re-ranked)
// parts' ranks.
void CopyPaths(t_nameSet& set, const t_namePath* paths, int count) {
  set.m_count = count;
  for (int i = 0; i < count; ++i) {
    const t_namePath& p = paths[i];
    int id = p.parts[0]->m_rank * 1000 + p.parts[1]->m_rank;
    if (p.type == 3 && p.parts[2] != nullptr) id += p.parts[2]->m_rank;
    for (int k = 0; k < 3; ++k) set.m_parts[i][k] = p.parts[k];
    set.m_types[i] = p.type;
    set.m_scores[i] = p.score;
    set.m_ids[i] = id;
  }
}

}  // namespace

bool t_nameList::genWholeNameCand(t_nameSet& set) {
  if (m_first[m_n] == nullptr || (m_longest != 2 && m_longest != 3)) return false;
  t_namePath paths[kMaxPaths];
  int count = 0;
  // Surname plus a one-word given name (a single character, or with a
  // longest of 3 a two-character word).
  auto addWithSurname = [&](int role, int length) {
    for (t_nameArc* g = m_first[m_n]; g != nullptr; g = g->m_next) {
      if (g->m_role != role) continue;
      if (!Shaped(g, 1, m_n, length)) return false;
      for (t_nameArc* s = m_first[g->m_start]; s != nullptr; s = s->m_next) {
        if (s->m_role != t_nameArc::kSurname) continue;
        if (!Shaped(s, 0, 0, 1)) return false;
        if (count >= kMaxPaths) return true;
        t_namePath& p = paths[count++];
        p = {2, m_n, {s, g, nullptr}, Score(s) + Score(g)};
        MarkUsed(p);
      }
    }
    return true;
  };
  if (!addWithSurname(t_nameArc::kSingleGiven, 2)) return false;
  if (m_longest == 3) {
    if (!addWithSurname(t_nameArc::kTwoCharGiven, 3)) return false;
    t_namePath pairs[kMaxPairs * kMaxPairs];
    int nPairs = 0;
    int seconds = 0;
    for (t_nameArc* t = m_first[m_n]; t != nullptr && seconds < kMaxPairs; t = t->m_next) {
      if (t->m_role != t_nameArc::kSecondGiven) continue;
      if (!Shaped(t, 1, m_n, 3)) return false;
      ++seconds;
      int firsts = 0;
      for (t_nameArc* f = m_first[t->m_start]; f != nullptr && firsts < kMaxPairs; f = f->m_next) {
        if (f->m_role != t_nameArc::kFirstGiven) continue;
        if (!Shaped(f, 1, kMaxNodes, 2)) return false;
        ++firsts;
        pairs[nPairs++] = {0, m_n, {f, t, nullptr}, Score(f) + Score(t)};
      }
    }
    n_nameSelect::wyf_q_select(pairs, nPairs, sizeof(t_namePath), n_nameSelect::reverse_path_cmp, kMaxPairs);
    for (int i = 0; i < std::min(nPairs, kMaxPairs); ++i) {
      const t_namePath& pair = pairs[i];
      for (t_nameArc* s = m_first[pair.parts[0]->m_start]; s != nullptr; s = s->m_next) {
        if (s->m_role != t_nameArc::kSurname) continue;
        if (!Shaped(s, 0, 0, 1)) return false;
        if (count >= kMaxPaths) break;
        t_namePath& p = paths[count++];
        p = {3, m_n, {s, pair.parts[0], pair.parts[1]}, Score(s) + pair.score};
        MarkUsed(p);
      }
    }
  }
  n_nameSelect::wyf_q_select(paths, count, sizeof(t_namePath), n_nameSelect::name_path_cmp, t_nameSet::kMaxNames);
  for (int e = 1; e <= std::min(m_n, 12); ++e) {
    if (m_counts[e][kCountSurname] == 0) continue;
    for (t_nameArc* s = m_first[e]; s != nullptr; s = s->m_next) {
      if (s->m_role == t_nameArc::kSurname && s->m_used) set.AddFristArc(s);
    }
  }
  rerankFirstParts(set);
  CopyPaths(set, paths, std::min(count, t_nameSet::kMaxNames));
  return true;
}

bool t_nameList::genName2Cand(t_nameSet& set) {
  if (m_first[m_n] == nullptr || m_longest != 2) return false;
  t_namePath paths[kMaxPairs * kMaxPairs];
  int count = 0;
  int seconds = 0;
  for (t_nameArc* t = m_first[m_n]; t != nullptr && seconds < kMaxPairs; t = t->m_next, ++seconds) {
    if (t->m_role != t_nameArc::kSecondGiven || !Shaped(t, 1, m_n, 2)) return false;
    int firsts = 0;
    for (t_nameArc* f = m_first[t->m_start]; f != nullptr && firsts < kMaxPairs; f = f->m_next, ++firsts) {
      if (f->m_role != t_nameArc::kFirstGiven || !Shaped(f, 0, 0, 1)) return false;
      t_namePath& p = paths[count++];
      p = {2, m_n, {f, t, nullptr}, Score(f) + Score(t)};
      MarkUsed(p);
    }
  }
  n_nameSelect::wyf_q_select(paths, count, sizeof(t_namePath), n_nameSelect::reverse_path_cmp, t_nameSet::kMaxNames);
  for (int e = 1; e <= std::min(m_n, 6); ++e) {
    if (m_counts[e][kCountFirst] == 0) continue;
    for (t_nameArc* f = m_first[e]; f != nullptr; f = f->m_next) {
      if (f->m_role == t_nameArc::kFirstGiven && f->m_used) set.AddFristArc(f);
    }
  }
  rerankFirstParts(set);
  const int n = std::min(count, t_nameSet::kMaxNames);
  std::qsort(paths, static_cast<size_t>(n), sizeof(t_namePath), n_nameSelect::reverse_path_cmp);
  CopyPaths(set, paths, n);
  return true;
}
