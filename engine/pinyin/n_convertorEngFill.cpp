/*
 * Turns the English dictionary's best completion of the typed text into a candidate.
 * ConvertOneEngFill queries for it and filters it. MakeEngFillCandEntry allocates the entry in the
 * caller's arena with the fixed-position scale and a fixed frequency. CompleteEngCandEntry sets
 * the reading and the single segment. The word pointer is stored as given.
 */
#include "pinyin/n_convertorEngFill.h"

#include "auxdict/t_engDict.h"
#include "base/crt.h"
#include "base/lstring.h"
#include "dict/t_candEntry.h"
#include "dict/t_sysCopusPy.h"
#include "pinyin/n_showScript.h"

namespace n_convertor {

namespace {

constexpr int16_t kFillFreq = 29999;
constexpr int32_t kFillRealTypeUserEng = 7;
constexpr int32_t kRealTypeSysEng = 8;

}  // namespace

void CompleteEngCandEntry(t_heap& heap, t_candEntry& entry, int typedLen) {
  entry.m_lstrShow = nullptr;
  entry.m_lstrPys = nullptr;
  const int units = n_lstring::GetTcharLen(entry.m_lstrCand);
  // A reading is made only for a full-length match: typing "hel" for "hello" gives 3 against 5
  // units, so m_lstrPys stays null. A failed allocation or letter-id conversion also leaves it
  // null.
  if (entry.m_lstrCand != nullptr && typedLen == units) {
    auto* pys = static_cast<unsigned char*>(heap.Alloc(2 + 2 * static_cast<unsigned long>(units)));
    if (pys != nullptr && t_sysCopusPy::Instance().MakeEngLstrPys(entry.m_lstrCand, pys)) entry.m_lstrPys = pys;
  }
  // The segment list holds one 16-bit end, typedLen, so the candidate covers exactly the typed
  // keys.
  const uint16_t end = static_cast<uint16_t>(typedLen);
  entry.m_lstrSegs = heap.DupBinToLstr(&end, sizeof(end));
  entry.m_bWord = false;
  entry.m_idGram = 0;
  entry.m_posGate = 0;
  entry.m_nametype = 0;
  entry.namerank = 0;
  entry.m_lstrExtInfo = nullptr;
}

t_candEntry* MakeEngFillCandEntry(t_heap& heap, const unsigned char* word, bool fromUser, int typedLen,
                                  const char16_t* label) {
  t_candEntry* entry = heap.New<t_candEntry>();
  if (entry == nullptr) return nullptr;
  entry->m_lstrCand = word;
  CompleteEngCandEntry(heap, *entry, typedLen);
  entry->m_szScript = g_bShowScript ? label : nullptr;
  entry->m_freqType = t_candEntry::e_freqFixPos;
  entry->m_realType = fromUser ? kFillRealTypeUserEng : kRealTypeSysEng;
  entry->m_cComp = typedLen;
  entry->m_sysFreq = kFillFreq;
  return entry;
}

t_candEntry* ConvertOneEngFill(t_heap& heap, const char16_t* text, int, bool exact, bool& alsoInSystem) {
  alsoInSystem = false;
  if (text == nullptr) return nullptr;
  bool fromUser = false;
  const unsigned char* word =
      t_engDict::Instance()->PrefixMatchBestOne(heap, text, 0, fromUser, &alsoInSystem, nullptr);
  if (word == nullptr) return nullptr;
  const int typedLen = static_cast<int>(crt_wcslen(text));
  // With exact, "hel" completing to "hello" is dropped. typedLen counts up to the terminator, and
  // the int argument is not read.
  if (exact && n_lstring::GetTcharLen(word) != typedLen) return nullptr;
  return MakeEngFillCandEntry(heap, word, fromUser, typedLen, u"英文补全");
}

}  // namespace n_convertor
