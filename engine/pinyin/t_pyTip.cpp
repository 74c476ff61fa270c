/*
 * Serves the pinyin tip table, a process-wide object whose image sits in renewable shared memory
 * with a header, then an item array sorted by reading, then the tip data. FindLstrTip re-reads the
 * header on every call, binary-searches the items by reading and returns the tip only when the
 * item's word matches. It also remembers the last reading and its item, so that a later call with
 * the same reading and that item's word still gets the tip, once.
 */
#include "pinyin/t_pyTip.h"

#include "base/lstring.h"
#include "base/t_shareMem.h"
#include "base/t_singleton.h"
#include "pinyin/t_pyTipRenewer.h"

namespace {

constexpr unsigned int c_noSuffix = 0xFFFFFFFF;

using t_tipHolder = t_singleton<t_pyTip, e_singletonLife::untilDestroy>;
using t_renewerHolder = t_singleton<t_pyTipRenewer, e_singletonLife::untilDestroy>;

bool SameLstr(const uint8_t* a, const uint8_t* b) { return a == b || n_lstring::Compare(a, b) == 0; }

}  // namespace

// The renewer is made before the table, and outlives it.
t_pyTip* t_pyTip::Instance() {
  return &t_tipHolder::Get([] {
    t_pyTipRenewer& renewer = t_renewerHolder::Get([] { return new t_pyTipRenewer(c_blockName); });
    return new t_pyTip(&renewer);
  });
}

// The table is destroyed first because it holds a pointer to the renewer.
void t_pyTip::DestroyInstance() {
  t_tipHolder::Destroy();
  t_renewerHolder::Destroy();
}

t_pyTip::t_pyTip(i_renewable* renewer) : t_renewableMemory(renewer, c_blockName, t_versionReg::vrPyTip, c_noSuffix) {}

bool t_pyTip::IsTableValid() const { return t_renewableMemory::IsValid() && m_header != nullptr; }

// Items follow the header directly and the tip data follows the last item.
const t_pyTipItem* t_pyTip::GetItems() const {
  return m_header == nullptr
             ? nullptr
             : reinterpret_cast<const t_pyTipItem*>(reinterpret_cast<const uint8_t*>(m_header) + sizeof(t_pyTipHeader));
}

const uint8_t* t_pyTip::GetTipBase() const { return reinterpret_cast<const uint8_t*>(GetItems() + GetItemCount()); }

void t_pyTip::ClearCache() {
  m_hasLastReading = false;
  m_cachedWord = nullptr;
  m_cachedItem = nullptr;
}

// Takes its own lock and reads the content version without checking the header's magic.
bool t_pyTip::GetVersionContent(int& version) {
  t_error err;
  t_lockerMemSharable lock;
  if (!lock.Lock(err)) return false;
  unsigned char* base = nullptr;
  if (!GetBasePtr(err, lock, base, 0) || base == nullptr || GetSize() < static_cast<int>(sizeof(t_pyTipHeader)))
    return false;
  version = reinterpret_cast<const t_pyTipHeader*>(base)->contentVersion;
  return true;
}

// Relies on the items being sorted by n_lstring::Compare; an empty table finds nothing.
const t_pyTipItem* t_pyTip::FindByReading(const uint8_t* reading) const {
  const t_pyTipItem* items = GetItems();
  int lo = 0;
  int hi = GetItemCount() - 1;
  while (lo <= hi) {
    const int mid = lo + (hi - lo) / 2;
    const int c = n_lstring::Compare(reading, items[mid].reading);
    if (c == 0) return &items[mid];
    if (c < 0)
      hi = mid - 1;
    else
      lo = mid + 1;
  }
  return nullptr;
}

const uint8_t* t_pyTip::FindLstrTip(t_lockerMemSharable& lock, const uint8_t* reading, const uint8_t* word) {
  // One failed fetch of the image disables every later look-up.
  if (m_bEverFailLoad) {
    m_header = nullptr;
    return nullptr;
  }
  t_error err;
  unsigned char* base = nullptr;
  if (!GetBasePtr(err, lock, base, 0) || base == nullptr) {
    err << u"查找拼音提示失败";
    m_bEverFailLoad = true;
    m_header = nullptr;
    return nullptr;
  }
  // An image that failed its checks at load time holds no header.
  m_header = GetSize() >= static_cast<int>(sizeof(t_pyTipHeader)) &&
                     reinterpret_cast<const t_pyTipHeader*>(base)->magic == t_pyTipHeader::c_magic
                 ? reinterpret_cast<const t_pyTipHeader*>(base)
                 : nullptr;
  // An over-long reading returns null before the last-reading cache is touched.
  if (n_lstring::GetCBLen(reading) > c_maxReadingBytes || !IsTableValid()) return nullptr;

  // For a new reading whose item's word differs, the item is remembered. A copy that does not fit
  // leaves m_hasLastReading false, so the next call searches again.
  if (!m_hasLastReading || !SameLstr(reading, m_lastReading)) {
    m_hasLastReading = n_lstring::Copy(m_lastReading, static_cast<int>(sizeof m_lastReading), reading);
    m_cachedWord = nullptr;
    m_cachedItem = nullptr;
    const t_pyTipItem* hit = FindByReading(reading);
    if (hit == nullptr) return nullptr;
    if (SameLstr(hit->word, word)) return hit->GetTip(GetTipBase());
    m_cachedItem = hit;
    m_cachedWord = hit->word;
    return nullptr;
  }
  // The remembered word is cleared on a hit, so it yields the tip once. For example, calls with
  // (r, w1), then (r, w2), then (r, w2), where the item's word is w2, give null, then the tip,
  // then null.
  if (m_cachedWord != nullptr && SameLstr(m_cachedWord, word)) {
    m_cachedWord = nullptr;
    return m_cachedItem->GetTip(GetTipBase());
  }
  return nullptr;
}
