// A counted array of bytes or of unsigned 32-bit values as an account-file
// value: a 32-bit byte count, then the elements. Loaded or set-with-heap
// elements are copied into that heap; set without a heap, the caller's
// pointer is kept. Owned by its account file or record; one thread at a time.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "users/VarBase.h"

template <typename T>
class VarSimpleDynArray final : public VarBase {
  static_assert(std::is_same_v<T, unsigned char> || std::is_same_v<T, unsigned int>);
  static constexpr std::uint32_t c_unit = sizeof(T);

 public:
  // A null data pointer or no heap consumes nothing (0); a count that does
  // not fit in the bytes, or is not whole elements, is malformed (-1).
  int Load(const void* data, unsigned long length, t_heap* heap) override {
    if (data == nullptr || heap == nullptr) return 0;
    if (length < n_varBytes::c_leader) return -1;
    const std::uint32_t bytes = n_varBytes::GetU32(data);
    if (bytes > length - n_varBytes::c_leader || bytes % c_unit != 0) return -1;
    T* values = nullptr;
    if (bytes != 0) {
      values = static_cast<T*>(heap->Malloc(bytes));
      if (values == nullptr) return -1;
      const auto* src = static_cast<const unsigned char*>(data) + n_varBytes::c_leader;
      for (std::uint32_t i = 0; i < bytes / c_unit; ++i) values[i] = Read(src + i * c_unit);
    }
    m_values = values;
    m_count = static_cast<int>(bytes / c_unit);
    return static_cast<int>(n_varBytes::c_leader + bytes);
  }

  int Save(void* out) const override {
    const std::uint32_t bytes = static_cast<std::uint32_t>(m_count) * c_unit;
    if (out != nullptr) {
      auto* dst = static_cast<unsigned char*>(out);
      n_varBytes::PutU32(dst, bytes);
      for (int i = 0; i < m_count; ++i) Write(dst + n_varBytes::c_leader + i * c_unit, m_values[i]);
    }
    return static_cast<int>(n_varBytes::c_leader + bytes);
  }

  void Reset() override {
    m_values = nullptr;
    m_count = 0;
  }

  // A null array or a count of 0 or less is none.
  void SetValue(const T* values, int count, t_heap* heap) {
    if (values == nullptr || count <= 0) {
      Reset();
      return;
    }
    if (heap == nullptr) {
      m_values = values;
    } else {
      m_values = static_cast<const T*>(heap->DupBin(values, static_cast<unsigned long>(count) * c_unit));
      if (m_values == nullptr) count = 0;
    }
    m_count = count;
  }
  const T* GetValue(int* count) const {
    if (count != nullptr) *count = m_count;
    return m_values;
  }

 private:
  static T Read(const unsigned char* p) {
    if constexpr (c_unit == 1) {
      return *p;
    } else {
      return n_varBytes::GetU32(p);
    }
  }
  static void Write(unsigned char* p, T v) {
    if constexpr (c_unit == 1) {
      *p = v;
    } else {
      n_varBytes::PutU32(p, v);
    }
  }

  const T* m_values = nullptr;
  int m_count = 0;
};
