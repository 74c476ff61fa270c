/*
 * Adds pinyin tips to one page of candidates. A tip from t_pyTip replaces the entry with a heap
 * copy that shows the tip. Otherwise, one candidate per call may get a fuzzy-pinyin show text:
 * after each single character reached only through a fuzzy syllable, it writes that syllable's
 * spelling in parentheses. InjectCorrectPy hands Inject the process tip table and a t_keyMap fuzzy
 * test. Everything made here lives on the heap passed in.
 */
#include "pinyin/t_pyInjector.h"

#include <cstring>

#include "base/lstring.h"
#include "base/n_byteCoding.h"
#include "base/t_shareMem.h"
#include "dict/t_sysCopusPy.h"
#include "pinyin/t_candSegParser.h"
#include "pinyin/t_compSegParser.h"
#include "pinyin/t_keyMap.h"
#include "pinyin/t_pyTip.h"

namespace {

// Appends units to an lstring of capacity bytes; false, appending nothing,
// when they do not fit.
bool Append(unsigned char* out, int capacity, const char16_t* text, int units) {
  // The lstring keeps its byte length in a two-byte header, so data starts at out + 2 and the
  // extra 2 reserves that header; with capacity 46 and len 40, two units fit (46) but three do not
  // (48).
  const int len = n_lstring::GetCBLen(out);
  if (units < 0 || len + 2 * units + 2 > capacity) return false;
  std::memcpy(out + 2 + len, text, 2 * static_cast<size_t>(units));
  n_lstring::SetLen(out, len + 2 * units);
  return true;
}

int InjectorLength(const char16_t* text) {
  int n = 0;
  while (text[n] != 0) ++n;
  return n;
}

}  // namespace

int t_pyInjector::InjectCorrectPy(t_lockerMemSharable& lock, t_heap& heap, const t_convertPyParams& params,
                                  t_candEntry** entries, int count, int first, int& fuzzyPos) {
  const t_keyMap& map = t_keyMap::GetInstance();
  // The lambda holds map and lock by reference, so it is usable only during this call.
  return Inject(lock, heap, params, entries, count, first, fuzzyPos, params.m_bPyTip ? t_pyTip::Instance() : nullptr,
                [&map, &lock](const uint8_t* key, int id) { return map.IsFuzzy(lock, key, id); });
}

int t_pyInjector::Inject(t_lockerMemSharable& lock, t_heap& heap, const t_convertPyParams& params,
                         t_candEntry** entries, int count, int first, int& fuzzyPos, t_pyTip* tips,
                         const t_fuzzyTest& isFuzzy) {
  // The tip cache is cleared before each page's lookups.
  if (params.m_bPyTip && tips != nullptr) tips->ClearCache();
  for (int i = 0; i < count; ++i) {
    t_candEntry* e = entries[i];
    if (e == nullptr || e->m_lstrPys == nullptr) continue;
    const uint8_t* tip =
        params.m_bPyTip && tips != nullptr ? tips->FindLstrTip(lock, e->m_lstrPys, e->m_lstrCand) : nullptr;
    if (tip != nullptr) {
      // The tip goes on a copy, so the original entry keeps its show text; if the copy cannot be
      // allocated, the slot keeps the original without a tip.
      if (t_candEntry* copy = ChangeLstrShow(heap, e, tip); copy != nullptr) entries[i] = copy;
    } else if (params.m_bFuzzyTip && fuzzyPos > first + count && e->m_lstrSegs != nullptr) {
      if (unsigned char* text = MakeMohuTip(heap, params.m_szInput, e, isFuzzy); text != nullptr) {
        e->m_lstrShow = text;
        fuzzyPos = first + i;
      }
    }
  }
  return count;
}

t_candEntry* t_pyInjector::ChangeLstrShow(t_heap& heap, const t_candEntry* entry, const uint8_t* show) {
  auto* copy = static_cast<t_candEntry*>(heap.Malloc(sizeof(t_candEntry)));
  if (copy == nullptr) return nullptr;
  // A flat byte copy, so the copy points to the same strings as the entry.
  std::memcpy(static_cast<void*>(copy), entry, sizeof(t_candEntry));
  copy->m_lstrShow = show;
  return copy;
}

unsigned char* t_pyInjector::MakeMohuTip(t_heap& heap, const char16_t* composition, const t_candEntry* entry,
                                         const t_fuzzyTest& isFuzzy) {
  const t_sysCopusPy& table = t_sysCopusPy::Instance();
  if (table.Count() == 0 || entry->m_lstrPys == nullptr) return nullptr;
  t_compSegParser comp(composition, entry->m_lstrSegs);
  t_candSegParser cand(entry->m_lstrCand);
  const int segCount = n_lstring::GetCBLen(entry->m_lstrSegs) / 2;
  const int pyCount = n_lstring::GetCBLen(entry->m_lstrPys) / 2;
  const unsigned char* pys = entry->m_lstrPys + 2;
  int pyIndex = 0;
  unsigned char* out = nullptr;
  int capacity = 0;
  // Composition and candidate segments advance together from segment 1, and pyIndex moves by each
  // segment's character count.
  for (int i = 1; i <= segCount; ++i) {
    const unsigned char* typed = comp.GetPinyinLstrCompAt(heap, i);
    if (typed == nullptr) continue;
    int n = 0;
    const char16_t* seg = cand.GetNextCandSeg(n);
    if (seg == nullptr) break;
    // Once out exists, each segment's characters go in before its spelling; a segment that does
    // not fit ends the text there.
    if (out != nullptr && !Append(out, capacity, seg, n)) break;
    int16_t id = -1;
    if (pyIndex < pyCount) id = n_byteCoding::GetS16(pys + 2 * pyIndex);
    if (n == 1 && id >= 0 && isFuzzy(typed, id)) {
      const char16_t* spelling = table.Sz(id);
      // out is created only at the first fuzzy one-character segment; with none, the result is
      // null and the entry keeps its show text.
      if (out == nullptr) {
        // Every character and syllable text the candidate could need, plus
        // the parentheses: a run of letters can be longer than the 18 bytes
        // per syllable a Chinese character with its syllable takes.
        capacity = 2 + 2 * n_lstring::GetTcharLen(entry->m_lstrCand) + 18 * pyCount + 4;
        // For 2 characters and 2 syllables this is 2 + 4 + 36 + 4 = 46 bytes.
        out = static_cast<unsigned char*>(heap.Calloc(static_cast<size_t>(capacity)));
        if (out == nullptr) return nullptr;
        const char16_t* text = reinterpret_cast<const char16_t*>(entry->m_lstrCand + 2);
        // GetNGotChar counts the characters read so far, including the current segment, so all
        // text before the first spelling is copied at once.
        if (!Append(out, capacity, text, cand.GetNGotChar())) return nullptr;
      }
      if (spelling != nullptr &&
          !(Append(out, capacity, u"(", 1) && Append(out, capacity, spelling, InjectorLength(spelling)) &&
            Append(out, capacity, u")", 1)))
        break;
    }
    pyIndex += n;
  }
  return out;
}
