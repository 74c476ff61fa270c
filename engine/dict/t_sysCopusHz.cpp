/*
 * Reads a mapped table of characters and their pinyin readings and answers index and reading
 * queries from it. AttachMemory checks the header, the length and the content once, then keeps
 * pointers to the sorted 6-byte records and the int16 reading array that follows them. Id
 * binary-searches the records by compareHz, and GetPyById returns the run of reading ids of a
 * record. GetPyByHz chains the two.
 */
#include "dict/t_sysCopusHz.h"

#include "base/n_crossProcessNames.h"
#include "base/t_singleton.h"
#include "dict/t_hzCommonFunc.h"
#include "dict/t_pyCommonFunc.h"

namespace {

constexpr const char16_t* c_copusHzMapName = n_crossProcessNames::c_hanziListMap;

// Records strictly ascending, each run of readings right after the previous
// one and inside the array, every reading a syllable id.
bool ContentValid(const t_hzBinRecord* records, int32_t n, const int16_t* readings, int32_t m) {
  int64_t next = 0;
  for (int32_t i = 0; i < n; ++i) {
    const t_hzBinRecord& r = records[i];
    if (i > 0 && t_hzCommonFunc::compareHz(records[i - 1].hz, r.hz) >= 0) return false;
    // Reading runs must be packed in record order: counts 2, 1, 3 need offsets 0, 2, 3, and the
    // total 6 must equal m, so no reading is shared or unused.
    if (r.offset != next || r.count < 0 || next + r.count > m) return false;
    next += r.count;
  }
  if (next != m) return false;
  for (int32_t i = 0; i < m; ++i)
    if (!t_pyCommonFunc::IsHzPyArc(readings[i])) return false;
  return true;
}

}  // namespace

t_sysCopusHz::~t_sysCopusHz() = default;

t_sysCopusHz& t_sysCopusHz::Instance() {
  return t_singleton<t_sysCopusHz, e_singletonLife::untilDestroy>::Get([] { return new t_sysCopusHz(); });
}

void t_sysCopusHz::Reset() {
  m_header = nullptr;
  m_records = nullptr;
  m_readings = nullptr;
}

bool t_sysCopusHz::Attach(t_error& err, const t_lockerMemSharable& lock, const char16_t* path) {
  Reset();
  // Drops any earlier mapping first, so a failed Attach leaves nothing attached.
  m_map.Destroy();
  if (!m_map.OpenFile(err, lock, path, c_copusHzMapName)) return false;
  if (AttachMemory(err, m_map.GetBasePtr(), m_map.GetLength(), path)) return true;
  m_map.Destroy();
  return false;
}

bool t_sysCopusHz::AttachMemory(t_error& err, const void* data, uint64_t length, const char16_t* name) {
  Reset();
  const auto* base = static_cast<const unsigned char*>(data);
  if (base == nullptr || length < sizeof(t_hzBinHeader)) return err(u"汉字读音表文件（%s）\n长度不足", name);
  const auto* header = reinterpret_cast<const t_hzBinHeader*>(base);
  if (header->n <= 0 || header->m <= 0 || header->length != t_hzBinHeader::calcLen(header->n, header->m))
    return err(u"汉字读音表文件（%s）\n头部数据错误（%d:%d:%d:%d）", name, header->value0, header->n, header->m,
               header->length);
  // Only the first 32,768 characters have an index.
  if (header->n > t_hzBinHeader::c_maxChars || length < static_cast<uint64_t>(header->length))
    return err(u"汉字读音表文件（%s）\n长度不足", name);
  const auto* records = reinterpret_cast<const t_hzBinRecord*>(base + sizeof(t_hzBinHeader));
  // The readings start right after n records of 6 bytes each.
  const auto* readings = reinterpret_cast<const int16_t*>(base + sizeof(t_hzBinHeader) + 6 * header->n);
  if (!ContentValid(records, header->n, readings, header->m)) return err(u"汉字读音表文件（%s）\n数据错误", name);
  m_header = header;
  m_records = records;
  m_readings = readings;
  return true;
}

int16_t t_sysCopusHz::Id(char16_t hz) const {
  int32_t low = 0;
  int32_t high = Count() - 1;
  while (high >= low) {
    const int32_t mid = (high + low) / 2;
    const int order = t_hzCommonFunc::compareHz(hz, m_records[mid].hz);
    // The record index is returned as an int16_t, which the c_maxChars bound in AttachMemory keeps
    // in range.
    if (order == 0) return static_cast<int16_t>(mid);
    if (order < 0)
      high = mid - 1;
    else
      low = mid + 1;
  }
  return -1;
}

int16_t t_sysCopusHz::GetPyById(int16_t index, const int16_t*& ids) const {
  // index must be a record index such as Id returns. The pointer goes into the mapped image and
  // stays valid only while the table is attached.
  ids = m_readings + m_records[index].offset;
  return m_records[index].count;
}

int16_t t_sysCopusHz::GetPyByHz(char16_t hz, const int16_t*& ids) const {
  const int16_t index = Id(hz);
  // Returns -1 for a character not in the table, leaving ids unchanged; otherwise it returns the
  // reading count.
  return index < 0 ? -1 : GetPyById(index, ids);
}
