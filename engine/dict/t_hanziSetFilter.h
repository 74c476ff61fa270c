// The candidate filter that lets through only words whose characters all lie
// in a chosen part of the GB2312/GBK character sets, tested on the word's
// GBK bytes. Owned by whoever installs it; one thread at a time.
#pragma once

#include "dict/i_candidateFilter.h"

class t_hanziSetFilter : public i_candidateFilter {
 public:
  enum t_hanziSetType {
    e_commonUse1 = 1,   // GB2312 level 1
    e_commonUse2 = 2,   // GB2312 level 2
    e_commonUseZi = 3,  // all of GB2312
    e_rareUseZi = 4,    // GBK outside GB2312
    e_gbk = 5,          // all of GBK
  };
  // A test of one GBK byte pair (lead, trail).
  using t_pairTest = bool (*)(const unsigned char* pair);

  t_hanziSetFilter() = default;
  ~t_hanziSetFilter() override = default;

  // Selects the test of a set; any other value selects none (all pass).
  void SetHanziSet(int type);
  bool CanPassSz(const char16_t* text) override;
  bool CanPassLstr(const unsigned char* lstr) override;

  static bool IsPopular(const unsigned char* pair);
  static bool IsCommonUse1(const unsigned char* pair) { return IsPopular(pair); }
  static bool IsCommonUse2(const unsigned char* pair);
  static bool IsCommonUseZi(const unsigned char* pair);
  static bool IsRareUseZi(const unsigned char* pair);
  static bool IsGBK(const unsigned char* pair);

 private:
  // The units converted to GBK must all convert, fit 256 bytes with the
  // terminator, come to an even count and pass the test pair by pair.
  bool CanPassUnits(const char16_t* units, int count) const;

  t_pairTest m_test = nullptr;
};
