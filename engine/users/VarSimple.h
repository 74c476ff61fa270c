// A 4-byte int or unsigned int, or a 1-byte bool, as an account-file value:
// VarSimple<int, 0>, VarSimple<unsigned int, 0u>, VarSimple<bool, false>.
// Owned by its account file or record; one thread at a time.
#pragma once

#include <cstdint>
#include <type_traits>

#include "users/VarBase.h"

template <typename T, T TDefault>
class VarSimple final : public VarBase, public VarType<T> {
  static_assert(std::is_same_v<T, int> || std::is_same_v<T, unsigned int> || std::is_same_v<T, bool>);

 public:
  static constexpr int c_size = std::is_same_v<T, bool> ? 1 : 4;

  // A null data pointer consumes nothing; too few bytes are malformed.
  int Load(const void* data, unsigned long length, t_heap*) override {
    if (data == nullptr) return 0;
    if (length < static_cast<unsigned long>(c_size)) return -1;
    if constexpr (std::is_same_v<T, bool>) {
      m_value = (*static_cast<const unsigned char*>(data) & 1) != 0;
    } else {
      m_value = static_cast<T>(n_varBytes::GetU32(data));
    }
    return c_size;
  }

  int Save(void* out) const override {
    if (out == nullptr) return c_size;
    if constexpr (std::is_same_v<T, bool>) {
      *static_cast<unsigned char*>(out) = m_value ? 1 : 0;
    } else {
      n_varBytes::PutU32(out, static_cast<std::uint32_t>(m_value));
    }
    return c_size;
  }

  void Reset() override { m_value = TDefault; }
  void SetValue(const T& value, t_heap* = nullptr) override { m_value = value; }
  const T* GetValue(int* length = nullptr) const override {
    if (length != nullptr) *length = 1;
    return &m_value;
  }
  T Get() const { return m_value; }

 private:
  T m_value = TDefault;
};
