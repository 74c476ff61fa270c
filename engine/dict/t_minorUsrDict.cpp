/*
 * Keeps words learned since the load in a pool of blocks: pinyin blocks, each heading a singly
 * linked list of word blocks, and a header map of pinyin block indexes sorted by pinyin. Blocks
 * are handed out by bumping usedBlocks and are not freed one by one; deleting a word only sets its
 * count to 0. The adds and deletes keep liveWords and the image's freqSum in step with the counts.
 * Callers see a block as the gateway plus its index. CombineMemDict merges this area and the major
 * part, both in pinyin order, into a new major part.
 */
#include "dict/t_minorUsrDict.h"

#include <cstring>

#include "base/crt.h"
#include "base/lstring.h"
#include "dict/t_majorUsrDict.h"

using namespace n_usrDict;

bool t_minorUsrDict::Search(const unsigned char* pys, int32_t& mapPos) const {
  const int32_t n = GetPysCounter();
  // A miss leaves low at the first greater pinyin. Example: for map pinyins [a,c,e], d gives 2; f
  // gives 3, the count, so -1, as does an empty map.
  mapPos = -1;
  int32_t low = 0;
  int32_t high = n - 1;
  while (low <= high) {
    const int32_t middle = low + (high - low) / 2;
    const int c = n_lstring::Compare(GetPyLstr(BlockMapId2BlockId(middle)), pys);
    if (c > 0) {
      high = middle - 1;
    } else if (c < 0) {
      low = middle + 1;
    } else {
      mapPos = middle;
      return true;
    }
  }
  mapPos = low < n ? low : -1;
  return false;
}

// Deleted words keep their blocks, so a pinyin block may head only dead words.
bool t_minorUsrDict::haveWords(int32_t pyBlock) const {
  const UDMMinBlock* blocks = GetRootBlock();
  for (int32_t w = blocks[pyBlock].py.firstWord; w >= 0; w = blocks[w].word.next)
    if (blocks[w].word.data.count != 0) return true;
  return false;
}

int32_t t_minorUsrDict::MatchPrefix(const unsigned char* pys, bool& longer) const {
  longer = false;
  int32_t pos = -1;
  const bool found = Search(pys, pos);
  // -1 means no stored pinyin sorts after pys, so none can extend it.
  if (pos < 0) return -1;
  const int32_t n = GetPysCounter();
  if (found) {
    // Only the next map entry is tested, as GetLongPys also stops at the first entry not extending
    // pys.
    if (pos + 1 < n) longer = n_lstring::Compare(GetPyLstr(BlockMapId2BlockId(pos + 1)), pys) == 1;
    const int32_t block = BlockMapId2BlockId(pos);
    return haveWords(block) ? block : -1;
  }
  // On a miss the insertion point holds the first greater pinyin, the only one to test.
  longer = n_lstring::Compare(GetPyLstr(BlockMapId2BlockId(pos)), pys) == 1;
  return -1;
}

int t_minorUsrDict::GetWord(t_usrFreqer& freqer, int32_t pyBlock, int32_t* ids, uint16_t* flags, int32_t* freqs,
                            int max) const {
  const UDMMinBlock* blocks = GetRootBlock();
  if (pyBlock < 0 || pyBlock >= c_minorBlocks || blocks[pyBlock].py.kind != c_blockKindPy) return 0;
  int n = 0;
  for (int32_t w = blocks[pyBlock].py.firstWord; w >= 0 && n < max; w = blocks[w].word.next) {
    const UDMMinWordBlock& d = blocks[w].word.data;
    if (d.count == 0) continue;
    ids[n] = m_mgr->GetGateWay() + w;
    flags[n] = d.flags;
    freqs[n] = freqer.CalcUsrFreq(d.count, d.time);
    ++n;
  }
  return n;
}

int t_minorUsrDict::GetWord_Address(int32_t pyBlock, int32_t* ids, uint16_t* flags, int32_t* values, int max) const {
  const UDMMinBlock* blocks = GetRootBlock();
  if (pyBlock < 0 || pyBlock >= c_minorBlocks || blocks[pyBlock].py.kind != c_blockKindPy) return 0;
  int n = 0;
  for (int32_t w = blocks[pyBlock].py.firstWord; w >= 0 && n < max; w = blocks[w].word.next) {
    // Unlike GetWord, the walk stops at the first block on the list that is not a word block.
    if (blocks[w].word.kind != c_blockKindWord) break;
    const UDMMinWordBlock& d = blocks[w].word.data;
    if (d.count == 0) continue;
    ids[n] = m_mgr->GetGateWay() + w;
    flags[n] = d.flags;
    values[n] = 1;
    ++n;
  }
  return n;
}

int t_minorUsrDict::GetLongPys(const unsigned char* pys, int32_t* ids, const unsigned char** pyLstrs, int max) const {
  int32_t pos = -1;
  // An exact hit is stepped over so only longer pinyins are listed; a miss starts at the insertion
  // point.
  if (Search(pys, pos)) ++pos;
  if (pos < 0) return 0;
  int found = 0;
  for (; pos < GetPysCounter() && found < max; ++pos) {
    const int32_t block = BlockMapId2BlockId(pos);
    // Pinyins with no live word are passed over before the prefix test, so they neither use up max
    // nor end the walk.
    if (!haveWords(block)) continue;
    if (n_lstring::Compare(GetPyLstr(block), pys) != 1) break;
    ids[found] = m_mgr->GetGateWay() + block;
    pyLstrs[found] = GetPyLstr(block);
    ++found;
  }
  return found;
}

int32_t t_minorUsrDict::FindWord(const unsigned char* pys, const unsigned char* word) const {
  int32_t pos = -1;
  if (!Search(pys, pos)) return -1;
  const UDMMinBlock* blocks = GetRootBlock();
  for (int32_t w = blocks[BlockMapId2BlockId(pos)].py.firstWord; w >= 0; w = blocks[w].word.next)
    if (n_lstring::Compare(blocks[w].word.word, word) == 0) return w;
  return -1;
}

bool t_minorUsrDict::WordExists(const unsigned char* pys, const unsigned char* word, int32_t& id) const {
  const int32_t w = FindWord(pys, word);
  if (w < 0 || GetRootBlock()[w].word.data.count == 0) return false;
  id = m_mgr->GetGateWay() + w;
  return true;
}

int32_t t_minorUsrDict::CreatePyBlock(const unsigned char* pys) {
  t_UDMinHeader* h = GetHeader();
  int32_t insertAt = 0;
  // With no block in use the map is empty, so the first pinyin goes to index 0 with no search or
  // shift.
  if (h->usedBlocks > 0) {
    int32_t pos = -1;
    if (Search(pys, pos)) return BlockMapId2BlockId(pos);
    insertAt = pos < 0 ? h->pyBlocks : pos;
    // Opens the slot. Example: map [3,0] for pinyins a and c with 5 blocks used: adding b gives
    // [3,5,0].
    std::memmove(&h->map[insertAt + 1], &h->map[insertAt],
                 sizeof(h->map[0]) * static_cast<size_t>(h->pyBlocks - insertAt));
  }
  const int32_t block = h->usedBlocks++;
  h->map[insertAt] = static_cast<uint16_t>(block);
  ++h->pyBlocks;
  // Grows by the lstring length plus its 2-byte prefix, what EndEntry copies per pinyin, so
  // CombineMemDict can size the pinyin strings.
  h->pyBytes += n_lstring::GetLen(pys) + 2;
  UDMMinBlock& b = GetRootBlock()[block];
  std::memset(&b, 0, sizeof b);
  b.py.kind = c_blockKindPy;
  b.py.unused[0] = b.py.unused[1] = b.py.unused[2] = -1;
  b.py.firstWord = -1;
  n_lstring::Copy(b.py.pys, c_lstrRoom, pys);
  return block;
}

int32_t t_minorUsrDict::CreateWordBlock(int32_t pyBlock, const char16_t* word) {
  UDMMinBlock* blocks = GetRootBlock();
  t_UDMinHeader* h = GetHeader();
  int32_t last = -1;
  for (int32_t w = blocks[pyBlock].py.firstWord; w >= 0; w = blocks[w].word.next) {
    if (crt_wcscmp(reinterpret_cast<const char16_t*>(blocks[w].word.word + 2), word) == 0) {
      // Both callers revive a dead word returned here, so it counts as live again; a live one
      // comes back unchanged.
      if (blocks[w].word.data.count == 0) ++h->liveWords;
      return w;
    }
    last = w;
  }
  const int32_t block = h->usedBlocks++;
  UDMMinBlock& b = blocks[block];
  std::memset(&b, 0, sizeof b);
  b.word.kind = c_blockKindWord;
  b.word.next = -1;
  const int units = static_cast<int>(crt_wcslen(word));
  n_lstring::Make(b.word.word, sizeof b.word.word - 2, word, units);
  ++h->liveWords;
  if (last < 0) {
    blocks[pyBlock].py.firstWord = block;
  } else {
    blocks[last].word.next = block;
  }
  return block;
}

int t_minorUsrDict::UpdateWord(UDMMinWordBlock& w, uint16_t flags, uint32_t time) {
  // Name bits come from flags; the auto bit can only be cleared, so a word once added without it
  // stays non-auto.
  t_majorUsrDict::MaskBitCopy(w.flags, flags, c_flagNameMask);
  t_majorUsrDict::MaskBitAnd(w.flags, flags, c_flagAuto);
  w.time = time;
  // The count stops at c_maxCount; 0 tells Add that no use was counted.
  if (w.count == c_maxCount) return 0;
  ++w.count;
  return 1;
}

void t_minorUsrDict::InitWord(UDMMinWordBlock& w, uint16_t flags, uint32_t time) {
  w.count = 1;
  w.flags = flags;
  w.time = time;
}

int32_t t_minorUsrDict::Add(const unsigned char* pys, const char16_t* word, uint16_t flags) {
  const int32_t py = CreatePyBlock(pys);
  const int32_t w = CreateWordBlock(py, word);
  UDMMinWordBlock& d = GetRootBlock()[w].word.data;
  t_UDImageHeader* ih = m_mgr->GetHeader();
  if (d.count != 0) {
    // The new time is the mean of the old one and pseudoTime, each halved first so the sum cannot
    // overflow: 100 and 300 give 200. pseudoTime and freqSum advance only when the count grew, so
    // freqSum stays the sum of all counts.
    if (UpdateWord(d, flags, d.time / 2 + ih->pseudoTime / 2) == 1) {
      ++ih->pseudoTime;
      ++ih->freqSum;
    }
  } else {
    // A new or revived word starts at count 1 with the current pseudoTime as its time.
    InitWord(d, flags, ih->pseudoTime);
    ++ih->pseudoTime;
    ++ih->freqSum;
  }
  return py;
}

int t_minorUsrDict::AddFromiCloud(const unsigned char* pys, const char16_t* word) {
  const int32_t py = CreatePyBlock(pys);
  UDMMinBlock* blocks = GetRootBlock();
  // A live word is left alone; CreateWordBlock would count it again.
  for (int32_t w = blocks[py].py.firstWord; w >= 0; w = blocks[w].word.next)
    if (blocks[w].word.data.count != 0 &&
        crt_wcscmp(reinterpret_cast<const char16_t*>(blocks[w].word.word + 2), word) == 0)
      return 0;
  const int32_t w = CreateWordBlock(py, word);
  // No flags and time 1, and pseudoTime is left alone; 1 means a word was added.
  InitWord(blocks[w].word.data, 0, 1);
  ++m_mgr->GetHeader()->freqSum;
  return 1;
}

bool t_minorUsrDict::Delete(const unsigned char* pys, const unsigned char* word) {
  const int32_t w = FindWord(pys, word);
  if (w < 0) return false;
  UDMMinWordBlock& d = GetRootBlock()[w].word.data;
  if (d.count == 0) return false;
  // freqSum loses the whole count, as much as the adds put in for this word.
  m_mgr->GetHeader()->freqSum -= d.count;
  --GetHeader()->liveWords;
  d.count = 0;
  return true;
}

bool t_minorUsrDict::DeleteOneAddress(const unsigned char* pys, const unsigned char* word) {
  const int32_t w = FindWord(pys, word);
  if (w < 0) return false;
  UDMMinWordBlock& d = GetRootBlock()[w].word.data;
  if (d.count == 0) return false;
  m_mgr->GetHeader()->freqSum -= 1;
  // Only a drop to zero makes the word dead and lowers liveWords.
  if (--d.count == 0) --GetHeader()->liveWords;
  return true;
}

int32_t t_minorUsrDict::UserWordNum(t_error&) const {
  if (m_mgr == nullptr) return -1;
  const UDMMinBlock* blocks = GetRootBlock();
  int32_t n = 0;
  for (int32_t b = 0; b < GetHeader()->usedBlocks; ++b)
    if (blocks[b].word.kind == c_blockKindWord && blocks[b].word.data.count != 0 &&
        (blocks[b].word.data.flags & c_flagAuto) == 0)
      ++n;
  return n;
}

void t_minorUsrDict::Clean() { std::memset(GetHeader(), 0, c_minorHeaderSize); }

void t_minorUsrDict::reset() {
  t_UDMinHeader* h = GetHeader();
  h->spare0 = -1;
  // Blocks are not cleared here: each is zeroed when handed out again.
  h->usedBlocks = h->pyBlocks = h->pyBytes = h->liveWords = h->spare1 = 0;
}

namespace {

// Appends words to the provisional major part being built by combining,
// never past the end of the image.
class t_combineWriter {
 public:
  // Offsets from majBase of the staged areas, placed by CombineMemDict for the most words
  // possible; limit bounds the word strings, the last area.
  t_combineWriter(unsigned char* majBase, int64_t limit, int64_t pyBlock, int64_t wordBlock, int64_t pyStr,
                  int64_t wordStr)
      : m_base(majBase),
        m_limit(limit),
        m_pyBlock(pyBlock),
        m_wordBlock(wordBlock),
        m_pyStr(pyStr),
        m_wordStr(wordStr) {}

  void BeginEntry() { m_entryWords = 0; }
  bool AddWord(const unsigned char* word, uint16_t count, uint16_t flags, uint32_t time) {
    // Dead words are dropped here, so combining discards deletions and pruned words.
    if (count == 0) return true;
    const int cb = n_lstring::GetLen(word);
    // A word takes its lstring length plus 4 bytes: prefix and text, then a two-byte zero
    // terminator; failing keeps writes inside the image.
    if (m_wordStr + m_wordBytes + cb + 4 > m_limit) return false;
    UDMMajWord& r = reinterpret_cast<UDMMajWord*>(m_base + m_wordBlock)[m_words + m_entryWords];
    r.wordPos = static_cast<int32_t>(m_wordBytes);
    r.count = count;
    r.flags = flags;
    r.time = time;
    unsigned char* dst = m_base + m_wordStr + m_wordBytes;
    std::memcpy(dst, word, static_cast<size_t>(cb) + 2);
    dst[cb + 2] = 0;
    dst[cb + 3] = 0;
    m_wordBytes += cb + 4;
    ++m_entryWords;
    return true;
  }
  // Keeps the entry when it received a word.
  void EndEntry(const unsigned char* pys) {
    // An entry that received no live word gets no record and no pinyin string.
    if (m_entryWords == 0) return;
    UDMMajPy& e = reinterpret_cast<UDMMajPy*>(m_base + m_pyBlock)[m_pys];
    e.pyPos = static_cast<int32_t>(m_pyBytes);
    e.firstWord = static_cast<int32_t>(m_words);
    e.wordCount = static_cast<uint32_t>(m_entryWords);
    const int len = n_lstring::GetLen(pys);
    std::memcpy(m_base + m_pyStr + m_pyBytes, pys, static_cast<size_t>(len) + 2);
    m_pyBytes += len + 2;
    m_words += m_entryWords;
    ++m_pys;
  }
  // Moves the areas down to their final places and fills the header.
  void Finish(t_UDMajHeader& h) {
    // Final places pack the areas with the real counts, 12 bytes per entry and per record, the
    // word strings start rounded up to 4: 1030 becomes 1032.
    const int64_t wordBlock = c_majHeaderSize + 12 * m_pys;
    const int64_t pyStr = wordBlock + 12 * m_words;
    const int64_t wordStr = (pyStr + m_pyBytes + 3) & ~int64_t{3};
    // Final offsets never exceed the staged ones, which used upper bounds, and areas move in
    // ascending order, so no move overwrites data not yet moved.
    std::memmove(m_base + wordBlock, m_base + m_wordBlock, static_cast<size_t>(12 * m_words));
    std::memmove(m_base + pyStr, m_base + m_pyStr, static_cast<size_t>(m_pyBytes));
    std::memmove(m_base + wordStr, m_base + m_wordStr, static_cast<size_t>(m_wordBytes));
    h.pyBlockPos = c_majHeaderSize;
    h.wordBlockPos = static_cast<int32_t>(wordBlock);
    h.pyStrPos = static_cast<int32_t>(pyStr);
    h.wordStrPos = static_cast<int32_t>(wordStr);
    h.pyCount = static_cast<int32_t>(m_pys);
    h.pyBytes = static_cast<int32_t>(m_pyBytes);
    h.wordCount = static_cast<int32_t>(m_words);
    h.wordStrBytes = static_cast<int32_t>(m_wordBytes);
  }

 private:
  unsigned char* m_base;
  int64_t m_limit;
  int64_t m_pyBlock, m_wordBlock, m_pyStr, m_wordStr;
  int64_t m_pys = 0, m_words = 0, m_pyBytes = 0, m_wordBytes = 0, m_entryWords = 0;
};

}  // namespace

bool t_minorUsrDict::CombineMemDict(const unsigned char* source, unsigned char* dest) {
  if (source == nullptr || dest == nullptr) return false;
  t_UDHeaderMgr src(const_cast<unsigned char*>(source));
  t_UDHeaderMgr dst(dest, src.GetTotalSize());
  dst.GetHeader()->pseudoTime = src.GetPseudoTime();
  dst.GetHeader()->freqSum = src.GetFreqSum();

  const t_majorUsrDict major(&src);
  const t_minorUsrDict minor(&src);
  const UDMMajPy* entries = major.GetPyBlockStart();
  const UDMMajWord* records = major.GetWordBlockStart();
  const UDMMinBlock* blocks = minor.GetRootBlock();
  // Major records are counted dead or alive and minor words only when live: an upper bound on what
  // AddWord writes.
  int64_t majorRecords = 0;
  for (int32_t p = 0; p < major.GetPysCounter(); ++p) majorRecords += entries[p].wordCount;
  int64_t minorLive = 0;
  for (int32_t b = 0; b < minor.GetHeader()->usedBlocks; ++b)
    if (blocks[b].word.kind == c_blockKindWord && blocks[b].word.data.count != 0) ++minorLive;

  const int64_t pyBlock = c_majHeaderSize;
  const int64_t wordBlock = pyBlock + 12 * (int64_t{major.GetPysCounter()} + minor.GetPysCounter());
  const int64_t pyStr = wordBlock + 12 * (majorRecords + minorLive);
  const int64_t wordStr = (pyStr + major.GetPyLStrBytes() + minor.GetPyLStrBytes() + 3) & ~int64_t{3};
  const int64_t limit = int64_t{src.GetTotalSize()} - c_imageHeaderSize;
  // Fails before writing any word when the staged areas leave the word strings no room.
  if (wordStr > limit) return false;
  t_combineWriter out(reinterpret_cast<unsigned char*>(dst.GetMajHeader()), limit, pyBlock, wordBlock, pyStr, wordStr);

  auto addMajor = [&](int32_t p) {
    for (uint32_t i = 0; i < entries[p].wordCount; ++i) {
      const UDMMajWord& r = records[entries[p].firstWord + static_cast<int32_t>(i)];
      if (!out.AddWord(major.GetWordLStr(r.wordPos), r.count, r.flags, r.time)) return false;
    }
    return true;
  };
  auto addMinor = [&](int32_t block) {
    for (int32_t w = blocks[block].py.firstWord; w >= 0; w = blocks[w].word.next) {
      const UDMMinWordBlock& d = blocks[w].word.data;
      if (!out.AddWord(blocks[w].word.word, d.count, d.flags, d.time)) return false;
    }
    return true;
  };

  int32_t p = 0;
  int32_t m = 0;
  const int32_t np = major.GetPysCounter();
  const int32_t nm = minor.GetPysCounter();
  // Merges the two pinyin-sorted sequences: c below 0 takes the major entry, above 0 the minor
  // one, 0 both into one entry, major words first; a spent side counts as greater. Example: major
  // [a,c] and minor [b,c] give entries a, b and c. A failed AddWord leaves dest part written.
  while (p < np || m < nm) {
    const unsigned char* majPys = p < np ? major.GetPysLstr(p) : nullptr;
    const unsigned char* minPys = m < nm ? minor.GetPyLstr(minor.BlockMapId2BlockId(m)) : nullptr;
    const int c = majPys == nullptr ? 1 : minPys == nullptr ? -1 : n_lstring::Compare(majPys, minPys);
    out.BeginEntry();
    if (c <= 0 && !addMajor(p)) return false;
    if (c >= 0 && !addMinor(minor.BlockMapId2BlockId(m))) return false;
    out.EndEntry(c <= 0 ? majPys : minPys);
    if (c <= 0) ++p;
    if (c >= 0) ++m;
  }
  out.Finish(*dst.GetMajHeader());
  return true;
}
