// The serialisable values of the account files: VarBase, a value that knows
// its own byte form, and VarType, typed access to the value. Byte forms are
// little-endian; Load never reads past the length it is given. Values belong
// to their owner (an account file or a record in its heap) and to the thread
// that holds the user locks.
#pragma once

#include <cstdint>
#include <type_traits>

#include "base/n_byteCoding.h"
#include "base/t_heap.h"

class VarBase {
 public:
  virtual ~VarBase() = default;

  // Reads the value from at most length bytes at data; the bytes consumed,
  // or -1 when they are malformed.
  virtual int Load(const void* data, unsigned long length, t_heap* heap) = 0;
  // Writes the byte form at out and returns its size; a null out only counts.
  virtual int Save(void* out) const = 0;
  virtual void Reset() = 0;
};

// Typed access. An array value (unsigned char[16]) is passed and returned as
// a pointer to its first element; a scalar or a text pointer by reference
// and by pointer to the stored value.
template <typename T>
class VarType {
 public:
  using t_arg = std::conditional_t<std::is_array_v<T>, const std::remove_extent_t<T>*, const T&>;
  using t_ptr = std::conditional_t<std::is_array_v<T>, const std::remove_extent_t<T>*, const T*>;

  virtual ~VarType() = default;
  virtual void SetValue(t_arg value, t_heap* heap) = 0;
  // length receives the value's count where the value has one (may be null).
  virtual t_ptr GetValue(int* length) const = 0;
};

namespace n_varBytes {

// The size of every length prefix.
inline constexpr int c_leader = 4;

// The byte forms sit in heaps and files at any address, hence the untyped
// pointers; the bytes themselves go through n_byteCoding.
inline std::uint32_t GetU32(const void* p) { return n_byteCoding::Get32(static_cast<const unsigned char*>(p)); }
inline void PutU32(void* p, std::uint32_t v) { n_byteCoding::Set32(static_cast<unsigned char*>(p), v); }

}  // namespace n_varBytes
