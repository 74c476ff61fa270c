// The record area of the usage-event log: a 40-byte little-endian header and
// appended records (time stamp, event text, module name, UTF-16LE) at the
// start of a memory block that the logger owns. Every access happens under
// the global shared-memory lock; the area trusts no value it reads back, so
// a damaged header or record is reset, never followed.
//
// Header: [0] int32 engine user  [4] int32 capacity  [8] int32 end offset
// [12] uint8 full  [16] int32 record count  [20] int32 reset time (seconds)
// [24] int64 counter at reset  [32] int64 counter frequency.
// Record: int64 counter, uint16 text bytes, text + 0, uint16 module bytes,
// module + 0.
#pragma once

#include <cstdint>
#include <cstring>

#include "base/t_error.h"
#include "base/t_shareMem.h"

class t_UXmemData {
 public:
  static constexpr uint32_t c_headerSize = 40;

  struct t_record {
    int64_t counter;
    const unsigned char* text;  // UTF-16LE units, not aligned
    uint32_t textUnits;
    const unsigned char* module;
    uint32_t moduleUnits;
  };

  t_UXmemData() = default;
  virtual ~t_UXmemData() = default;
  t_UXmemData(const t_UXmemData&) = delete;
  t_UXmemData& operator=(const t_UXmemData&) = delete;

  // Takes the payload of size bytes as the area and writes the user id.
  bool Mount(void* payload, uint32_t size, int32_t userId);
  bool IsMounted() const { return m_payload != nullptr; }
  int32_t GetUserId() const;
  bool IsFull() const;
  // Empties the area with the given capacity (cut to the payload size) and
  // restarts its clock.
  void Reset(int32_t capacity);
  // Appends one record; true without recording when nothing is mounted,
  // false when the area is (or becomes) full.
  bool Append(const t_lockerMemSharable& lock, const char16_t* text, const char16_t* module);
  // This area has no file to dump to.
  virtual bool DumpAndClear(t_error& err, const char16_t* path);

 protected:
  // Walks the stored records in order; false (after resetting the area) when
  // the header or a record does not fit the block.
  template <typename F>
  bool ForEachRecord(F&& visit);
  // The end offset, when capacity and end fit the block; else resets.
  bool CheckHeader(uint32_t& end);
  // The record at pos, when it ends within end; next is the offset after it.
  bool ReadRecord(uint32_t pos, uint32_t end, t_record& record, uint32_t& next) const;
  int32_t GetCapacity() const;
  int32_t GetRecordCount() const;
  int32_t GetResetTime() const;
  int64_t GetResetCounter() const;
  int64_t GetFrequency() const;

  unsigned char* m_payload = nullptr;
  uint32_t m_size = 0;
  int64_t m_scratch = 0;
};

template <typename F>
bool t_UXmemData::ForEachRecord(F&& visit) {
  uint32_t end = 0;
  if (!CheckHeader(end)) return false;
  for (uint32_t pos = c_headerSize, next = 0; pos < end; pos = next) {
    t_record record{};
    if (!ReadRecord(pos, end, record, next)) {
      Reset(GetCapacity());
      return false;
    }
    if (!visit(record)) return false;
  }
  return true;
}
