/*
 * Builds candidate lists and texts for the facade out of the shared dictionaries. LegendWord asks
 * the bigram prediction dictionary, attached on first use, for the words after a committed word
 * and turns each into a candidate entry. PYSelect reads each digit prefix through the key map and
 * the syllable table. ChangeTop reorders or fills a candidate array in place. GetSegString and
 * MakePysToString spell an lstring of syllable ids back as text, and IsLastName reads name
 * information from the system dictionary; the calls reading the key map or the prediction
 * dictionary take the shared-memory lock first.
 */
#include "facade/n_convertorLegend.h"

#include <cstdio>
#include <set>

#include "auxdict/t_predictBigram.h"
#include "base/lstring.h"
#include "base/t_path.h"
#include "base/t_shareMem.h"
#include "dict/t_candEntry.h"
#include "dict/t_sysCopusPy.h"
#include "dict/t_sysDict.h"
#include "facade/n_convertorSupport.h"
#include "pinyin/n_showScript.h"
#include "pinyin/t_arrayWord.h"
#include "pinyin/t_keyMap.h"
#include "pinyin/t_pyConvertor.h"
#include "users/UserManager.h"

namespace n_convertor {

namespace {

// Syllable ids above this are letters.
constexpr int16_t c_lastSyllableId = 412;
// PYSelect tries prefixes of 1 to 8 keys with at most 80 readings each; GetSegString's text,
// terminator included, must fit 1024 units.
constexpr int c_selectKeys = 8;
constexpr int c_selectReadings = 80;
constexpr int c_segUnits = 1024;

int LegendUnits(const char16_t* text) { return static_cast<int>(std::char_traits<char16_t>::length(text)); }

int16_t IdAt(const unsigned char* lstr, int i) { return static_cast<int16_t>(n_lstring::UnitAt(lstr, i)); }

// An lstring of the units on the heap.
unsigned char* UnitsLstr(t_heap& heap, const char16_t* units, int n) { return heap.DupStrToLstr(units, n); }

// A single-character prediction becomes a one-unit candidate with empty pinyin and a composition
// length of 1. A word prediction carries the committed word's k syllable ids followed by up to n
// of its own, each id its own segment: with k = 2 and a two-character prediction, pys holds 4 ids,
// segs the ends 1, 2, 3, 4, and m_cComp is 4. The cost is 101 plus the place, so the first
// prediction gets 101 and the tenth 110.
t_candEntry* MakeLegendEntry(t_heap& heap, const t_preBigInfo& p, const unsigned char* pys, int k, int place) {
  auto* entry = heap.New<t_candEntry>();
  if (entry == nullptr) return nullptr;
  const int n = p.single ? 1 : LegendUnits(p.word);
  entry->m_lstrCand = p.single ? UnitsLstr(heap, &p.hz, 1) : UnitsLstr(heap, p.word, n);
  if (entry->m_lstrCand == nullptr) return nullptr;
  entry->m_freqType = t_candEntry::e_freqCost;
  entry->m_prPos = 1.0;
  entry->m_sysFreq = static_cast<int16_t>(101 + place);
  if (p.single) {
    entry->m_lstrPys = heap.DupStrToLstr(u"", 0);
    entry->m_cComp = 1;
    entry->m_bWord = false;
    return entry;
  }
  std::u16string ids;
  for (int i = 0; i < k; ++i) ids.push_back(n_lstring::UnitAt(pys, i));
  for (int i = 0; i < n && i < n_lstring::GetTcharLen(p.py); ++i) ids.push_back(n_lstring::UnitAt(p.py, i));
  std::u16string ends;
  for (size_t i = 1; i <= ids.size(); ++i) ends.push_back(static_cast<char16_t>(i));
  entry->m_lstrPys = UnitsLstr(heap, ids.c_str(), static_cast<int>(ids.size()));
  entry->m_lstrSegs = UnitsLstr(heap, ends.c_str(), static_cast<int>(ends.size()));
  entry->m_cComp = 2 * n;
  entry->m_bWord = true;
  return entry;
}

}  // namespace

int LegendWord(t_candEntry** out, const unsigned char* word, const unsigned char* pys, int capacity) {
  if (out == nullptr || word == nullptr || capacity <= 0) return 0;
  t_error err;
  t_lockerMemSharable lock;
  if (!lock.Lock(err)) return 0;
  t_predictBigram& pred = t_predictBigram::Instance();
  // The prediction dictionary is attached from the system folder on first use; a failed attach
  // makes the call return 0.
  if (!pred.isInited()) {
    const t_path path(UserManagerSingleton()->GetSysDir(), u"ruzu_pred.bin");
    if (!pred.Attach(err, lock, path, false)) {
      std::printf("ruzu_pred.bin(联想词库) Load error!\n");
      return 0;
    }
  }
  t_arrayWord list(lock, out, 0, capacity, 0, nullptr, g_convertorHeap);
  if (!list.BeReady()) return 0;
  std::u16string text;
  for (int i = 0; i < n_lstring::GetTcharLen(word); ++i) text.push_back(n_lstring::UnitAt(word, i));
  const int k = pys != nullptr ? n_lstring::GetLen(pys) / 2 : 0;
  t_preBigInfo predictions[c_legendMax];
  const int n = pred.FindBigramPredict(pys, text.c_str(), predictions, c_legendMax);
  t_heap& heap = g_pyConvertor.getHeap();
  int accepted = 0;
  // Entries come from the pinyin converter's heap. The first failed allocation ends the loop. Only
  // entries the list took and did not mark deleted are counted, so the result can be lower than
  // the number of predictions.
  for (int i = 0; i < n; ++i) {
    t_candEntry* entry = MakeLegendEntry(heap, predictions[i], pys, k, i);
    if (entry == nullptr) break;
    bool deleted = false;
    if (list.AddFreqWord(entry, deleted) && !deleted) ++accepted;
  }
  list.FillCand();
  return accepted;
}

int TCHAR_Compare(const char16_t* a, const char16_t* b) {
  for (;; ++a, ++b) {
    if (*a != *b) return *a < *b ? -1 : 1;
    if (*a == 0) return 0;
  }
}

int PYSelect(const char16_t* comp, std::vector<std::u16string>& out) {
  // Any unit outside '1' to '9' rejects the whole composition before out is touched; out is
  // cleared only once the lock is held.
  if (comp == nullptr || *comp == 0) return 0;
  for (const char16_t* p = comp; *p != 0; ++p) {
    if (*p < u'1' || *p > u'9') return 0;
  }
  t_error err;
  t_lockerMemSharable lock;
  if (!lock.Lock(err)) return 0;
  out.clear();
  const auto less = [](const std::u16string& a, const std::u16string& b) {
    return TCHAR_Compare(a.c_str(), b.c_str()) < 0;
  };
  std::set<std::u16string, decltype(less)> found(less);
  const t_keyMap& keyMap = t_keyMap::GetInstance();
  const t_sysCopusPy& syllables = t_sysCopusPy::Instance();
  const int n = LegendUnits(comp);
  // For each prefix length, the readings the key map finds are cut to that many letters: if a
  // 2-key prefix reads as zhong and zhang, both give zh, which the set stores once. A prefix the
  // key map does not match, or whose lstring cannot be built, adds nothing.
  for (int length = 1; length <= c_selectKeys && length <= n; ++length) {
    unsigned char key[2 + 2 * c_selectKeys];
    if (!n_lstring::Make(key, sizeof(key), comp, length)) continue;
    bool hasLonger = false;
    bool allCover = false;
    const int index = keyMap.MatchPrefix(lock, key, hasLonger, allCover);
    if (index < 0) continue;
    int16_t ids[c_selectReadings];
    float weights[c_selectReadings];
    bool cover[c_selectReadings];
    const int readings = keyMap.GetPy(err, lock, index, ids, weights, cover, c_selectReadings);
    for (int i = 0; i < readings; ++i) {
      const char16_t* text = syllables.Sz(ids[i]);
      if (text == nullptr) continue;
      const std::u16string spelled(text);
      found.insert(spelled.substr(0, static_cast<size_t>(length)));
    }
  }
  lock.Unlock();
  out.assign(found.begin(), found.end());
  return static_cast<int>(out.size());
}

int ChangeTop(t_candEntry** entries, int count, const char16_t* word, const char16_t* show, const unsigned char* pys,
              const unsigned char* segs, int length) {
  if (entries == nullptr || word == nullptr) return 0;
  const unsigned char* lstrWord = g_convertorHeap.DupStrToLstr(word, LegendUnits(word));
  const unsigned char* lstrShow = show != nullptr ? g_convertorHeap.DupStrToLstr(show, LegendUnits(show)) : nullptr;
  if (lstrWord == nullptr) return 0;
  // Only the first min(count, 10) entries are searched. A match is rotated to place 0 and the
  // entries before it move down one, so nothing is lost and 0 is returned.
  const int held = count < c_changeTopPlaces ? count : c_changeTopPlaces;
  for (int i = 0; i < held; ++i) {
    if (entries[i] != nullptr && n_lstring::Compare(entries[i]->m_lstrCand, lstrWord) == 0) {
      t_candEntry* found = entries[i];
      for (int j = i; j > 0; --j) entries[j] = entries[j - 1];
      entries[0] = found;
      return 0;
    }
  }
  // Otherwise a new entry is pinned at fixed position 1, with copies of pys and segs; it carries a
  // script label only when scripts are shown.
  auto* entry = g_convertorHeap.New<t_candEntry>();
  if (entry == nullptr) return 0;
  entry->SetCandShow(lstrWord, lstrShow);
  entry->m_lstrPys =
      pys != nullptr ? g_convertorHeap.DupBinToLstr(n_lstring::GetBase(pys), n_lstring::GetLen(pys)) : nullptr;
  entry->m_lstrSegs =
      segs != nullptr ? g_convertorHeap.DupBinToLstr(n_lstring::GetBase(segs), n_lstring::GetLen(segs)) : nullptr;
  entry->m_cComp = length;
  entry->m_bWord = length > 2;
  entry->m_fixPos = 1;
  entry->m_freqType = t_candEntry::e_freqFixPos;
  entry->m_szScript = g_bShowScript ? u"外围调整选项顺序" : nullptr;
  // When count is under 10, the shift writes one slot past the old end, so the array needs room at
  // entries[count]; the 1 returned tells the caller the list grew. For example, count 3 moves
  // places 0 to 2 to places 1 to 3. At 10 or more the shift starts at place 9, whose entry is
  // overwritten, entries past 9 stay as they are, and 0 is returned.
  const int last = held < c_changeTopPlaces ? held : c_changeTopPlaces - 1;
  for (int j = last; j > 0; --j) entries[j] = entries[j - 1];
  entries[0] = entry;
  return count < c_changeTopPlaces ? 1 : 0;
}

const char16_t* GetSegString(const t_candEntry* entry, const char16_t* comp) {
  static char16_t s_buffer[c_segUnits];
  if (entry == nullptr || entry->m_lstrPys == nullptr || entry->m_lstrSegs == nullptr || comp == nullptr) {
    return nullptr;
  }
  const unsigned char* pys = entry->m_lstrPys;
  const unsigned char* segs = entry->m_lstrSegs;
  const int ids = n_lstring::GetTcharLen(pys);
  const int ends = n_lstring::GetTcharLen(segs);
  const int compUnits = LegendUnits(comp);
  const t_sysCopusPy& syllables = t_sysCopusPy::Instance();
  std::u16string text;
  int prevEnd = 0;
  // segs holds cumulative end positions into comp, one per segment. A segment whose first id is
  // above c_lastSyllableId takes span ids as letters. Any other segment takes one syllable and
  // writes only as many of its letters as the segment spans. So comp "zhg", with ids for zhong and
  // guo and ends 2 and 3, gives "zh'g".
  for (int i = 0, seg = 0; i < ids && seg < ends; ++seg) {
    const int end = n_lstring::UnitAt(segs, seg);
    const int span = end - prevEnd;
    const int16_t id = IdAt(pys, i);
    if (id > c_lastSyllableId) {
      for (int j = 0; j < span && i < ids; ++j, ++i) {
        if (const char16_t* letter = syllables.Sz(IdAt(pys, i))) text += letter;
      }
      text += u'\'';
    } else {
      const char16_t* spelled = syllables.Sz(id);
      const std::u16string syllable = spelled != nullptr ? spelled : u"";
      const int written = span < static_cast<int>(syllable.size()) ? span : static_cast<int>(syllable.size());
      text += syllable.substr(0, static_cast<size_t>(written));
      // Apostrophes the user typed after the syllable replace the separator.
      int pos = prevEnd + written;
      bool typed = false;
      while (pos < end && pos < compUnits && comp[pos] == u'\'') {
        text += u'\'';
        typed = true;
        ++pos;
      }
      if (!typed) text += u'\'';
      ++i;
    }
    prevEnd = end;
  }
  // The separator after the last segment is dropped, and text past 1023 units is cut so the
  // terminator still fits the static buffer.
  if (!text.empty() && text.back() == u'\'') text.pop_back();
  if (text.size() >= c_segUnits) text.resize(c_segUnits - 1);
  std::char_traits<char16_t>::copy(s_buffer, text.c_str(), text.size() + 1);
  return s_buffer;
}

void MakePysToString(t_str& out, const unsigned char* pys) {
  const t_sysCopusPy& syllables = t_sysCopusPy::Instance();
  // out keeps its old value when there is no pinyin or the syllable table is empty. Ids for ni and
  // hao give "ni'hao", and an id with no spelling still gets its separator.
  if (pys == nullptr || syllables.Count() == 0) return;
  std::u16string text;
  for (int i = 0; i < n_lstring::GetTcharLen(pys); ++i) {
    if (i > 0) text += u'\'';
    if (const char16_t* spelled = syllables.Sz(IdAt(pys, i))) text += spelled;
  }
  out = text.c_str();
}

bool IsLastName(const unsigned char* pys, const char16_t* word) {
  if (pys == nullptr || word == nullptr) return false;
  // A word over 255 units does not fit this buffer and is reported as no family name. So is a word
  // the system dictionary does not hold under this pinyin.
  unsigned char lstr[2 + 2 * 255];
  if (!n_lstring::Make(lstr, sizeof(lstr), word, LegendUnits(word))) return false;
  const t_sysDict& dict = t_sysDict::Instance();
  int index = 0;
  int textOffset = 0;
  int gramId = 0;
  t_nameInfo info;
  if (!dict.FindPysWord(pys, lstr, index, textOffset, gramId) || !dict.GetNameInfo(index, info)) return false;
  return (info.m_info & 7) == 2 && ((info.m_info >> 8) & 0xFF) != 0;
}

}  // namespace n_convertor
