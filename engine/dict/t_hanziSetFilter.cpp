/*
 * Maps a chosen set to one static test of a GBK byte pair, then checks a word by converting it to
 * GBK (code page 936) and running that test on each two-byte character. Words given as
 * zero-terminated text and as lstrings both reach the same conversion. With no test chosen, every
 * word passes.
 */
#include "dict/t_hanziSetFilter.h"

#include "base/ZVos.h"
#include "base/crt.h"
#include "base/lstring.h"

namespace {

bool InRange(unsigned char b, unsigned lo, unsigned hi) { return b >= lo && b <= hi; }

}  // namespace

// Any value outside the enum, 0 included, leaves no test, and CanPassSz and CanPassLstr then pass
// everything.
void t_hanziSetFilter::SetHanziSet(int type) {
  switch (type) {
    case e_commonUse1:
      m_test = &IsCommonUse1;
      break;
    case e_commonUse2:
      m_test = &IsCommonUse2;
      break;
    case e_commonUseZi:
      m_test = &IsCommonUseZi;
      break;
    case e_rareUseZi:
      m_test = &IsRareUseZi;
      break;
    case e_gbk:
      m_test = &IsGBK;
      break;
    default:
      m_test = nullptr;
      break;
  }
}

bool t_hanziSetFilter::IsPopular(const unsigned char* p) {
  // The last row of level 1 ends early: {0xD7, 0xF9} passes, {0xD7, 0xFA} does not.
  return (InRange(p[0], 0xB0, 0xD6) && InRange(p[1], 0xA1, 0xFE)) || (p[0] == 0xD7 && InRange(p[1], 0xA1, 0xF9));
}

bool t_hanziSetFilter::IsCommonUse2(const unsigned char* p) {
  return InRange(p[0], 0xD8, 0xF7) && InRange(p[1], 0xA1, 0xFE);
}

bool t_hanziSetFilter::IsCommonUseZi(const unsigned char* p) { return IsCommonUse1(p) || IsCommonUse2(p); }

bool t_hanziSetFilter::IsRareUseZi(const unsigned char* p) {
  // Trail 0x7F is never accepted, and leads 0xAA and above take trails only up to 0xA0, so a
  // GB2312 pair (trail 0xA1 or more) never counts as rare.
  if (InRange(p[0], 0x81, 0xA0)) return InRange(p[1], 0x40, 0x7E) || InRange(p[1], 0x80, 0xFE);
  if (InRange(p[0], 0xAA, 0xFE)) return InRange(p[1], 0x40, 0x7E) || InRange(p[1], 0x80, 0xA0);
  return false;
}

bool t_hanziSetFilter::IsGBK(const unsigned char* p) { return IsCommonUseZi(p) || IsRareUseZi(p); }

bool t_hanziSetFilter::CanPassUnits(const char16_t* units, int count) const {
  unsigned char gbk[256];
  const int n =
      ZVWideCharToMultiByte(936, 0, units, count, reinterpret_cast<char*>(gbk), sizeof(gbk), nullptr, nullptr);
  // The converter stops at a unit GBK cannot hold or when the buffer is
  // full, converting whole characters only: count the characters it wrote
  // (a lead byte of 0x81 or more opens a two-byte one).
  int converted = 0;
  // A conversion failure returns 0, so converted is 0 and the word fails unless count is 0 too; an
  // empty word passes.
  for (int i = 0; i < n; i += gbk[i] >= 0x81 ? 2 : 1) ++converted;
  // A single-byte character either makes n odd ("中a" gives 3 bytes) or lands in a pair no test
  // accepts.
  if (converted != count || n % 2 != 0) return false;
  for (int i = 0; i < n; i += 2)
    if (!m_test(gbk + i)) return false;
  return true;
}

bool t_hanziSetFilter::CanPassSz(const char16_t* text) {
  // With no test even a null text passes; with one set, null fails.
  if (m_test == nullptr) return true;
  if (text == nullptr) return false;
  return CanPassUnits(text, static_cast<int>(crt_wcslen(text)));
}

bool t_hanziSetFilter::CanPassLstr(const unsigned char* lstr) {
  if (m_test == nullptr) return true;
  const int bytes = n_lstring::GetCBLen(lstr);
  // An odd byte length cannot be UTF-16 and fails; an empty lstring passes without conversion.
  if (bytes % 2 != 0) return false;
  if (bytes == 0) return true;
  // Units copied out: the lstring's text need not be aligned.
  char16_t units[256];
  const int count = bytes / 2;
  // At most 255 units fit the local buffer; longer words fail.
  if (count > 255) return false;
  for (int i = 0; i < count; ++i) units[i] = n_lstring::UnitAt(lstr, i);
  return CanPassUnits(units, count);
}
