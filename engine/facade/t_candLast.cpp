/*
 * Set copies a committed entry's pinyin and word into two file-scope buffers and points the record
 * at them. Clear zeroes both buffers. Any copy of a t_candLast shares those buffers, so a later
 * Set or Clear changes the text that every copy sees.
 */
#include "facade/t_candLast.h"

#include <cstring>

#include "base/lstring.h"
#include "dict/t_candEntry.h"

namespace {

unsigned char g_lstrPysLast[t_candLast::c_bufBytes];
unsigned char g_lstrCandLast[t_candLast::c_bufBytes];

bool Fits(const unsigned char* lstr) {
  return lstr != nullptr && n_lstring::GetLen(lstr) + 2 <= t_candLast::c_bufBytes;
}

}  // namespace

t_candLast g_candLast;

void t_candLast::Clear() {
  *this = t_candLast{};
  std::memset(g_lstrPysLast, 0, sizeof(g_lstrPysLast));
  std::memset(g_lstrCandLast, 0, sizeof(g_lstrCandLast));
}

bool t_candLast::Set(const t_candEntry& entry) {
  // Both strings are checked before either is copied, so a refusal leaves the buffers untouched.
  if (!Fits(entry.m_lstrCand) || !Fits(entry.m_lstrPys)) return false;
  n_lstring::Copy(g_lstrCandLast, sizeof(g_lstrCandLast), entry.m_lstrCand);
  n_lstring::Copy(g_lstrPysLast, sizeof(g_lstrPysLast), entry.m_lstrPys);
  m_lstrPysLast = g_lstrPysLast;
  m_lstrCandLast = g_lstrCandLast;
  m_idGramLast = entry.m_idGram;
  m_idGramTail = entry.m_idGramLastWord;
  m_nameTypeLast = entry.m_nametype;
  m_nameRankLast = entry.namerank;
  m_bValid = true;
  return true;
}
