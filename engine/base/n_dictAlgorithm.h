// Binary search over a sorted array that also tells where a missing key
// belongs, shared by the dictionaries' sorted tables (fix-first words, the
// stroke table and its builder). Header-only, no state; any thread.
#pragma once

namespace n_dictAlgorithm {

// Searches items[low..high] (inclusive) with comparer.Compare(key, item),
// which answers <0, 0 or >0 as key sorts before, with or after the item.
// True with pos at the equal item; false with pos where the key belongs.
template <typename TItem, typename TKey, typename TComparer>
bool BinFindPos(const TItem* items, int low, int high, const TKey& key, const TComparer& comparer, int& pos) {
  while (high >= low) {
    const int mid = low + (high - low) / 2;
    const int c = comparer.Compare(key, items[mid]);
    if (c < 0) {
      high = mid - 1;
    } else if (c > 0) {
      low = mid + 1;
    } else {
      pos = mid;
      return true;
    }
  }
  pos = low;
  return false;
}

}  // namespace n_dictAlgorithm
