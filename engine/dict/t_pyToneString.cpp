#include "dict/t_pyToneString.h"

#include "dict/t_pyBinHeader.h"
#include "dict/t_pyParserUtil.h"
#include "dict/t_sysCopusPy.h"

const char16_t t_pyToneString::aaCharTone[5][c_vowelCount + 1] = {
    u"aeiouv", u"āēīōūǖ", u"áéíóúǘ", u"ǎěǐǒǔǚ", u"àèìòùǜ",
};

namespace {

constexpr char16_t c_uUmlaut = u'ü';

bool IsJqxy(char16_t c) { return c == u'j' || c == u'q' || c == u'x' || c == u'y'; }

// The column of c in a row of the tone table, -1 when it is not there.
int ColumnOf(const char16_t* row, char16_t c) {
  for (int col = 0; col < t_pyToneString::c_vowelCount; ++col)
    if (row[col] == c) return col;
  return -1;
}

}  // namespace

bool t_pyToneString::pyToneToString(int16_t id, uint8_t tone, char16_t* out) {
  const char16_t* text = t_sysCopusPy::Instance().Sz(id);
  if (text == nullptr) return false;
  // The mark goes on a, e, o or v wherever they stand, else on the last of
  // i and u (liú, guì); üe after a consonant other than j, q, x, y is
  // written with ü (lüè).
  bool done = false;
  int carrier = -1;
  int n = 0;
  for (; text[n] != 0 && n < t_pyBinRecord::c_units - 1; ++n) {
    const char16_t c = text[n];
    out[n] = c;
    if (done || !t_pyParserUtil::IsVowelLowChar(c)) continue;
    if (c == u'i' || c == u'u') {
      if (carrier >= 0) done = true;
    } else {
      done = true;
      if (c == u'e' && n >= 1 && text[n - 1] == u'u' && (n < 2 || !IsJqxy(text[n - 2]))) out[n - 1] = c_uUmlaut;
    }
    carrier = n;
  }
  out[n] = 0;
  if (tone >= 1 && tone <= 4 && carrier >= 0) {
    const int col = ColumnOf(aaCharTone[0], out[carrier]);
    if (col >= 0) out[carrier] = aaCharTone[tone][col];
  }
  return true;
}

bool t_pyToneString::stringToPyTone(const char16_t* text, int16_t& id, uint8_t& tone) {
  id = -1;
  tone = 0;
  if (text == nullptr) return false;
  char16_t plain[t_pyBinRecord::c_units];
  int n = 0;
  uint8_t marked = 0;
  const char16_t* p = text;
  for (; *p != 0 && n < t_pyBinRecord::c_units - 1; ++p) {
    const char16_t c = *p;
    if (c >= u'a' && c <= u'z') {
      plain[n++] = c;
      continue;
    }
    if (marked != 0) return false;
    int row = 0;
    int col = -1;
    for (int r = 1; r <= 4 && col < 0; ++r) {
      col = ColumnOf(aaCharTone[r], c);
      row = r;
    }
    if (c == c_uUmlaut) {
      plain[n++] = u'u';
    } else if (col >= 0) {
      marked = static_cast<uint8_t>(row);
      plain[n++] = aaCharTone[0][col];
    } else {
      return false;
    }
  }
  if (*p != 0) return false;
  plain[n] = 0;
  id = t_sysCopusPy::Instance().Id(plain);
  tone = marked;
  return id >= 0;
}
