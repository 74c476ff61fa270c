/*
 * Tries one-letter edits of the typed pinyin letters and keeps the best one through the candidate
 * list. AdjustInput runs an instance in the order it needs: PreAnalysis allocates the protection
 * arrays and builds the static letter-neighbour table, MakeBestTgmAdjust screens and offers edits,
 * and GetBestTgmAdjust picks one. Each edit passes through Offer, which measures the edited
 * letters against a pass recorded once from the typed letters, before any network maker is built.
 * The static segment helpers later shift candidates' segment ends by one key to undo an inserted
 * or deleted letter.
 */
#include "pinyin/t_inputAdjuster.h"

#include <cstring>

#include "base/lstring.h"
#include "base/n_byteCoding.h"
#include "base/t_shareMem.h"
#include "dict/t_candEntry.h"
#include "dict/t_sysCopusPy.h"
#include "pinyin/t_arrayWord.h"
#include "pinyin/t_keyMap.h"
#include "pinyin/t_letterTgmBitmap.h"
#include "pinyin/t_midLetterEnum.h"

namespace {

// These are NeedAdjustInput thresholds on the typed keys' forward probability: above c_surePr
// correction is asked only cautiously, and at or below c_hopelessPr it is never asked.
// c_longestCautious is the longest input a sure case still corrects.
constexpr double c_surePr = 0.98;
constexpr double c_hopelessPr = 2.6e-4;
constexpr int c_longestCautious = 11;

bool IsVowel(char16_t c) { return c == u'a' || c == u'e' || c == u'i' || c == u'o' || c == u'u'; }

// A heap copy of the segment ends with every end at or above pos moved by
// delta; null when none moved or the heap is exhausted.
const unsigned char* ShiftedSegs(t_heap& heap, const unsigned char* segs, int pos, int delta) {
  // The ends follow a 2-byte prefix at 16 bits each, so bytes/2 ends are read and the copy takes
  // bytes + 2. Example: ends {2,5,7} with pos 5 and delta +1 give {2,6,8}.
  const int bytes = n_lstring::GetCBLen(segs);
  const int n = bytes / 2;
  bool changed = false;
  for (int i = 0; i < n; ++i) {
    if (n_byteCoding::Get16(segs + 2 + 2 * i) >= pos) changed = true;
  }
  // An entry whose ends all lie below pos keeps its own string, so no heap is spent on it.
  if (!changed) return nullptr;
  auto* copy = static_cast<unsigned char*>(heap.Malloc(static_cast<size_t>(bytes) + 2));
  if (copy == nullptr) return nullptr;
  std::memcpy(copy, segs, static_cast<size_t>(bytes) + 2);
  for (int i = 0; i < n; ++i) {
    uint16_t v = n_byteCoding::Get16(copy + 2 + 2 * i);
    if (v >= pos) v = static_cast<uint16_t>(v + delta);
    n_byteCoding::Set16(copy + 2 + 2 * i, v);
  }
  return copy;
}

void ShiftSegs(t_heap& heap, int pos, int count, t_candEntry** entries, int delta) {
  for (int i = 0; i < count; ++i) {
    t_candEntry* e = entries[i];
    if (e == nullptr || e->m_lstrSegs == nullptr) continue;
    if (const unsigned char* segs = ShiftedSegs(heap, e->m_lstrSegs, pos, delta); segs != nullptr) {
      e->m_lstrSegs = segs;
      // The covered key count moves only with a successful copy; after a heap failure the entry
      // stays as it was.
      e->m_cComp += delta;
    }
  }
}

}  // namespace

// Shared by all instances and filled once. Index 26 holds the syllable-end column and the start
// row that NeiLevel reads for level 1.
bool t_inputAdjuster::s_aabLetterNeighbor[27][27] = {};
bool t_inputAdjuster::s_bEverGetNeighbor = false;

// m_cands is initialised from m_typedShortPath, which is declared earlier in the class and so is
// already set. Its probability is 0.0 when the network has fewer than len nodes.
t_inputAdjuster::t_inputAdjuster(t_heap& heap, t_lockerMemSharable& lock, const char16_t* letters, int len,
                                 const t_pyNetwork& net, bool cautious)
    : m_heap(heap),
      m_lock(lock),
      m_letters(letters),
      m_len(len),
      m_net(net),
      m_typedShortPath(net.CalcLenOfShortPathToEnd()),
      m_cautious(cautious),
      m_cands(net.CountNode() >= len ? net.GetPrFore(len) : 0.0, m_typedShortPath),
      m_keyCache(t_keyMap::GetInstance()) {}

bool t_inputAdjuster::NeedAdjustInput(bool, bool, const t_pyNetwork& net, int len, const t_arrayWord& list,
                                      bool wordFlag, bool& cautious) {
  cautious = false;
  // Typed keys that do not all parse always ask for a full, not cautious, correction.
  if (net.CountEffectNode() < len) return true;
  const double pr = net.GetPrFore(len);
  // Tested before the list, so a hopeless input is left alone even when there are no candidates.
  if (pr <= c_hopelessPr) return false;
  const t_candEntry* first = list.FirstCand();
  if (first == nullptr) return true;
  if (list.HasWholeMatchedUsr(len)) return false;
  // The adjusted bit is masked so that a candidate from an earlier correction counts by its base
  // type.
  const int type = first->m_realType & ~t_candEntry::c_realTypeAdjusted;
  const bool whole = first->m_cComp == len && (type == 0 || type == 1);
  // Example: pr 0.99 and len 8, with no whole candidate and no word flag, gives true with cautious
  // set; len 12 gives false.
  if (pr > c_surePr) {
    cautious = true;
    return !(len > c_longestCautious || whole || wordFlag);
  }
  if (net.IsPureTailJp()) {
    if (whole) return false;
    cautious = wordFlag;
    return true;
  }
  cautious = whole;
  return true;
}

bool t_inputAdjuster::AdjustInput(t_heap& heap, t_lockerMemSharable& lock, const char16_t* letters, int len,
                                  const t_pyNetwork& net, bool cautious, char16_t*& outLetters, t_pyNetByCopy& outNet,
                                  int& outOffset, e_adjustType& outType) {
  // Set first so that every false return leaves 0.
  outOffset = 0;
  t_inputAdjuster adjuster(heap, lock, letters, len, net, cautious);
  if (!adjuster.PreAnalysis() || !adjuster.MakeBestTgmAdjust()) return false;
  const t_candiInfo* best = adjuster.GetBestTgmAdjust();
  // The network is copied before returning because best->maker belongs to the adjuster's list and
  // goes with it; the letters stay in the heap.
  if (best == nullptr || !outNet.CopyPointerFrom(best->maker->GetNetwork())) return false;
  outLetters = best->letters;
  outType = best->type;
  // Example: deleting the key at 3 gives +3, so AdjustSegsForVirtualKey puts a key back at 3;
  // inserting at 4 gives -4.
  outOffset = best->type == adjDeletion ? best->pos : best->type == adjInsertion ? -best->pos : 0;
  return true;
}

void t_inputAdjuster::AdjustSegsForVirtualKey(t_heap& heap, t_arrayWord& list, int offset) {
  t_candEntry** entries = nullptr;
  const int n = list.CopyOutFreqEntryPtrArray(heap, entries);
  if (offset > 0)
    InsertVirtualToSegs(heap, offset, n, entries);
  else
    DeleteVirtualInSegs(heap, -offset, n, entries);
}

void t_inputAdjuster::InsertVirtualToSegs(t_heap& heap, int pos, int count, t_candEntry** entries) {
  ShiftSegs(heap, pos, count, entries, 1);
}

void t_inputAdjuster::DeleteVirtualInSegs(t_heap& heap, int pos, int count, t_candEntry** entries) {
  ShiftSegs(heap, pos, count, entries, -1);
}

bool t_inputAdjuster::BuildNeighbourTable() {
  // While the pinyin table has fewer than HzPyCount entries, the flag stays false and a later call
  // retries.
  if (s_bEverGetNeighbor) return true;
  const t_sysCopusPy& table = t_sysCopusPy::Instance();
  if (table.Count() < t_sysCopusPy::HzPyCount()) return false;
  table.AnalysisPyLetter(s_aabLetterNeighbor);
  s_bEverGetNeighbor = true;
  return true;
}

int t_inputAdjuster::NeiLevel(char16_t a, char16_t b) {
  if (!t_letterTgmBitmap::IsLetter(a) || !t_letterTgmBitmap::IsLetter(b)) return 0;
  const int x = a - u'a';
  const int y = b - u'a';
  if (s_aabLetterNeighbor[x][y]) return 2;
  return s_aabLetterNeighbor[x][26] && s_aabLetterNeighbor[26][y] ? 1 : 0;
}

bool t_inputAdjuster::PreAnalysis() {
  if (m_len < 1) return false;
  const size_t n = static_cast<size_t>(m_len) + 1;
  // These are zeroed arrays of len + 1 entries, so every letter starts unprotected until
  // AnalysisNode and MakeAdjustByTgm mark it.
  m_starts = static_cast<bool*>(m_heap.Calloc(n));
  m_ends = static_cast<bool*>(m_heap.Calloc(n));
  m_protect = static_cast<char*>(m_heap.Calloc(n));
  if (m_starts == nullptr || m_ends == nullptr || m_protect == nullptr) return false;
  m_net.AnalysisNode(m_starts, m_ends, m_protect, m_maxEnd, m_len);
  // The later steps return false or 0 while m_protect is null.
  return BuildNeighbourTable();
}

bool t_inputAdjuster::ValidWhereExists(char16_t a, char16_t b, char16_t c) {
  return a == 0 || b == 0 || c == 0 || t_letterTgmBitmap::IsValidTgm(a, b, c);
}

int t_inputAdjuster::FindInvalidLetterPosByTgm() const {
  if (m_protect == nullptr) return 0;
  int i = 1;
  // Tests the trigram centred on i; the jumps after an apostrophe keep every tested trigram off
  // it. Example: in "xi'an", i=1 sees the apostrophe at 2, jumps to 4, stops and returns 0.
  while (i <= m_len - 2) {
    if (IsProtected(i) || m_letters[i - 1] == u'\'') {
      ++i;
    } else if (m_letters[i] == u'\'') {
      i += 2;
    } else if (m_letters[i + 1] == u'\'') {
      i += 3;
    } else if (!t_letterTgmBitmap::IsValidTgm(m_letters[i - 1], m_letters[i], m_letters[i + 1])) {
      return i;
    } else {
      ++i;
    }
  }
  return 0;
}

bool t_inputAdjuster::MakeBestTgmAdjust() {
  if (m_protect == nullptr) return false;
  const int spot = FindInvalidLetterPosByTgm();
  // An invalid trigram at spot narrows the edits to spot-1..spot+1; spot 4 tries 3..5.
  const int found = spot > 0 ? MakeAdjustByTgm(spot - 1, spot + 1) : MakeAdjustByTgm(0, m_len - 1);
  return found > 0;
}

const t_adjustCandList::t_candiInfo* t_inputAdjuster::GetBestTgmAdjust() const {
  return m_cands.GetBest(m_net.CalcFreqToEnd(), m_cautious,
                         [](const t_candiInfo& c) { return c.maker->GetNetwork().CalcFreqToEnd(); });
}

int t_inputAdjuster::MakeAdjustByTgm(int from, int to) {
  if (from < 0) from = 0;
  if (to > m_len - 1) to = m_len - 1;
  // The scan reaches 2 letters past the window, so an apostrophe just outside still protects
  // letters inside. Example: an apostrophe at 4 protects letters 2 to 6.
  const int scanFrom = from - 2 < 0 ? 0 : from - 2;
  const int scanTo = to + 2 > m_len - 1 ? m_len - 1 : to + 2;
  for (int i = scanFrom; i <= scanTo; ++i)
    if (m_letters[i] == u'\'')
      for (int k = i - c_apostropheGuard; k <= i + c_apostropheGuard; ++k) Protect(k);

  for (int j = from; j <= to; ++j) {
    if (IsProtected(j)) continue;
    const char16_t a2 = At(j - 2), a1 = At(j - 1), c = At(j), b1 = At(j + 1), b2 = At(j + 2);
    // Both swapped letters must be free: a letter near an apostrophe is
    // never moved.
    if (j + 1 < m_len && !IsProtected(j + 1) && c != b1 && ValidWhereExists(a1, b1, c) && ValidWhereExists(b1, c, b2) &&
        ValidWhereExists(a2, a1, b1))
      TryTra(j);
    // Substitution and deletion need letters on both sides, and are skipped when cautious or once
    // the list is high level.
    if (j > 0 && j < m_len - 1 && !m_cautious && !m_cands.IsHighLevel()) {
      if (ValidWhereExists(a2, a1, c) && ValidWhereExists(c, b1, b2)) {
        t_midLetterEnum mids(a1, b1);
        for (char16_t m = mids.GetNextMidLetter(); m != 0; m = mids.GetNextMidLetter())
          if (m != c) TrySub(j, m);
      }
      // Deleting c joins a1 to b1, so both trigrams across the gap must hold.
      if (ValidWhereExists(a2, a1, b1) && ValidWhereExists(a1, b1, b2)) TryDel(j);
    }
    // Insertion goes between a1 and c; a vowel equal to either neighbour is not doubled.
    if (j > from) {
      t_midLetterEnum mids(a1, c);
      for (char16_t m = mids.GetNextMidLetter(); m != 0; m = mids.GetNextMidLetter()) {
        if (IsVowel(m) && (m == a1 || m == c)) continue;
        if (ValidWhereExists(a2, a1, m) && ValidWhereExists(m, c, b1)) TryIns(j, m);
      }
    }
  }
  return m_cands.Count();
}

char16_t* t_inputAdjuster::EditedCopy(int at, int drop, const char16_t* put, int putCount, int count) {
  // Example on "abcd": TryTra(1) gives "acbd", TryIns(2,'x') gives "abxcd" with count 5, and
  // TryDel(2) gives "abd".
  auto* out = static_cast<char16_t*>(m_heap.Malloc(sizeof(char16_t) * (static_cast<size_t>(count) + 1)));
  if (out == nullptr) return nullptr;
  std::memcpy(out, m_letters, sizeof(char16_t) * static_cast<size_t>(at));
  if (putCount > 0) std::memcpy(out + at, put, sizeof(char16_t) * static_cast<size_t>(putCount));
  std::memcpy(out + at + putCount, m_letters + at + drop, sizeof(char16_t) * static_cast<size_t>(m_len - at - drop));
  out[count] = 0;
  return out;
}

void t_inputAdjuster::TryTra(int j) {
  const char16_t swapped[2] = {m_letters[j + 1], m_letters[j]};
  Offer(EditedCopy(j, 2, swapped, 2, m_len), m_len, adjTransposition, j);
}

void t_inputAdjuster::TrySub(int j, char16_t letter) {
  Offer(EditedCopy(j, 1, &letter, 1, m_len), m_len, adjSubstitution, j);
}

void t_inputAdjuster::TryIns(int j, char16_t letter) {
  Offer(EditedCopy(j, 0, &letter, 1, m_len + 1), m_len + 1, adjInsertion, j);
}

void t_inputAdjuster::TryDel(int j) { Offer(EditedCopy(j, 1, nullptr, 0, m_len - 1), m_len - 1, adjDeletion, j); }

void t_inputAdjuster::Offer(char16_t* letters, int count, e_adjustType type, int pos) {
  // A heap failure in EditedCopy drops the edit.
  if (letters == nullptr) return;
  t_error err;
  t_candiInfo cand;
  cand.letters = letters;
  cand.count = count;
  cand.type = type;
  cand.pos = pos;
  // The typed letters' pass is recorded once, on the first edit, and reused by every later
  // measure.
  if (!m_typedRecorded) {
    t_pyNetNormalMaker::RecordStrict(err, m_lock, m_letters, m_len, &m_keyCache, m_typedPass);
    m_typedRecorded = true;
  }
  // Most edits read worse than the typed letters: those are told from the
  // keys near the edit.
  if (t_pyNetNormalMaker::EndsAtMost(err, m_lock, letters, count, &m_keyCache, m_typedPass, m_cands.TypedPr())) return;
  const t_pyNetNormalMaker::t_strictEnd measured =
      t_pyNetNormalMaker::MeasureStrict(err, m_lock, letters, count, &m_keyCache, &m_typedPass);
  cand.shortPath = measured.shortPath;
  cand.pr = measured.prFore;
  if (!m_cands.WouldKeep(cand)) return;
  // The maker reads the same heap letters and key cache, and the move hands the candidate to the
  // list.
  cand.maker = std::make_unique<t_pyNetNormalMaker>(err, m_heap, m_lock, letters, count, false, false, &m_keyCache);
  m_cands.Offer(std::move(cand));
}
