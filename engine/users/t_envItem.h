// One stored setting value of a settings store: its type, network sync mode,
// version-register serial, touched flag and value bytes. Items and their
// buffers live on the owning store's heap (passed to every call that may
// allocate) and are never freed one by one. Used by the store's one thread.
#pragma once

#include <cstdint>
#include <type_traits>

#include "base/t_heap.h"
#include "base/t_str.h"
#include "users/n_envConst.h"
#include "users/t_envEntry.h"
#include "users/t_envEntryKey.h"

class t_envItem {
 public:
  // Values longer than this (in units for text, bytes for an image record)
  // are refused.
  static constexpr std::uint32_t c_maxValueSize = 0x10000;
  // Size of an image record before its value bytes.
  static constexpr std::uint32_t c_recordHeaderSize = 6;

  t_envItem() = default;
  t_envItem(const t_envItem&) = delete;
  t_envItem& operator=(const t_envItem&) = delete;

  // Builds the item from one key=value line of env.ini: a missing type or
  // mode text takes the definition's (or text and "remote" without one).
  // False for a value of 65,536 units or more; nothing is stored then.
  bool Create(t_heap& heap, const t_envEntryKey& key, const char16_t* value, const char16_t* type,
              const char16_t* mode);

  bool GetValueBool() const;
  int GetValueInt() const;
  unsigned int GetValueDword() const;
  // The stored text; null for any other type.
  const char16_t* GetValueSz() const;
  template <typename T>
  T GetValue() const;

  // Typed writes: the value only; type, mode and serial stay.
  void SetValueBool(bool v, t_heap& heap);
  void SetValueInt(int v, t_heap& heap);
  void SetValueDword(unsigned int v, t_heap& heap);
  void SetValueSz(const char16_t* text, t_heap& heap);
  // The typed write, then the definition's attributes.
  template <typename T>
  void SetValue(const t_envEntry<T>& entry, const std::type_identity_t<T>& v, t_heap& heap);
  void CopyAttrib(const t_envEntryBase& entry);

  void CopyFrom(const t_envItem& other, t_heap& heap);
  t_str GetValueText() const;

  bool IsTouched() const { return m_touched; }
  void Untouch() const { m_touched = false; }
  std::int32_t GetSerial() const { return m_serial; }
  n_envConst::ModeSync GetModeSync() const { return m_mode; }
  n_envConst::Type GetType() const { return m_type; }
  std::uint32_t GetCapacity() const { return m_capacity; }
  // Bytes of the value: text with its terminator, 1 for bool, 4 for numbers.
  std::uint32_t GetCBData() const;

  bool NetNeedMerge() const;
  void NetMerge(const t_envItem& other, t_heap& heap);
  // MD5 of the name (with its terminator) and the value bytes, for the modes
  // that merge; false, writing nothing, for the others.
  bool NetGetMd5(const char16_t* name, unsigned char* digest) const;

  std::uint32_t GetSizeToDump() const { return GetCBData() + c_recordHeaderSize; }
  // Writes the image record at out; returns the position after it.
  unsigned char* DumpTo(unsigned char* out) const;
  // Reads a record of at most `available` bytes; null for a null input, a
  // record that does not fit, or a value above 65,536 bytes.
  const unsigned char* DumpFrom(const unsigned char* in, std::uint32_t available, t_heap& heap);

 private:
  // Makes room for n value bytes (a buffer never shrinks).
  unsigned char* Reserve(std::uint32_t n, t_heap& heap);

  n_envConst::Type m_type;
  n_envConst::ModeSync m_mode;
  std::int32_t m_serial = -1;
  unsigned char* m_value = nullptr;
  std::uint32_t m_capacity = 0;
  mutable bool m_touched = false;
};

template <typename T>
T t_envItem::GetValue() const {
  if constexpr (std::is_same_v<T, bool>)
    return GetValueBool();
  else if constexpr (std::is_same_v<T, int>)
    return GetValueInt();
  else if constexpr (std::is_same_v<T, unsigned int>)
    return GetValueDword();
  else
    return GetValueSz();
}

template <typename T>
void t_envItem::SetValue(const t_envEntry<T>& entry, const std::type_identity_t<T>& v, t_heap& heap) {
  if constexpr (std::is_same_v<T, bool>)
    SetValueBool(v, heap);
  else if constexpr (std::is_same_v<T, int>)
    SetValueInt(v, heap);
  else if constexpr (std::is_same_v<T, unsigned int>)
    SetValueDword(v, heap);
  else
    SetValueSz(v, heap);
  CopyAttrib(entry);
}
