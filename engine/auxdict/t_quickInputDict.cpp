/*
 * Serves quick-input entries from a read-only mapped image. Attach maps the file and runs
 * CheckImage over every trigger and data record, and it sets m_image only when that check passes.
 * Each query tests m_image first. MatchByString scans all records, MatchByType binary-searches
 * records ordered by CompareQuickType, and MatchByCand binary-searches the trigger index sorted by
 * word. All three hand the chosen data indexes to Load, which builds heap entries through
 * CopyEntry and ContentNow.
 */
#include "auxdict/t_quickInputDict.h"

#include <vector>

#include "auxdict/TimeConvertor.h"
#include "base/ZVos.h"
#include "base/crt.h"
#include "base/lstring.h"
#include "base/n_crossProcessNames.h"
#include "base/t_singleton.h"

namespace {

// Orders two type triples: +-3 by type, then (unless a second-level value
// is negative) +-2 by second level, then (unless a third-level value is
// negative) +-1 by third level.
int CompareQuickType(int a1, int a2, int a3, int b1, int b2, int b3) {
  auto sign = [](int d) { return d < 0 ? -1 : 1; };
  if (a1 != b1) return 3 * sign(a1 - b1);
  // A negative second level on either side is a wildcard once the types match. For example,
  // (1,-1,-1) against (1,5,2) gives 0. CheckImage forbids negative levels in the file, so the
  // wildcard can only come from a query.
  if (a2 < 0 || b2 < 0) return 0;
  if (a2 != b2) return 2 * sign(a2 - b2);
  // The third level counts only when both values are non-negative. So (1,5,-1) equals (1,5,2), and
  // (1,5,1) against (1,5,2) gives -1.
  if (a3 >= 0 && b3 >= 0 && a3 != b3) return sign(a3 - b3);
  return 0;
}

// The string at offset of a store of size bytes is an lstring followed by a
// 0 unit, inside the store.
bool StrInside(const unsigned char* store, int64_t size, int32_t offset) {
  // The first two bytes are the length prefix and len is a byte count. The offset must be even to
  // keep 16-bit units aligned.
  if (offset < 0 || offset % 2 != 0 || offset + 2ll > size) return false;
  const int64_t len = n_lstring::GetLen(store + offset);
  // Worked: offset 4 with len 6 covers bytes 4 to 15, so size must be at least 4+2+6+2 = 14.
  if (len % 2 != 0 || offset + 2 + len + 2 > size) return false;
  // This zero unit lets MatchByString and ContentNow read the text as a zero-terminated char16_t
  // string.
  return store[offset + 2 + len] == 0 && store[offset + 3 + len] == 0;
}

}  // namespace

t_quickInputDict* t_quickInputDict::Instance() {
  return &t_singleton<t_quickInputDict, e_singletonLife::untilDestroy>::Get();
}

void t_quickInputDict::DestroyInstance() { t_singleton<t_quickInputDict, e_singletonLife::untilDestroy>::Destroy(); }

bool t_quickInputDict::CheckImage(const unsigned char* image, unsigned long size) {
  if (image == nullptr || size < sizeof(t_quickFileHeader)) return false;
  const auto* h = reinterpret_cast<const t_quickFileHeader*>(image);
  // m_strOffset may equal size, leaving an empty store in which every StrInside test fails. The
  // trigger and data arrays below are indexed once SizeRelationRight passes.
  if (h->m_magic != t_quickFileHeader::c_magic || !h->SizeRelationRight() ||
      static_cast<uint64_t>(h->m_strOffset) > size)
    return false;
  const unsigned char* store = image + h->m_strOffset;
  // Never negative, because m_strOffset <= size was just checked.
  const int64_t storeSize = static_cast<int64_t>(size) - h->m_strOffset;
  const auto* triggers = reinterpret_cast<const t_quickTrigerIndex*>(image + h->m_trigerOffset);
  const auto* data = reinterpret_cast<const t_quickDataInFile*>(image + h->m_dataOffset);
  for (int32_t i = 0; i < h->m_trigerCount; ++i) {
    // MatchByCand passes m_data straight to Load and CopyEntry, so it must name an existing
    // record.
    if (triggers[i].m_data < 0 || triggers[i].m_data >= h->m_dataCount) return false;
    if (!StrInside(store, storeSize, triggers[i].m_word)) return false;
    // Trigger words must not decrease, as FindTriggers' binary search expects. Equal neighbours
    // form one run.
    if (i > 0 && n_lstring::Compare(store + triggers[i - 1].m_word, store + triggers[i].m_word) > 0) return false;
  }
  for (int32_t i = 0; i < h->m_dataCount; ++i) {
    const t_quickDataInFile& d = data[i];
    if (!StrInside(store, storeSize, d.m_content)) return false;
    if ((d.m_text1 != -1 && !StrInside(store, storeSize, d.m_text1)) ||
        (d.m_text2 != -1 && !StrInside(store, storeSize, d.m_text2)))
      return false;
    // A negative stored level would act as a CompareQuickType wildcard and break the order that
    // MatchByType searches.
    if (d.m_typeL2 < 0 || d.m_typeL3 < 0) return false;
    if (i > 0) {
      const t_quickDataInFile& p = data[i - 1];
      // Records must be sorted by (type, level 2, level 3).
      if (CompareQuickType(p.m_type, p.m_typeL2, p.m_typeL3, d.m_type, d.m_typeL2, d.m_typeL3) > 0) return false;
    }
  }
  return true;
}

bool t_quickInputDict::Attach(t_error& err, const t_lockerMemSharable& lock, const char16_t* path) {
  // Cleared first, so a failed attach leaves no earlier image in use, and later queries report
  // that nothing is loaded.
  m_image = nullptr;
  m_map.Destroy();
  if (!m_map.OpenFile(err, lock, path, n_crossProcessNames::c_quickInputMap)) return err << u"快捷输入数据加载失败";
  const auto* image = static_cast<const unsigned char*>(m_map.GetBasePtr());
  if (m_map.GetLength() < sizeof(t_quickFileHeader) ||
      reinterpret_cast<const t_quickFileHeader*>(image)->m_magic != t_quickFileHeader::c_magic) {
    m_map.Destroy();
    return err << u"快捷输入数据的格式版本号不正确";
  }
  if (!CheckImage(image, m_map.GetLength())) {
    m_map.Destroy();
    return err << u"快捷输入数据的头部数据错误";
  }
  // Set only after CheckImage passes; this is the flag every query tests.
  m_image = image;
  return t_error::SUCCEED();
}

const unsigned char* t_quickInputDict::Str(int32_t offset) const {
  // The -1 of an absent text maps to null. Other offsets are used as CheckImage found them.
  return offset < 0 ? nullptr : m_image + Header()->m_strOffset + offset;
}

void t_quickInputDict::FindTriggers(const unsigned char* word, int& first, int& end) const {
  first = end = 0;
  if (m_image == nullptr || word == nullptr) return;
  const t_quickTrigerIndex* t = Triggers();
  int low = 0;
  int high = Header()->m_trigerCount - 1;
  while (low <= high) {
    const int mid = low + (high - low) / 2;
    const int c = n_lstring::Compare(word, Str(t[mid].m_word));
    if (c < 0) {
      high = mid - 1;
    } else if (c > 0) {
      low = mid + 1;
    } else {
      // Widened from the probe. Example: equal words at 3..5 found at mid 4 give first 3 and end
      // 6.
      first = end = mid;
      while (first > 0 && n_lstring::Compare(word, Str(t[first - 1].m_word)) == 0) --first;
      while (end < Header()->m_trigerCount && n_lstring::Compare(word, Str(t[end].m_word)) == 0) ++end;
      return;
    }
  }
}

t_quickInputEntry** t_quickInputDict::Load(t_heap& heap, const int* indexes, int n, int& count) const {
  count = 0;
  // Holds n + 1 pointers, so the block is non-empty even when n is 0. count tells how many slots
  // are filled.
  auto** out = static_cast<t_quickInputEntry**>(heap.Malloc(sizeof(t_quickInputEntry*) * static_cast<unsigned>(n + 1)));
  if (out == nullptr) return nullptr;
  for (int i = 0; i < n; ++i) {
    auto* entry = heap.New<t_quickInputEntry>();
    // An allocation failure stops the loop and keeps what was loaded so far.
    if (entry == nullptr) break;
    CopyEntry(indexes[i], *entry);
    entry->m_content = ContentNow(heap, *entry);
    // An entry whose time template fails to expand is left out, so count can end below n.
    if (entry->m_content == nullptr) continue;
    out[count++] = entry;
  }
  return out;
}

void t_quickInputDict::CopyEntry(int index, t_quickInputEntry& entry) const {
  const t_quickDataInFile& d = Data()[index];
  entry = {d.m_type, d.m_typeL2, d.m_typeL3, d.m_pos, Str(d.m_text1), Str(d.m_text2), Str(d.m_content)};
}

bool t_quickInputDict::MatchByString(t_error& err, t_heap& heap, const char16_t* text, t_quickInputEntry**& out,
                                     int& count) const {
  out = nullptr;
  count = 0;
  if (m_image == nullptr) return err << u"试图按照字符串查找时数据尚未成功加载";
  if (text == nullptr) return t_error::SUCCEED();
  std::vector<int> hits;
  auto contains = [&](int32_t offset) {
    // The + 2 skips the length prefix. The zero unit that CheckImage requires ends the search.
    return offset >= 0 && crt_wcsstr(reinterpret_cast<const char16_t*>(Str(offset) + 2), text) != nullptr;
  };
  for (int i = 0; i < Header()->m_dataCount; ++i) {
    const t_quickDataInFile& d = Data()[i];
    if (d.m_type == e_quickDateTime) continue;
    // A record is added once even when several of its texts match, and hits stay in file order.
    if (contains(d.m_text1) || contains(d.m_text2) || contains(d.m_content)) hits.push_back(i);
  }
  out = Load(heap, hits.data(), static_cast<int>(hits.size()), count);
  return t_error::SUCCEED();
}

bool t_quickInputDict::MatchByType(t_error& err, t_heap& heap, int type, int typeL2, int typeL3,
                                   t_quickInputEntry**& out, int& count) const {
  out = nullptr;
  count = 0;
  if (m_image == nullptr) return err << u"试图按类型查找时数据尚未成功加载";
  if (type < 0 || type > 4) return t_error::SUCCEED();
  const t_quickDataInFile* data = Data();
  auto compare = [&](int i) {
    // The query triple comes first, so a caller's negative typeL2 or typeL3 spans every stored
    // value.
    return CompareQuickType(type, typeL2, typeL3, data[i].m_type, data[i].m_typeL2, data[i].m_typeL3);
  };
  int low = 0;
  int high = Header()->m_dataCount - 1;
  while (low <= high) {
    const int mid = low + (high - low) / 2;
    const int c = compare(mid);
    if (c < 0) {
      high = mid - 1;
    } else if (c > 0) {
      low = mid + 1;
    } else {
      int first = mid;
      int end = mid;
      while (first > 0 && compare(first - 1) == 0) --first;
      while (end < Header()->m_dataCount && compare(end) == 0) ++end;
      std::vector<int> hits;
      for (int i = first; i < end; ++i) hits.push_back(i);
      out = Load(heap, hits.data(), static_cast<int>(hits.size()), count);
      // Only the run around the first equal probe is loaded.
      break;
    }
  }
  return t_error::SUCCEED();
}

bool t_quickInputDict::MatchByCand(t_error& err, t_heap& heap, const unsigned char* word, t_quickInputEntry**& out,
                                   int& count) const {
  out = nullptr;
  count = 0;
  if (m_image == nullptr) return err << u"试图寻找匹配的快捷输入时数据尚未成功加载";
  int first = 0;
  int end = 0;
  FindTriggers(word, first, end);
  std::vector<int> hits;
  // Each trigger in the run gives one index, so two equal triggers naming one record load it
  // twice.
  for (int i = first; i < end; ++i) hits.push_back(TriggerData(i));
  out = Load(heap, hits.data(), static_cast<int>(hits.size()), count);
  return t_error::SUCCEED();
}

bool t_quickInputDict::GetByDataIndex(t_error& err, int index, t_quickInputEntry& entry) const {
  if (m_image == nullptr) return err << u"试图从快捷输入系统词库中读取数据时它尚未被加载";
  if (index < 0 || index >= Header()->m_dataCount) return err << u"快捷输入数据序号错误";
  // Unlike the queries, no ContentNow here: a time template stays unexpanded and the texts point
  // into the mapping.
  CopyEntry(index, entry);
  return t_error::SUCCEED();
}

const unsigned char* t_quickInputDict::ContentNow(t_heap& heap, const t_quickInputEntry& entry) {
  const unsigned char* content = entry.m_content;
  if (entry.m_type != e_quickDateTime || n_lstring::GetTcharLen(content) == 0 || n_lstring::UnitAt(content, 0) != u'#')
    return content;
  // The store keeps a 0 unit after every lstring: the rest is a text.
  TimeConvertor time;
  // content + 4 skips the two-byte length and the leading '#' unit.
  const char16_t* now = time.ConvertToNow(heap, reinterpret_cast<const char16_t*>(content + 4));
  // A failed conversion yields null, which Load treats as a skip.
  return now != nullptr ? heap.DupStrToLstr(now, static_cast<int>(crt_wcslen(now))) : nullptr;
}
