/*
 * Pins and unpins fix-first words in the shared fix-first dictionary, and pins one by itself from
 * the learn record g_lastWord when a commit repeats. Each change is made in a block that holds the
 * shared-memory lock. The save runs after that block, and its errors are dropped.
 */
#include "facade/n_convertorFixFirst.h"

#include <cstring>

#include "auxdict/t_fixFirstDict.h"
#include "base/ZVos.h"
#include "base/lstring.h"
#include "base/t_shareMem.h"
#include "facade/t_unSubmittedUsrWord.h"

namespace n_convertor {

void SetFixFirst(const char16_t* comp, const unsigned char* word, const unsigned char* pys, const unsigned char* segs) {
  t_error err;
  t_fixFirstDict* dict = t_fixFirstDict::Instance();
  {
    t_lockerMemSharable lock;
    // A failed lock or set returns before the save, so nothing is written.
    if (!lock.Lock(err)) return;
    if (!dict->Set(err, lock, comp, word, pys, segs)) return;
  }
  t_error ignored;
  dict->Save(ignored);
}

int DeleteFixFirst(const char16_t* comp, const unsigned char* word) {
  t_error err;
  t_fixFirstDict* dict = t_fixFirstDict::Instance();
  {
    t_lockerMemSharable lock;
    if (!lock.Lock(err)) return -1;
    bool found = false;
    // found is not consulted, so 0 also comes back when no pin matched.
    if (!dict->Delete(err, lock, comp, word, found)) return -1;
  }
  t_error ignored;
  dict->Save(ignored);
  return 0;
}

void FixFirstLearnWord(const char16_t* comp, const unsigned char* word, const unsigned char* pys,
                       const unsigned char* segs) {
  t_unSubmittedUsrWord& rec = g_lastWord;
  if (rec.m_repeat < c_fixFirstRepeats || comp == nullptr || word == nullptr || pys == nullptr || segs == nullptr)
    return;
  int64_t now = 0;
  ZVQueryPerformanceCounter(&now);
  if (rec.ElapsedMs(rec.GetLastLearnTickle(), now) > c_fixFirstWindowMs) return;
  const int pysBytes = n_lstring::GetLen(pys) + 2;
  // pysBytes counts the 2-byte length prefix, so two ids give 6. An empty recorded pinyin skips
  // this check.
  if (rec.PysLen() != 0 && (rec.PysLen() + 2 != pysBytes || std::memcmp(rec.m_pys, pys, pysBytes) != 0)) return;
  // The recorded word must begin with the given word's units.
  const int wordBytes = n_lstring::GetLen(word);
  if (wordBytes > 2 * t_unSubmittedUsrWord::c_wordUnits ||
      std::memcmp(rec.m_word, n_lstring::GetBase(word), wordBytes) != 0)
    return;
  SetFixFirst(comp, word, pys, segs);
  // Zeroing the count means the next pin needs three more repeats.
  rec.m_repeat = 0;
}

}  // namespace n_convertor
