// The hanzi table ruzu_hz.bin: every character the engine knows, in code-unit
// order, with its readings as pinyin ids. One process-wide object
// (Instance) maps the file privately. Attach runs under the caller's
// shared-memory lock; afterwards look-ups are const and lock-free.
#pragma once

#include <cstdint>

#include "base/t_error.h"
#include "base/t_shareMem.h"
#include "dict/t_hzBinHeader.h"

class t_sysCopusHz {
 public:
  t_sysCopusHz() = default;
  t_sysCopusHz(const t_sysCopusHz&) = delete;
  t_sysCopusHz& operator=(const t_sysCopusHz&) = delete;
  virtual ~t_sysCopusHz();

  static t_sysCopusHz& Instance();

  // Maps and checks the file: header, length against the mapped size, record
  // order, reading runs and reading ids. Nothing stays attached on failure.
  bool Attach(t_error& err, const t_lockerMemSharable& lock, const char16_t* path);
  // The same checks over an image the caller keeps alive and unchanged.
  bool AttachMemory(t_error& err, const void* data, uint64_t length, const char16_t* name);

  // The index of a character, -1 when the table does not hold it.
  int16_t Id(char16_t hz) const;
  // Points ids at the readings of a valid index and returns their number.
  int16_t GetPyById(int16_t index, const int16_t*& ids) const;
  // Id, then GetPyById; -1 (ids untouched) for an unknown character.
  int16_t GetPyByHz(char16_t hz, const int16_t*& ids) const;
  char16_t GetHz(int16_t index) const { return static_cast<char16_t>(m_records[index].hz); }
  int32_t Count() const { return m_header != nullptr ? m_header->n : 0; }

 private:
  void Reset();

  t_fileMapping_t<t_lockerMemSharable> m_map;
  const t_hzBinHeader* m_header = nullptr;
  const t_hzBinRecord* m_records = nullptr;
  const int16_t* m_readings = nullptr;
};
