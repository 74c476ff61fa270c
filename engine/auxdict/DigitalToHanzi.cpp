/*
 * Writes strings of ASCII digits as Chinese numerals in arena memory. The short form gives one
 * numeral per digit. The long form adds units, where place cycles through 十 百 千 万 and then 十 百 千 亿
 * every eight digits. Empty or non-digit input gives null, and each result ends with a zero unit.
 */
#include "auxdict/DigitalToHanzi.h"

const char16_t DigitalToHanzi::aSimpleHanzi[10] = {u'〇', u'一', u'二', u'三', u'四',
                                                   u'五', u'六', u'七', u'八', u'九'};
const char16_t DigitalToHanzi::aComplexHanzi[10] = {u'零', u'壹', u'贰', u'叁', u'肆',
                                                    u'伍', u'陆', u'柒', u'捌', u'玖'};
const char16_t DigitalToHanzi::aSimpleUnit[9] = {u'个', u'十', u'百', u'千', u'万', u'十', u'百', u'千', u'亿'};
const char16_t DigitalToHanzi::aComplexUnit[9] = {u'个', u'拾', u'佰', u'仟', u'万', u'拾', u'佰', u'仟', u'亿'};

namespace {

// The zero written between non-zero digits, the same in both styles.
constexpr char16_t kInnerZero = u'零';

bool AllDigits(const char16_t* digits, int count) {
  if (digits == nullptr || count <= 0) return false;
  for (int i = 0; i < count; ++i) {
    if (digits[i] < u'0' || digits[i] > u'9') return false;
  }
  return true;
}

char16_t* AllocText(t_heap& heap, int units) {
  return static_cast<char16_t*>(heap.Alloc(static_cast<unsigned long>(units) * sizeof(char16_t)));
}

}  // namespace

char16_t* DigitalToHanzi::ToLongHanzi(t_heap& heap, const char16_t* digits, int count, bool formal, bool simple) {
  if (!AllDigits(digits, count)) return nullptr;
  const char16_t* numerals = simple ? aSimpleHanzi : aComplexHanzi;
  const char16_t* units = simple ? aSimpleUnit : aComplexUnit;
  // Each digit writes at most a zero, its numeral and a unit.
  char16_t* out = AllocText(heap, 3 * count + 1);
  if (out == nullptr) return nullptr;
  int len = 0;
  int i = 0;
  if (digits[0] == u'0') {
    out[len++] = numerals[0];
    while (i < count && digits[i] == u'0') ++i;
  }
  const int n = count - i;
  // place is the unit written after the current digit, and the first of n digits takes (n-2)%8+1.
  // So 105 starts at 2 (百), 100000000 at 8 (亿), and a single digit at 0, which writes no unit.
  int place = n >= 2 ? (n - 2) % 8 + 1 : 0;
  bool afterZero = false;
  int bigUnitWritten = 0;  // highest of 万 (4) and 亿 (8) written since the last non-zero digit
  for (int k = 0; i < count; ++i, ++k) {
    const int d = digits[i] - u'0';
    const bool last = i == count - 1;
    if (d != 0) {
      // Traced for 105: 一百 is written, the 0 sets afterZero, then 零五 follows. For 15 without
      // formal, the 一 is dropped and the result is 十五.
      if (afterZero) out[len++] = kInnerZero;
      const bool dropOne = k == 0 && d == 1 && (place == 1 || place == 5) && !formal;
      if (!dropOne) out[len++] = numerals[d];
      bigUnitWritten = 0;
    }
    if (!last) {
      const bool bigPlace = place == 4 || place == 8;
      // A zero digit writes 万 or 亿 only if no bigger unit came after the last non-zero digit. For
      // 100000000, bigUnitWritten is 8 at place 4, so the result is 一亿 with no 万.
      if (d != 0 || (bigPlace && bigUnitWritten <= place)) {
        out[len++] = units[place];
        if (bigPlace) bigUnitWritten = place;
      }
    }
    afterZero = d == 0;
    place = place == 1 ? 8 : place - 1;
  }
  out[len] = 0;
  return out;
}

char16_t* DigitalToHanzi::ToShortHanzi(t_heap& heap, const char16_t* digits, int count, bool simple) {
  if (!AllDigits(digits, count)) return nullptr;
  const char16_t* numerals = simple ? aSimpleHanzi : aComplexHanzi;
  char16_t* out = AllocText(heap, count + 1);
  if (out == nullptr) return nullptr;
  for (int i = 0; i < count; ++i) out[i] = numerals[digits[i] - u'0'];
  out[count] = 0;
  return out;
}
