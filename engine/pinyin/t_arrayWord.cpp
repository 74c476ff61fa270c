/*
 * Holds one conversion's candidates three ways: m_index sorted by word to find a record of the
 * same word, and two ranked parts, the frequency part ordered by FreqCompare and the fixed part by
 * FixPosCompare; each held record is in the index and in one part. Every add filters the record,
 * merges it with a held record of the same word, makes room under the word limit and the part
 * capacity, then inserts it into both arrays. FillCand runs last and interleaves the parts by
 * position into the output page.
 */
#include "t_arrayWord.h"

#include <cstring>

#include "auxdict/t_abbrMap.h"
#include "auxdict/t_delWordDict.h"
#include "base/lstring.h"
#include "dict/t_extDict_ng.h"
#include "dict/t_pyBinHeader.h"
#include "dict/t_sysBhBsh.h"

namespace {

int Sign(int64_t v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

// The memory is zeroed; a count of 0 or less allocates nothing, so a list with capacity 0 never
// becomes ready.
t_candEntry** AllocPointers(t_heap& heap, int count) {
  if (count <= 0) return nullptr;
  return static_cast<t_candEntry**>(heap.Calloc(sizeof(t_candEntry*) * static_cast<unsigned long>(count)));
}

// Opens a gap at `at` in an array of `count` pointers and stores `entry`.
void InsertAt(t_candEntry** items, int count, int at, t_candEntry* entry) {
  std::memmove(items + at + 1, items + at, sizeof(t_candEntry*) * static_cast<size_t>(count - at));
  items[at] = entry;
}

void RemoveAt(t_candEntry** items, int count, int at) {
  std::memmove(items + at, items + at + 1, sizeof(t_candEntry*) * static_cast<size_t>(count - at - 1));
  items[count - 1] = nullptr;
}

bool IsLetterId(int id) { return id >= t_pyBinStaticInfo::c_syllableCount && id < t_pyBinStaticInfo::c_recordCount; }

}  // namespace

// A negative skip or page size counts as 0. Each part may hold skip + pageSize records, enough to
// fill the page whatever the parts' shares, and the index spans both parts, hence twice that: skip
// 10 and pageSize 5 give 15 and 30.
t_arrayWord::t_arrayWord(const t_lockerMemSharable& locker, t_candEntry** output, int skip, int pageSize,
                         uint32_t wordLimit, const char16_t* filterText, t_heap& heap)
    : m_locker(locker),
      m_output(output),
      m_skip(skip > 0 ? skip : 0),
      m_pageSize(pageSize > 0 ? pageSize : 0),
      m_capacity(m_skip + m_pageSize),
      m_wordLimit(wordLimit),
      m_filterText(filterText) {
  // The filter text is set on the t_sysBhBsh instance, which PassesWordFilter then matches
  // against.
  t_sysBhBsh::Instance().SetBhBshFilter(filterText);
  m_index = AllocPointers(heap, 2 * m_capacity);
  m_fixPart.items = AllocPointers(heap, m_capacity);
  m_freqPart.items = AllocPointers(heap, m_capacity);
}

bool t_arrayWord::EnableDelFilter(t_error& err, t_lockerMemSharable& locker) {
  bool available = false;
  const bool checked = t_delWordDict::Instance()->CheckVersion(err, locker, available);
  m_delFilter = available;
  return checked;
}

// ---- orderings ----

int t_arrayWord::WordCompare(const unsigned char* a, const unsigned char* b) {
  // Compares unit by unit, then puts the shorter word first: "ab" sorts before "abc".
  const int la = n_lstring::GetTcharLen(a);
  const int lb = n_lstring::GetTcharLen(b);
  const int common = la < lb ? la : lb;
  for (int i = 0; i < common; ++i) {
    const char16_t ua = n_lstring::UnitAt(a, i);
    const char16_t ub = n_lstring::UnitAt(b, i);
    if (ua != ub) return ua > ub ? 1 : -1;
  }
  return Sign(la - lb);
}

// Keys in order: m_prPos, then a user-frequency record above any other, then the sysFreq of
// records that are not cost-typed (a cost record counts as 0), then for two zeros the smaller
// sysFreq above (costs 120 and 300 put the 120 one first), and last userFreq.
int t_arrayWord::FreqCompare(const t_candEntry* a, const t_candEntry* b) {
  if (a->m_prPos != b->m_prPos) return a->m_prPos > b->m_prPos ? 1 : -1;
  const bool userA = a->m_freqType == t_candEntry::e_freqUser;
  const bool userB = b->m_freqType == t_candEntry::e_freqUser;
  if (userA) return userB ? Sign(int64_t{a->m_userFreq} - b->m_userFreq) : 1;
  if (userB) return -1;
  const int16_t va = a->m_freqType != t_candEntry::e_freqCost ? a->m_sysFreq : int16_t{0};
  const int16_t vb = b->m_freqType != t_candEntry::e_freqCost ? b->m_sysFreq : int16_t{0};
  if (va != vb) return va > vb ? 1 : -1;
  // Two costs: the smaller ranks above.
  if (va == 0) return Sign(int{b->m_sysFreq} - int{a->m_sysFreq});
  return Sign(int64_t{a->m_userFreq} - b->m_userFreq);
}

int t_arrayWord::FixPosCompare(const t_candEntry* a, const t_candEntry* b) {
  if (a->m_fixPos != b->m_fixPos) return a->m_fixPos < b->m_fixPos ? 1 : -1;
  if (a->m_sysFreq != b->m_sysFreq) return a->m_sysFreq > b->m_sysFreq ? 1 : -1;
  return Sign(int64_t{a->m_userFreq} - b->m_userFreq);
}

int t_arrayWord::FixPosCompareSameCand(const t_candEntry* a, const t_candEntry* b) {
  if (a->m_sysFreq != b->m_sysFreq) return a->m_sysFreq > b->m_sysFreq ? 1 : -1;
  if (a->m_fixPos != b->m_fixPos) return a->m_fixPos < b->m_fixPos ? 1 : -1;
  return Sign(int64_t{a->m_userFreq} - b->m_userFreq);
}

// ---- filters ----

bool t_arrayWord::FiltByDelDict(const unsigned char* word, int realType, bool& deleted) const {
  // Returns deleted; the main deleted-word list is checked first and applies to every realType.
  deleted = false;
  if (m_delFilter) {
    // A failing query counts as "not found".
    t_error err;
    bool found = false;
    if (t_delWordDict::Instance()->Query(err, word, found) && found) deleted = true;
  }
  // The cell dictionaries' deleted words spare the user's own kinds of
  // candidate.
  const bool spared = realType == 1 || realType == 5 || realType == 7 || realType == 10 || realType == 14;
  if (!deleted && m_extDelFilter && !spared) {
    bool found = false;
    t_extDict_ng::GetInstance()->QueryDelWordTbl(m_locker, word, found);
    deleted = found;
  }
  return deleted;
}

bool t_arrayWord::PassesWordFilter(const t_candEntry* entry) const {
  if (m_filterText == nullptr || m_filterText[0] == 0) return true;
  return t_sysBhBsh::Instance().Match_Wildcard(entry->m_lstrCand);
}

// ---- lookups ----

bool t_arrayWord::FindCandAt(const unsigned char* word, int& pos) const {
  // Binary search of the index, which holds one record per word; on a miss lo is the lower bound,
  // the slot that keeps the index sorted.
  int lo = 0;
  int hi = m_indexCount;
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    const int c = WordCompare(m_index[mid]->m_lstrCand, word);
    if (c == 0) {
      pos = mid;
      return true;
    }
    if (c < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  pos = lo;
  return false;
}

// The parts are sorted with the greatest first, so a positive compare moves left. A record with
// equal scores may sit anywhere in its run of ties, so the run is scanned both ways for the same
// pointer.
int t_arrayWord::FindEntry(const t_part& part, const t_candEntry* entry,
                           int (*compare)(const t_candEntry*, const t_candEntry*)) {
  int lo = 0;
  int hi = part.count;
  int hit = -1;
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    const int c = compare(entry, part.items[mid]);
    if (c == 0) {
      hit = mid;
      break;
    }
    if (c > 0)
      hi = mid;
    else
      lo = mid + 1;
  }
  if (hit >= 0) {
    for (int i = hit; i < part.count && compare(entry, part.items[i]) == 0; ++i)
      if (part.items[i] == entry) return i;
    for (int i = hit - 1; i >= 0 && compare(entry, part.items[i]) == 0; --i)
      if (part.items[i] == entry) return i;
  }
  // No equal member found (a record whose scores changed after it was
  // added): fall back to a full scan.
  for (int i = 0; i < part.count; ++i)
    if (part.items[i] == entry) return i;
  return -1;
}

int t_arrayWord::FindFreqEntry(const t_candEntry* entry) const { return FindEntry(m_freqPart, entry, FreqCompare); }
int t_arrayWord::FindFixEntry(const t_candEntry* entry) const { return FindEntry(m_fixPart, entry, FixPosCompare); }

t_candEntry* t_arrayWord::FirstCand() const {
  if (m_fixPart.count > 0 && m_fixPart.items[0]->m_fixPos == 1) return m_fixPart.items[0];
  return m_freqPart.count > 0 ? m_freqPart.items[0] : nullptr;
}

bool t_arrayWord::HasWholeMatchedUsr(int cComp) const {
  for (int i = 0; i < m_freqPart.count && m_freqPart.items[i]->m_cComp == cComp; ++i)
    if (m_freqPart.items[i]->m_realType == 1) return true;
  return false;
}

double t_arrayWord::getPrPos(const t_candEntry* entry) const {
  int pos = 0;
  return FindCandAt(entry->m_lstrCand, pos) ? m_index[pos]->m_prPos : 0.0;
}

int t_arrayWord::CopyEntryPtrArray(t_heap& heap, const t_part& part, t_candEntry**& out) {
  out = AllocPointers(heap, part.count);
  if (out == nullptr) return 0;
  std::memcpy(out, part.items, sizeof(t_candEntry*) * static_cast<size_t>(part.count));
  return part.count;
}

int t_arrayWord::CopyOutFreqEntryPtrArray(t_heap& heap, t_candEntry**& out) const {
  return CopyEntryPtrArray(heap, m_freqPart, out);
}

int t_arrayWord::CopyOutFixEntryPtrArray(t_heap& heap, t_candEntry**& out) const {
  return CopyEntryPtrArray(heap, m_fixPart, out);
}

// ---- insertion and removal ----

int t_arrayWord::FindLastWord(const t_part& part, int from) {
  for (int i = from < part.count ? from : part.count - 1; i >= 0; --i)
    if (part.items[i]->m_bWord) return i;
  return -1;
}

void t_arrayWord::Insert(t_part& part, int rank, int indexPos, t_candEntry* entry) {
  InsertAt(part.items, part.count, rank, entry);
  ++part.count;
  InsertAt(m_index, m_indexCount, indexPos, entry);
  ++m_indexCount;
  // lastWord and words are kept only under a word limit. Example: with lastWord 3, a word inserted
  // at rank 5 becomes lastWord 5; one inserted at rank 2 shifts the old last word to 4, which
  // stays last.
  if (m_wordLimit == 0) return;
  // Shift first, so that a new last word is not counted twice.
  if (rank <= part.lastWord) ++part.lastWord;
  if (entry->m_bWord) {
    ++part.words;
    if (part.lastWord < rank) part.lastWord = rank;
  }
}

void t_arrayWord::DeleteCand(int indexPos, bool fixed, int rank) {
  t_part& part = fixed ? m_fixPart : m_freqPart;
  if (m_wordLimit != 0 && part.items[rank]->m_bWord) --part.words;
  RemoveAt(m_index, m_indexCount, indexPos);
  --m_indexCount;
  RemoveAt(part.items, part.count, rank);
  --part.count;
  // Removing at or above lastWord moves the last word up one rank or removes it, so the search
  // restarts from lastWord - 1: lastWord 4 and a removal at rank 2 find the same word again at 3.
  if (m_wordLimit != 0 && rank <= part.lastWord) part.lastWord = FindLastWord(part, part.lastWord - 1);
}

int t_arrayWord::DeleteLast(bool fixed) {
  const t_part& part = fixed ? m_fixPart : m_freqPart;
  const int rank = part.count - 1;
  int indexPos = 0;
  FindCandAt(part.items[rank]->m_lstrCand, indexPos);
  DeleteCand(indexPos, fixed, rank);
  return indexPos;
}

void t_arrayWord::RemoveHeld(int indexPos, const t_candEntry* held) {
  const int fixRank = FindFixEntry(held);
  if (fixRank >= 0) {
    DeleteCand(indexPos, true, fixRank);
    return;
  }
  const int freqRank = FindFreqEntry(held);
  if (freqRank >= 0) DeleteCand(indexPos, false, freqRank);
}

bool t_arrayWord::WordLimitReached(const t_candEntry* entry) const {
  return m_wordLimit != 0 && entry->m_bWord && static_cast<uint32_t>(m_fixPart.words + m_freqPart.words) >= m_wordLimit;
}

bool t_arrayWord::JudgeDeleteLastWord(const t_candEntry* entry, int& indexPos) {
  const bool entryFixed = entry->m_freqType == t_candEntry::e_freqFixPos;
  const int fixLast = m_fixPart.lastWord;
  const int freqLast = m_freqPart.lastWord;
  if (fixLast < 0 && freqLast < 0) return false;
  // Positions in the merged order; 0 = not reached yet. A part without a
  // word counts as already placed.
  int posEntry = 0;
  int posFixLast = fixLast < 0 ? -1 : 0;
  int posFreqLast = freqLast < 0 ? -1 : 0;
  auto known = [&] { return (posEntry != 0) + (posFixLast != 0) + (posFreqLast != 0); };
  int j = 0;
  int k = 0;
  bool placed = false;
  // Walks the merged page order as FillCand would, without gates, until two of the three places
  // are known: the entry's and each part's last word.
  for (int pos = 1; known() < 2; ++pos) {
    const bool fixLeft = j < m_fixPart.count;
    const bool freqLeft = k < m_freqPart.count;
    if (!fixLeft && !freqLeft && placed) break;
    // A fixed entry takes the place once its fixPos is reached or the frequency part has run out,
    // provided it outranks the next fixed member.
    if (entryFixed && !placed && (entry->m_fixPos <= pos || !freqLeft) &&
        (!fixLeft || FixPosCompare(entry, m_fixPart.items[j]) > 0)) {
      placed = true;
      posEntry = pos;
    } else if (fixLeft && (m_fixPart.items[j]->m_fixPos <= pos || (!freqLeft && (entryFixed || placed)))) {
      if (j == fixLast) posFixLast = pos;
      ++j;
    } else if (freqLeft && (entryFixed || placed || FreqCompare(m_freqPart.items[k], entry) >= 0)) {
      if (k == freqLast) posFreqLast = pos;
      ++k;
    } else {
      placed = true;
      posEntry = pos;
    }
  }
  // Both last words come before the entry, which would then be the lowest word, so it is refused.
  if (posEntry == 0) return false;
  // The part whose last word was not reached comes after the entry, and its last word is removed;
  // with no word in the fixed part, an entry placed first removes the frequency part's last word.
  const bool fixed = posFixLast == 0;
  t_part& part = fixed ? m_fixPart : m_freqPart;
  const int rank = part.lastWord;
  FindCandAt(part.items[rank]->m_lstrCand, indexPos);
  DeleteCand(indexPos, fixed, rank);
  return true;
}

bool t_arrayWord::AddFreqWord(t_candEntry* entry, bool& deleted) {
  if (FiltByDelDict(entry->m_lstrCand, entry->m_realType, deleted)) return true;
  if (!PassesWordFilter(entry)) return true;
  if (!BeReady()) return false;
  int indexPos = 0;
  if (!FindCandAt(entry->m_lstrCand, indexPos)) {
    if (WordLimitReached(entry)) {
      int removed = 0;
      if (!JudgeDeleteLastWord(entry, removed)) return true;
      if (removed < indexPos) --indexPos;
    }
    // Also after the word limit removed a word of the fixed part, the
    // frequency part must stay within capacity.
    if (m_freqPart.count >= m_capacity) {
      if (FreqCompare(entry, m_freqPart.items[m_freqPart.count - 1]) <= 0) return false;
      if (DeleteLastFreq() < indexPos) --indexPos;
    }
  } else {
    t_candEntry* held = m_index[indexPos];
    // A fixed record of the same word always keeps its place; of two frequency records the
    // stronger survives, after taking over the other's information.
    if (held->m_freqType == t_candEntry::e_freqFixPos || FreqCompare(entry, held) <= 0) {
      held->AbsorbInfoFromSameCand(*entry);
      return true;
    }
    entry->AbsorbInfoFromSameCand(*held);
    RemoveHeld(indexPos, held);
  }
  // After every candidate it ties with.
  int lo = 0;
  // lo ends on the first member the entry outranks: members scoring 9, 7, 7, 5 put an entry of 7
  // at rank 3.
  int hi = m_freqPart.count;
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    if (FreqCompare(entry, m_freqPart.items[mid]) > 0)
      hi = mid;
    else
      lo = mid + 1;
  }
  Insert(m_freqPart, lo, indexPos, entry);
  return true;
}

int t_arrayWord::AddPhrases(t_lockerMemSharable& lock, const t_abbrMap& phrases, const char16_t* typed, t_heap& heap) {
  t_error err;
  EnableDelFilter(err, lock);  // without the filter the phrases still come
  return phrases.ConvertAbbr(typed, *this, heap);
}

bool t_arrayWord::AddFixPosWord(t_candEntry* entry, bool& deleted) {
  if (FiltByDelDict(entry->m_lstrCand, entry->m_realType, deleted)) return true;
  if (!PassesWordFilter(entry)) return true;
  if (!BeReady()) return false;
  int indexPos = 0;
  t_candEntry* heldFreq = nullptr;  // a frequency record of the same word, removed once the add succeeds
  if (!FindCandAt(entry->m_lstrCand, indexPos)) {
    if (WordLimitReached(entry)) {
      int removed = 0;
      if (!JudgeDeleteLastWord(entry, removed)) return true;
      if (removed < indexPos) --indexPos;
    }
  } else {
    t_candEntry* held = m_index[indexPos];
    const bool heldFixed = held->m_freqType == t_candEntry::e_freqFixPos;
    // Against a fixed record of the same word the entry wins only on a higher sysFreq, or an equal
    // one with an earlier position; a frequency record is always displaced.
    if (heldFixed && FixPosCompareSameCand(entry, held) <= 0) {
      held->AbsorbInfoFromSameCand(*entry);
      return true;
    }
    entry->AbsorbInfoFromSameCand(*held);
    if (heldFixed)
      RemoveHeld(indexPos, held);
    else
      heldFreq = held;
  }
  t_part& part = m_fixPart;
  const bool full = part.count >= m_capacity;
  if (full && FixPosCompare(entry, part.items[part.count - 1]) <= 0) return false;
  // Members that already want the entry's position push it one later.
  int rank = 0;
  // Example: members at 1, 2 and 3 and an entry asking for 2 that ranks below them: the member at
  // 2 moves it to 3, the one at 3 to 4, and it goes to rank 3. The moved position stays on the
  // entry even when it is then refused.
  for (; rank < part.count && FixPosCompare(entry, part.items[rank]) <= 0; ++rank)
    if (part.items[rank]->m_fixPos == entry->m_fixPos) ++entry->m_fixPos;
  if (full && rank >= part.count) return false;
  // Only now that the entry will be held does it replace its frequency twin,
  // so that a refused entry never loses the word.
  if (heldFreq != nullptr) {
    RemoveHeld(indexPos, heldFreq);
    FindCandAt(entry->m_lstrCand, indexPos);
  }
  if (part.count >= m_capacity && DeleteLast(true) < indexPos) --indexPos;
  Insert(part, rank, indexPos, entry);
  return true;
}

bool t_arrayWord::MergeFreqEntryIfBigger(t_arrayWord& other, bool /*flag*/, bool asFixed, bool onlyBigger) {
  if (!BeReady()) return false;
  // top is this list's head before any merge, and a candidate of the same word is skipped.
  const t_candEntry* top = m_freqPart.count > 0 ? m_freqPart.items[0] : nullptr;
  // Snapshot: adding may change the other list when records are shared.
  const int count = other.m_freqPart.count;
  bool taken = false;
  for (int rank = 0; rank < count && rank < other.m_freqPart.count; ++rank) {
    t_candEntry* cand = other.m_freqPart.items[rank];
    if (top != nullptr && WordCompare(cand->m_lstrCand, top->m_lstrCand) == 0) continue;
    // A candidate is bigger when it covers more composition than top, is a user word against a
    // non-user top, or both are costs and it is more than 380 lower: a top of 1000 takes 600 (980
    // < 1000) but not 700.
    const bool bigger = top == nullptr || top->m_cComp < cand->m_cComp ||
                        (cand->m_realType == 1 && top->m_realType != 1) ||
                        (cand->m_freqType == t_candEntry::e_freqCost && top->m_freqType == t_candEntry::e_freqCost &&
                         cand->m_sysFreq + 380 < top->m_sysFreq);
    // Without onlyBigger, a candidate that is not bigger still enters while it outranks the
    // current frequency head; the first one that does not ends the merge.
    if (!bigger && (onlyBigger || m_freqPart.count == 0 || FreqCompare(cand, m_freqPart.items[0]) <= 0)) break;
    bool deleted = false;
    if (asFixed) {
      // All such entries ask for position 2 with sysFreq 29990; userFreq count - rank keeps the
      // other list's order among them, e.g. 3, 2, 1 for three candidates.
      cand->m_freqType = t_candEntry::e_freqFixPos;
      cand->m_fixPos = 2;
      cand->m_sysFreq = 29990;
      cand->m_userFreq = count - rank;
      AddFixPosWord(cand, deleted);
    } else {
      AddFreqWord(cand, deleted);
    }
    cand->m_realType |= t_candEntry::c_realTypeAdjusted;
    taken = true;
  }
  return taken;
}

// ---- writing the page ----

t_candEntry* t_arrayWord::NextForPosition(int pos, int& j, int& k, t_posGateEntryLink& gated, bool& fixed) const {
  fixed = false;
  for (;;) {
    const bool freqLeft = k < m_freqPart.count;
    // A fixed member goes out at its requested position, or earlier once the frequency part is
    // exhausted and nothing is gated.
    fixed = j < m_fixPart.count && (m_fixPart.items[j]->m_fixPos <= pos || (!freqLeft && !gated.HasData()));
    if (fixed) return m_fixPart.items[j++];
    if (t_candEntry* e = gated.PopGated(pos)) return e;
    if (!freqLeft) {
      if (t_candEntry* e = gated.PopGated(m_capacity)) return e;
      // Only candidates gated beyond the list's reach are held back: they
      // never come out, and must not keep the fixed ones from it.
      fixed = j < m_fixPart.count;
      return fixed ? m_fixPart.items[j++] : nullptr;
    }
    t_candEntry* e = m_freqPart.items[k++];
    // A record whose gate lies past this position waits in the gate list: at pos 1, gate 3 parks
    // it and the next record is taken.
    if (e->m_posGate > 0 && e->m_posGate > pos) {
      // Should no node be had, the candidate is dropped like one gated
      // beyond the list's reach.
      gated.PushGated(e);
      continue;
    }
    return e;
  }
}

void t_arrayWord::CompactSegments(t_candEntry* entry) {
  if (entry->m_lstrSegs == nullptr || entry->m_lstrPys == nullptr) return;
  // Segments are compacted only when there is one segment per reading, that is when both lstrings
  // have the same byte length.
  const int n = n_lstring::GetTcharLen(entry->m_lstrSegs);
  if (n == 0 || n_lstring::GetCBLen(entry->m_lstrSegs) != n_lstring::GetCBLen(entry->m_lstrPys)) return;
  // A segment end is dropped when it and the next reading are both letters:
  // a run of letters becomes one segment.
  auto merged = [pys = entry->m_lstrPys, n](int i) {
    return i + 1 < n && IsLetterId(static_cast<int16_t>(n_lstring::UnitAt(pys, i))) &&
           IsLetterId(static_cast<int16_t>(n_lstring::UnitAt(pys, i + 1)));
  };
  int kept = 0;
  // Example: readings syllable, letter, letter, syllable drop the end after the first letter, so
  // kept = 3.
  for (int i = 0; i < n; ++i) kept += merged(i) ? 0 : 1;
  if (kept == n) return;  // nothing to shorten: the lstring is left untouched
  // The segments were made by this conversion in its arena. Compacting in
  // place is safe: a value is never written past the one being read.
  auto* segs = const_cast<unsigned char*>(entry->m_lstrSegs);
  unsigned char* base = n_lstring::GetBase(segs);
  int out = 0;
  for (int i = 0; i < n; ++i) {
    if (merged(i)) continue;
    const char16_t v = n_lstring::UnitAt(segs, i);
    base[2 * out] = static_cast<unsigned char>(v & 0xFF);
    base[2 * out + 1] = static_cast<unsigned char>(v >> 8);
    ++out;
  }
  n_lstring::SetLen(segs, 2 * kept);
}

int t_arrayWord::FillCand() {
  if (!BeReady() || m_output == nullptr) return 0;
  t_posGateEntryLink gated;
  int j = 0;
  int k = 0;
  int pos = 1;
  bool fixed = false;
  // The positions of earlier pages are consumed first, and running out there leaves an empty page.
  for (; pos <= m_skip; ++pos)
    if (NextForPosition(pos, j, k, gated, fixed) == nullptr) return 0;
  int written = 0;
  for (; written < m_pageSize; ++pos) {
    t_candEntry* e = NextForPosition(pos, j, k, gated, fixed);
    if (e == nullptr) break;
    if (fixed) e->m_prPos = 1.0;
    m_output[written++] = e;
  }
  for (int i = 0; i < written; ++i) CompactSegments(m_output[i]);
  return written;
}
