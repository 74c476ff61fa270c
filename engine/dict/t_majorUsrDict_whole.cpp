// Whole-dictionary operations of t_majorUsrDict: pruning to a size limit,
// the text export and the word listing.
#include <cstdlib>
#include <vector>

#include "base/crt.h"
#include "base/crt_format.h"
#include "base/lstring.h"
#include "base/t_file.h"
#include "dict/t_majorUsrDict.h"
#include "dict/t_sysCopusPy.h"
#include "dict/t_usrDictMark.h"

using namespace n_usrDict;

// qsort comparator over an array of record pointers: it orders by time, oldest first, so the
// pruning sweeps below reach the oldest words first.
int t_majorUsrDict::CompareUDMMajWordBlock(const void* a, const void* b) {
  const uint32_t ta = (*static_cast<const UDMMajWord* const*>(a))->time;
  const uint32_t tb = (*static_cast<const UDMMajWord* const*>(b))->time;
  return ta < tb ? -1 : ta > tb ? 1 : 0;
}

bool t_majorUsrDict::RemoveFat(t_error& err, uint32_t triggerSize, uint32_t targetSize, uint32_t keep,
                               bool pruneSingleUse, const t_path* logPath) {
  if (m_mgr == nullptr) return err << u"major库数据出错";
  // Any zero limit turns pruning off, and no log line is written either.
  if (triggerSize == 0 || targetSize == 0 || keep == 0) return true;
  t_UDMajHeader* h = GetHeader();
  const int64_t sizeBefore = h->wordStrBytes;
  const int64_t countBefore = h->wordCount;
  int64_t size = sizeBefore;
  int64_t count = countBefore;
  uint16_t round = 0;
  int64_t cursor = -1;
  bool pruned = false;
  if (sizeBefore > int64_t{triggerSize} || pruneSingleUse) {
    // Pointers to every record in entry order, dead ones included; records never move, only their
    // counts are zeroed.
    std::vector<UDMMajWord*> recs;
    UDMMajWord* records = GetWordBlockStart();
    for (int32_t p = 0; p < GetPysCounter(); ++p)
      for (uint32_t i = 0; i < Entry(p)->wordCount; ++i) recs.push_back(&records[Entry(p)->firstWord + int32_t(i)]);
    // A word's share of the word strings: lstring length plus 4 (prefix and text, then a two-byte
    // terminator), as the combine writer lays it down.
    auto bytesOf = [&](const UDMMajWord* r) { return int64_t{n_lstring::GetLen(GetWordLStr(r->wordPos))} + 4; };
    if (pruneSingleUse) {
      pruned = true;
      for (UDMMajWord* r : recs) {
        // Auto-learned words used once go first, whatever their age.
        if ((r->flags & c_flagAuto) != 0 && r->count == 1) {
          r->count = 0;
          size -= bytesOf(r);
          --count;
        }
      }
    }
    // Sweeps run only while more than keep words stay live and the strings are still over
    // triggerSize.
    int64_t excess = count - int64_t{keep};
    if (excess > 0 && size > int64_t{triggerSize} && !recs.empty()) {
      std::qsort(recs.data(), recs.size(), sizeof(UDMMajWord*), CompareUDMMajWordBlock);
      int64_t scanEnd = 0;
      // The range ends before the newest keep live records. Example: keep 2 and counts by age
      // [3,0,5,0,2] stop the walk at 2, so only indexes 0 and 1 can go; with fewer than keep live
      // records the walk reaches 0 and nothing is pruned.
      if (pruneSingleUse) {
        int64_t i = static_cast<int64_t>(recs.size()) - 1;
        int64_t live = 0;
        for (; i > 0; --i) {
          if (recs[static_cast<size_t>(i)]->count != 0 && ++live >= int64_t{keep}) break;
        }
        scanEnd = i;
      } else {
        // Otherwise the range is the header's word count less keep, clamped below to the records
        // collected.
        scanEnd = countBefore - int64_t{keep};
      }
      if (scanEnd > static_cast<int64_t>(recs.size())) scanEnd = static_cast<int64_t>(recs.size());
      round = 1;
      cursor = 0;
      pruned = true;
      // Rounds stop once a sweep finds no live record left in the range.
      bool liveSeen = false;
      // Round r zeroes, oldest first, the records in range whose count is exactly r. Example:
      // range 3 over counts [1,3,1,2,5]: round 1 drops indexes 0 and 2, round 2 none, round 3
      // index 1, each only while size exceeds targetSize and excess stays positive.
      while (scanEnd > 0 && size > int64_t{targetSize} && excess > 0) {
        UDMMajWord* r = recs[static_cast<size_t>(cursor)];
        if (r->count != 0) liveSeen = true;
        if (r->count == round) {
          r->count = 0;
          size -= bytesOf(r);
          --excess;
          --count;
        }
        if (++cursor >= scanEnd) {
          // A sweep that sees only zero counts, or one at the top count, ends pruning even while
          // size is above targetSize.
          if (!liveSeen || round == c_maxCount) break;
          liveSeen = false;
          ++round;
          cursor = 0;
        }
      }
    }
    // Dirty whenever this branch runs; the header totals now cover only live words.
    m_mgr->SetDirty();
    h->wordStrBytes = static_cast<int32_t>(size);
    h->wordCount = static_cast<int32_t>(count);
  }
  if (logPath == nullptr) return true;
  char16_t line[1024];
  // round and cursor record where the last sweep stopped; they stay 0 and -1 when only single-use
  // pruning ran.
  if (pruned) {
    crt_swprintf(line, 1024, u"[Before]Size=%d,Num=%d [After]Size=%d,Num=%d,freq=%d,cursor=%d\r\n",
                 static_cast<int>(sizeBefore), static_cast<int>(countBefore), static_cast<int>(size),
                 static_cast<int>(count), static_cast<int>(round), static_cast<int>(cursor));
  } else {
    crt_swprintf(line, 1024, u"[Before]Size=%d,Num=%d [After]\r\n", static_cast<int>(sizeBefore),
                 static_cast<int>(countBefore));
  }
  FILE* f = nullptr;
  // The line is appended as raw UTF-16 units, two bytes each.
  if (crt__wfopen_s(&f, logPath->sz(), u"ab+") != 0 || f == nullptr) return err << u"Log文件打开失败";
  const size_t units = crt_wcslen(line);
  const bool ok = crt_fwrite(line, 2, units, f) == units;
  std::fclose(f);
  if (!ok) return err << u"Log文件写入失败";
  return true;
}

namespace {

// "ni'hao'" for the ids of pys; false when it does not fit units (with
// its terminator). An id the pinyin table lacks gives no text.
bool PysText(const unsigned char* pys, char16_t* out, size_t units) {
  out[0] = 0;
  size_t used = 0;
  for (int i = 0; i < n_lstring::GetTcharLen(pys); ++i) {
    const char16_t* sz = t_sysCopusPy::Instance().Sz(static_cast<int16_t>(n_lstring::UnitAt(pys, i)));
    const size_t n = sz != nullptr ? crt_wcslen(sz) : 0;
    // Room for the syllable, its apostrophe and the terminator: with units 6, "ni'" fits (0+2+2=4)
    // but "hao" then does not (3+3+2=8).
    if (used + n + 2 > units) return false;
    for (size_t k = 0; k < n; ++k) out[used++] = sz[k];
    out[used++] = u'\'';
    out[used] = 0;
  }
  return true;
}

}  // namespace

bool t_majorUsrDict::Export(t_error&, t_fileTextWrite& out, bool withPys, bool withCount, bool withDetails) const {
  out << u";说明\r\n;"
         u"本文件是泽维拼音输入法导出的txt文本词库。本词库只用于查看用途，重新导入输入法将会以细胞词库的格式存在，"
         u"而不会覆盖原来的用户词库。所以要想完全的复现用户词库，请使用【用户词库备份】功能。\r\n;"
         u"小提示：在输入法里删除特定词汇，请使用ctrl+shift+1快捷键。\r\n\r\n";
  const UDMMajWord* records = GetWordBlockStart();
  for (int32_t p = 0; p < GetPysCounter(); ++p) {
    const UDMMajPy& e = *Entry(p);
    const unsigned char* pys = EntryPys(e);
    for (uint32_t i = 0; i < e.wordCount; ++i) {
      const UDMMajWord& r = records[e.firstWord + static_cast<int32_t>(i)];
      if (r.count == 0) continue;  // deleted or pruned
      if (withPys) {
        for (int k = 0; k < n_lstring::GetTcharLen(pys); ++k) {
          out << u"'" << t_sysCopusPy::Instance().Sz(static_cast<int16_t>(n_lstring::UnitAt(pys, k)));
        }
        out << u" ";
      }
      const unsigned char* word = GetWordLStr(r.wordPos);
      // Skips the two-byte length prefix and reads the text as a C string up to the zero bytes
      // stored after it.
      out << reinterpret_cast<const char16_t*>(word + 2);
      if (withCount) out << u" " << static_cast<unsigned int>(r.count);
      if (withDetails) {
        out << u" " << (IsRubbishWord(word, pys, r.flags) ? u"R" : u"*") << u", sysPr="
            << static_cast<int>(static_cast<int16_t>(r.flags)) << u"(Name:" << static_cast<int>(r.flags & 3);
        if ((r.flags & c_flagAuto) != 0) out << u", Auto";
        out << u"), f=" << static_cast<unsigned int>(r.count) << u", t=" << r.time;
      }
      out << u"\r\n";
    }
  }
  return true;
}

bool t_majorUsrDict::GetNUsrWords(t_error& err, t_heap& heap, t_usrEntry*& entries, int32_t& count) const {
  count = 0;
  entries = nullptr;
  const int32_t capacity = GetWordCounter();
  if (capacity <= 0) return true;
  // One slot per word the header counts; the loops never pass it, and a word whose text does not
  // fit is skipped and its slot reused.
  entries = static_cast<t_usrEntry*>(heap.Malloc(sizeof(t_usrEntry) * static_cast<size_t>(capacity)));
  if (entries == nullptr) return err << u"get用户词库失败";
  const UDMMajWord* records = GetWordBlockStart();
  for (int32_t p = 0; p < GetPysCounter() && count < capacity; ++p) {
    const UDMMajPy& e = *Entry(p);
    for (uint32_t i = 0; i < e.wordCount && count < capacity; ++i) {
      const UDMMajWord& r = records[e.firstWord + static_cast<int32_t>(i)];
      if (r.count == 0) continue;
      t_usrEntry& out = entries[count];
      if (!PysText(EntryPys(e), out.pys, t_usrEntry::c_units)) continue;
      if (!n_lstring::MakeSZ(out.word, sizeof out.word, GetWordLStr(r.wordPos))) continue;
      out.freq = r.count;
      out.time = r.time;
      ++count;
    }
  }
  return true;
}
