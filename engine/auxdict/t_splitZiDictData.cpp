/*
 * Parses the split-character file into records sorted by part sequence, fills a bit filter, and
 * answers lookups with a filter test and then a binary search. LoadImage checks every record
 * before sorting and points each character's reading into one owned char16_t buffer. It also sets
 * each record's filter bit with getFilter and sorts with ComparePys, the same functions
 * isHitFilter and BisearchQuery use, so the record for a loaded sequence passes the filter and is
 * found. Load only reads the file into memory for LoadImage.
 */
#include "auxdict/t_splitZiDictData.h"

#include <algorithm>
#include <cstring>

#include "base/n_byteCoding.h"
#include "base/t_file.h"

int t_splitZiDictData::ComparePys(const int16_t* ids, int count, const t_splitZiItem& item) {
  const int common = std::min(count, static_cast<int>(item.m_partCount));
  for (int i = 0; i < common; ++i)
    if (ids[i] != item.m_pys[i]) return ids[i] - item.m_pys[i];
  // Example: ids {5,7} against parts {5,7,9} share their common ids, so the result is 2 - 3 = -1.
  return count - static_cast<int>(item.m_partCount);
}

void t_splitZiDictData::getFilter(const int16_t* ids, int count, int& index, uint32_t& bit) {
  const uint32_t a = static_cast<uint32_t>(ids[0]);
  // A missing second or third id counts as 0, like the zeros in unused part slots, so a query and
  // its record hash alike.
  const uint32_t b = count > 1 ? static_cast<uint32_t>(ids[1]) : 0;
  const uint32_t c = count > 2 ? static_cast<uint32_t>(ids[2]) : 0;
  // Worked: ids {3,10,25} give (3*32 + (35 & 31)) & 511 = 99, always within 0..511.
  index = static_cast<int>((a * 32 + ((b + c) & 31)) & (c_filterWords - 1));
  // Id 3 gives 1 << 2 = 4. Id 0 gives shift 31 through unsigned wrap.
  bit = 1u << ((a - 1) & 31);
}

bool t_splitZiDictData::isHitFilter(const int16_t* ids, int count) const {
  int index = 0;
  uint32_t bit = 0;
  getFilter(ids, count, index, bit);
  return (m_Filter[index] & bit) != 0;
}

bool t_splitZiDictData::BisearchQuery(t_error&, const int16_t* ids, int count, const t_splitZiItem*& item) const {
  item = nullptr;
  int low = 0;
  int high = GetCount() - 1;
  while (low <= high) {
    const int mid = low + (high - low) / 2;
    const int c = ComparePys(ids, count, m_Items[static_cast<size_t>(mid)]);
    if (c < 0) {
      high = mid - 1;
    } else if (c > 0) {
      low = mid + 1;
    } else {
      item = &m_Items[static_cast<size_t>(mid)];
      break;
    }
  }
  return t_error::SUCCEED();
}

bool t_splitZiDictData::Load(t_error& err, const t_path& path) {
  t_fileRead file;
  unsigned long size = 0;
  // Files above 16 MiB are refused before reading.
  if (!path.GetFileSize(err, size) || size > (16ul << 20)) return err << u"拆分字数据加载失败";
  std::vector<unsigned char> bytes(size);
  if (!file.Open(err, path) || !file.Read(err, bytes.data(), size)) return err << u"拆分字数据加载失败";
  return LoadImage(err, bytes.data(), size);
}

bool t_splitZiDictData::LoadImage(t_error& err, const unsigned char* bytes, unsigned long size) {
  // Cleared first, so a rejected image leaves no records and an all-zero filter that misses every
  // query.
  m_Items.clear();
  m_readings.clear();
  std::memset(m_Filter, 0, sizeof m_Filter);
  if (bytes == nullptr || size < 8 || n_byteCoding::Get32(bytes) != c_magic) return err << u"拆分字数据格式错误";
  const uint32_t count = n_byteCoding::Get32(bytes + 4);
  // count is bounded before the multiply so it cannot wrap. Then the size must match exactly: 2
  // records need 8 + 96 = 104 bytes.
  if (count > (size - 8) / c_recordSize || size != 8 + static_cast<unsigned long>(count) * c_recordSize)
    return err << u"拆分字数据长度错误";
  // Records with the places of their readings, sorted before the
  // readings get their final addresses.
  struct t_parsed {
    t_splitZiItem item;
    size_t reading[2];
  };
  std::vector<t_parsed> parsed(count);
  std::vector<char16_t> readings(static_cast<size_t>(count) * 2 * c_readingUnits);
  for (uint32_t r = 0; r < count; ++r) {
    // Record layout: part count, four part ids, result count at byte 10, then two 18-byte results
    // from byte 12. Each result is a 2-byte character followed by 8 reading units.
    const unsigned char* p = bytes + 8 + static_cast<unsigned long>(r) * c_recordSize;
    t_splitZiItem& item = parsed[r].item;
    item = {};
    item.m_partCount = n_byteCoding::Get16(p);
    for (int i = 0; i < 4; ++i) item.m_pys[i] = static_cast<int16_t>(n_byteCoding::Get16(p + 2 + 2 * i));
    const uint16_t results = n_byteCoding::Get16(p + 10);
    if (item.m_partCount < 2 || item.m_partCount > 4 || results < 1 || results > 2) return err << u"拆分字数据记录错误";
    // Ids in 0..412, with zeros past the part count, as ComparePys and getFilter need.
    for (int i = 0; i < 4; ++i)
      if (item.m_pys[i] < 0 || item.m_pys[i] > 412 || (i >= item.m_partCount && item.m_pys[i] != 0))
        return err << u"拆分字数据记录错误";
    item.m_count = static_cast<uint8_t>(results);
    for (int e = 0; e < results; ++e) {
      const unsigned char* q = p + 12 + 18 * e;
      // Slot r*2+e is fixed, so two reading slots are reserved for each record.
      const size_t at = (static_cast<size_t>(r) * 2 + static_cast<size_t>(e)) * c_readingUnits;
      for (int u = 0; u < c_readingUnits; ++u)
        readings[at + static_cast<size_t>(u)] = n_byteCoding::Get16(q + 2 + 2 * u);
      // The reading must be non-empty and end in a zero unit inside its 8 units.
      if (n_byteCoding::Get16(q) == 0 || readings[at] == 0 || readings[at + c_readingUnits - 1] != 0)
        return err << u"拆分字数据记录错误";
      item.m_entries[e].m_char = n_byteCoding::Get16(q);
      parsed[r].reading[e] = at;
    }
  }
  // Stable sort keeps file order among equal part sequences; the search returns any one of them.
  std::stable_sort(parsed.begin(), parsed.end(), [](const t_parsed& a, const t_parsed& b) {
    return ComparePys(a.item.m_pys, a.item.m_partCount, b.item) < 0;
  });
  // Pointers are taken after the move, so they point into the member's buffer.
  m_readings = std::move(readings);
  std::vector<t_splitZiItem> items;
  items.reserve(count);
  for (t_parsed& one : parsed) {
    for (int e = 0; e < one.item.m_count; ++e) one.item.m_entries[e].m_reading = m_readings.data() + one.reading[e];
    int index = 0;
    uint32_t bit = 0;
    getFilter(one.item.m_pys, one.item.m_partCount, index, bit);
    m_Filter[index] |= bit;
    items.push_back(one.item);
  }
  m_Items = std::move(items);
  return t_error::SUCCEED();
}
