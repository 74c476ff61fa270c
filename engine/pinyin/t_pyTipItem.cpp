/*
 * Ordering and binary search over the sorted tip items. Comparisons go by reading first, then by
 * word, and the search acts only on the sign of the result.
 */
#include "pinyin/t_pyTipItem.h"

#include "base/lstring.h"

namespace {

int CompareSign(int v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

}  // namespace

int t_pyTipItem::ComparePysWordToTipItem(const uint8_t* reading, const uint8_t* word, const t_pyTipItem& item) {
  const int byReading = n_lstring::Compare(reading, item.reading);
  // Doubling the result lets callers tell a reading mismatch from a word mismatch while keeping
  // its sign.
  if (byReading != 0) return 2 * CompareSign(byReading);
  return CompareSign(n_lstring::Compare(word, item.word));
}

int t_pyTipItem::Compare(const t_pyTipItem& a, const t_pyTipItem& b) {
  return ComparePysWordToTipItem(a.reading, a.word, b);
}

const t_pyTipItem* t_pyTipItem::FindPyTipItem(const t_pyTipItem* items, int count, const uint8_t* reading,
                                              const uint8_t* word) {
  int lo = 0;
  // A count of 0 gives hi = -1, so the loop never runs and null is returned.
  int hi = count - 1;
  while (lo <= hi) {
    const int mid = lo + (hi - lo) / 2;
    const int c = ComparePysWordToTipItem(reading, word, items[mid]);
    if (c == 0) return &items[mid];
    if (c < 0)
      hi = mid - 1;
    else
      lo = mid + 1;
  }
  return nullptr;
}
