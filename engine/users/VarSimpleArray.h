// A fixed array of bytes as an account-file value, stored as its raw bytes:
// VarSimpleArray<unsigned char, 16> holds the password hashes and digests.
// Owned by its account file or record; one thread at a time.
#pragma once

#include <cstring>

#include "users/VarBase.h"

template <typename T, unsigned long N>
class VarSimpleArray final : public VarBase, public VarType<T[N]> {
  static_assert(sizeof(T) == 1, "stored as raw bytes");

 public:
  static constexpr int c_size = static_cast<int>(N);

  int Load(const void* data, unsigned long length, t_heap*) override {
    if (data == nullptr || length < N) return -1;
    std::memcpy(m_value, data, N);
    return c_size;
  }

  int Save(void* out) const override {
    if (out != nullptr) std::memcpy(out, m_value, N);
    return c_size;
  }

  void Reset() override { std::memset(m_value, 0, N); }
  // A null array resets the value.
  void SetValue(const T* value, t_heap* = nullptr) override {
    if (value == nullptr) {
      Reset();
    } else {
      std::memcpy(m_value, value, N);
    }
  }
  const T* GetValue(int* length = nullptr) const override {
    if (length != nullptr) *length = c_size;
    return m_value;
  }

 private:
  T m_value[N] = {};
};
