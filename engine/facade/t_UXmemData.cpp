/*
 * Keeps a fixed 40-byte header followed by appended records inside a memory block that the caller
 * supplies. Mount binds the block and stamps the user id. Reset rewrites the header as an empty
 * area with a fresh clock. Append checks the header through CheckHeader, then writes one record
 * after the current end. ReadRecord decodes one bounds-checked record for ForEachRecord and
 * derived dumps. Every field is read and written byte by byte, so the block needs no alignment.
 */
#include "facade/t_UXmemData.h"

#include <bit>
#include <ctime>
#include <type_traits>

#include "base/ZVos.h"
#include "base/crt.h"
#include "base/n_byteCoding.h"

// Append copies char16_t units into the block as they lie in memory, so only a little-endian host
// stores the UTF-16LE text that the record layout promises.
static_assert(std::endian::native == std::endian::little, "the record area is stored little-endian");

namespace {

// Header offsets.
constexpr uint32_t kUserId = 0;
constexpr uint32_t kCapacity = 4;
constexpr uint32_t kEnd = 8;
constexpr uint32_t kFull = 12;
constexpr uint32_t kCount = 16;
constexpr uint32_t kResetTime = 20;
constexpr uint32_t kResetCounter = 24;
constexpr uint32_t kFrequency = 32;

// The longest text a record can hold: its byte length is 16 bits.
constexpr size_t kMaxUnits = 0x7FFF;

// Header fields, little-endian at any address.
template <typename T>
T Get(const unsigned char* base, uint32_t offset) {
  return static_cast<T>(n_byteCoding::GetLe<std::make_unsigned_t<T>>(base + offset));
}

template <typename T>
void Put(unsigned char* base, uint32_t offset, T value) {
  n_byteCoding::SetLe(base + offset, static_cast<std::make_unsigned_t<T>>(value));
}

}  // namespace

bool t_UXmemData::Mount(void* payload, uint32_t size, int32_t userId) {
  // Only the user id is written here. The other header fields keep whatever the block holds until
  // Reset runs, or until CheckHeader finds them out of range.
  if (payload == nullptr || size < c_headerSize) return false;
  m_payload = static_cast<unsigned char*>(payload);
  m_size = size;
  Put<int32_t>(m_payload, kUserId, userId);
  return true;
}

int32_t t_UXmemData::GetUserId() const { return IsMounted() ? Get<int32_t>(m_payload, kUserId) : 0; }
bool t_UXmemData::IsFull() const { return IsMounted() && m_payload[kFull] != 0; }
int32_t t_UXmemData::GetCapacity() const { return Get<int32_t>(m_payload, kCapacity); }
int32_t t_UXmemData::GetRecordCount() const { return Get<int32_t>(m_payload, kCount); }
int32_t t_UXmemData::GetResetTime() const { return Get<int32_t>(m_payload, kResetTime); }
int64_t t_UXmemData::GetResetCounter() const { return Get<int64_t>(m_payload, kResetCounter); }
int64_t t_UXmemData::GetFrequency() const { return Get<int64_t>(m_payload, kFrequency); }

void t_UXmemData::Reset(int32_t capacity) {
  if (!IsMounted()) return;
  // A negative capacity, or one beyond the block, is cut to the block size: Reset(-1) on a
  // 4096-byte block stores 4096.
  if (capacity < 0 || static_cast<uint32_t>(capacity) > m_size) capacity = static_cast<int32_t>(m_size);
  Put<int32_t>(m_payload, kCapacity, capacity);
  Put<int32_t>(m_payload, kEnd, static_cast<int32_t>(c_headerSize));
  m_payload[kFull] = capacity <= static_cast<int32_t>(c_headerSize) ? 1 : 0;
  Put<int32_t>(m_payload, kCount, 0);
  Put<int32_t>(m_payload, kResetTime, static_cast<int32_t>(std::time(nullptr)));
  m_scratch = 0;
  ZVQueryPerformanceCounter(&m_scratch);
  Put<int64_t>(m_payload, kResetCounter, m_scratch);
  m_scratch = 0;
  ZVQueryPerformanceFrequency(&m_scratch);
  Put<int64_t>(m_payload, kFrequency, m_scratch);
}

bool t_UXmemData::CheckHeader(uint32_t& end) {
  const int32_t capacity = GetCapacity();
  const int32_t stored = Get<int32_t>(m_payload, kEnd);
  // Capacity and end must both lie in [40, block size], with end not past capacity. Anything else
  // resets the whole block and drops every record.
  if (capacity < static_cast<int32_t>(c_headerSize) || static_cast<uint32_t>(capacity) > m_size ||
      stored < static_cast<int32_t>(c_headerSize) || stored > capacity) {
    Reset(static_cast<int32_t>(m_size));
    return false;
  }
  end = static_cast<uint32_t>(stored);
  return true;
}

bool t_UXmemData::ReadRecord(uint32_t pos, uint32_t end, t_record& record, uint32_t& next) const {
  if (end - pos < 12) return false;
  record.counter = Get<int64_t>(m_payload, pos);
  const uint32_t textBytes = Get<uint16_t>(m_payload, pos + 8);
  // An empty text and an empty module give modulePos = pos + 12 and next = pos + 16, the smallest
  // possible record.
  const uint32_t modulePos = pos + 10 + textBytes + 2;
  // Odd byte counts are refused because units are 2 bytes. modulePos is compared with end first,
  // so end - modulePos cannot wrap.
  if (textBytes % 2 != 0 || modulePos > end || end - modulePos < 4) return false;
  const uint32_t moduleBytes = Get<uint16_t>(m_payload, modulePos);
  next = modulePos + 2 + moduleBytes + 2;
  if (moduleBytes % 2 != 0 || next > end) return false;
  record.text = m_payload + pos + 10;
  record.textUnits = textBytes / 2;
  record.module = m_payload + modulePos + 2;
  record.moduleUnits = moduleBytes / 2;
  return true;
}

bool t_UXmemData::Append(const t_lockerMemSharable&, const char16_t* text, const char16_t* module) {
  if (!IsMounted()) return true;
  if (IsFull()) return false;
  uint32_t end = 0;
  if (!CheckHeader(end)) return false;
  const size_t k = crt_wcslen(text);
  const size_t m = crt_wcslen(module);
  if (k > kMaxUnits || m > kMaxUnits) return false;
  // Each record carries 16 bytes of overhead: the counter, two lengths and two terminators.
  // Appending "ab" and "m" at end 40 gives 40 + 16 + 4 + 2 = 62, and the 64-bit sum cannot
  // overflow.
  const uint64_t newEnd = uint64_t{end} + 16 + 2 * k + 2 * m;
  // A record that would reach capacity exactly is also refused. The full flag then makes every
  // later call stop at IsFull until Reset.
  if (newEnd >= static_cast<uint64_t>(GetCapacity())) {
    m_payload[kFull] = 1;
    return false;
  }
  int64_t counter = 0;
  ZVQueryPerformanceCounter(&counter);
  uint32_t pos = end;
  Put<int64_t>(m_payload, pos, counter);
  pos += 8;
  for (const auto& [units, count] : {std::pair{text, k}, std::pair{module, m}}) {
    // The stored length counts bytes and leaves out the zero terminator written after the units,
    // which is how ReadRecord expects it.
    Put<uint16_t>(m_payload, pos, static_cast<uint16_t>(2 * count));
    pos += 2;
    if (count != 0) std::memcpy(m_payload + pos, units, 2 * count);
    pos += static_cast<uint32_t>(2 * count);
    Put<uint16_t>(m_payload, pos, 0);
    pos += 2;
  }
  Put<int32_t>(m_payload, kEnd, static_cast<int32_t>(newEnd));
  Put<int32_t>(m_payload, kCount, GetRecordCount() + 1);
  return true;
}

// Reports a message through err and returns what that streaming yields; the area is left as it is.
bool t_UXmemData::DumpAndClear(t_error& err, const char16_t*) { return err << u"该日志不支持转储"; }
