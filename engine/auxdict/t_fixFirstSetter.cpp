/*
 * Edits a fix-first image in place through a t_strStore over its string area. SetFix either
 * rewrites an existing pin or inserts a new item at the position the binary search gives, keeping
 * the keys sorted. DeleteFix removes an item only when its word matches. Strings are never
 * reclaimed, so replaced and deleted text stays in the store. The refusals at the room checks set
 * m_lastFitted false, which IsFull then reports.
 */
#include "auxdict/t_fixFirstSetter.h"

#include <cstring>

#include "base/crt.h"
#include "base/lstring.h"
#include "base/n_dictAlgorithm.h"
#include "base/t_strStore.h"

namespace {

// Two length bytes plus the text; long long keeps the sums below from overflowing.
long long LstrBytes(const unsigned char* lstr) { return 2ll + n_lstring::GetCBLen(lstr); }

}  // namespace

int t_fixFirstSetter::StoredLen(int32_t offset) const { return n_lstring::GetLen(m_image.Store() + offset); }

bool t_fixFirstSetter::SetFix(const char16_t* key, const unsigned char* word, const unsigned char* pys,
                              const unsigned char* segs) {
  if (key == nullptr || key[0] == 0 || word == nullptr || pys == nullptr || segs == nullptr) return false;
  t_fixFirstDataHeader& h = m_image;
  t_strStore store(h.Store(), h.m_strUsed, h.m_strCapa);
  int pos = 0;
  const bool found = n_dictAlgorithm::BinFindPos(h.Items(), 0, h.m_count - 1, key, t_fixCompComparer(h.Store()), pos);
  const long long values = LstrBytes(word) + LstrBytes(pys) + LstrBytes(segs);
  if (found) {
    t_fixFirstItemIndex& item = h.Items()[pos];
    // In place when all three fit where the old ones are; otherwise three
    // new strings, so that an item never mixes an old and a new pin.
    if (n_lstring::GetCBLen(word) <= StoredLen(item.m_word) && n_lstring::GetCBLen(pys) <= StoredLen(item.m_pys) &&
        n_lstring::GetCBLen(segs) <= StoredLen(item.m_segs)) {
      return store.ReplaceLstr(item.m_word, word) && store.ReplaceLstr(item.m_pys, pys) &&
             store.ReplaceLstr(item.m_segs, segs);
    }
    // All three values are appended, so the room test covers their sum, and the old strings stay
    // in the store unused.
    if (h.m_strUsed + values > h.m_strCapa) return m_lastFitted = false;
    item.m_word = store.GetOffsetEmpty();
    store.AppendLstr(word);
    item.m_pys = store.GetOffsetEmpty();
    store.AppendLstr(pys);
    item.m_segs = store.GetOffsetEmpty();
    store.AppendLstr(segs);
    return true;
  }
  const long long units = static_cast<long long>(crt_wcslen(key));
  // A new key costs 2 bytes per unit plus a zero unit. Key "ab" with three 6-byte lstrings needs 6
  // + 18 = 24 free bytes.
  if (h.m_count >= h.m_capacity || units > 0x7FFF || h.m_strUsed + 2 * units + 2 + values > h.m_strCapa)
    return m_lastFitted = false;
  t_fixFirstItemIndex* items = h.Items();
  // Shifts the items from pos up by one so the new key lands in sorted order.
  std::memmove(items + pos + 1, items + pos, sizeof(t_fixFirstItemIndex) * static_cast<size_t>(h.m_count - pos));
  t_fixFirstItemIndex& item = items[pos];
  item.m_key = store.GetOffsetEmpty();
  store.AppendSz(key, static_cast<int>(units));
  item.m_word = store.GetOffsetEmpty();
  store.AppendLstr(word);
  item.m_pys = store.GetOffsetEmpty();
  store.AppendLstr(pys);
  item.m_segs = store.GetOffsetEmpty();
  store.AppendLstr(segs);
  item.m_flag = 1;
  ++h.m_count;
  return true;
}

bool t_fixFirstSetter::DeleteFix(const char16_t* key, const unsigned char* word) {
  if (key == nullptr || word == nullptr) return false;
  t_fixFirstDataHeader& h = m_image;
  int pos = 0;
  if (!n_dictAlgorithm::BinFindPos(h.Items(), 0, h.m_count - 1, key, t_fixCompComparer(h.Store()), pos)) return false;
  if (n_lstring::Compare(h.Store() + h.Items()[pos].m_word, word) != 0) return false;
  t_fixFirstItemIndex* items = h.Items();
  // Closes the gap; the removed item's strings remain in the store.
  std::memmove(items + pos, items + pos + 1, sizeof(t_fixFirstItemIndex) * static_cast<size_t>(h.m_count - pos - 1));
  --h.m_count;
  return true;
}

bool t_fixFirstSetter::IsFull() const {
  return m_image.m_count >= m_image.m_capacity || m_image.m_strUsed >= m_image.m_strCapa || !m_lastFitted;
}
