// The one place where numbers become little-endian bytes and back, for every
// file and shared block of the engine. Two forms:
//  - Read* and Write* take a pointer and a limit (one past the last byte that
//    may be touched) and refuse, without touching memory, when the value's
//    bytes do not all lie in [p, limit) or p is null: readers of untrusted
//    bytes use these.
//  - Get*, Set* and Append* trust the caller to have checked the length
//    already (a record whose size was checked once against the file, a
//    header of known size, a buffer being built).
// Header only, no state, any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <type_traits>
#include <vector>

namespace n_byteCoding {

// Whether n bytes starting at p lie before limit.
inline bool Fits(const unsigned char* p, const unsigned char* limit, std::size_t n) {
  return p != nullptr && limit != nullptr && p <= limit && static_cast<std::size_t>(limit - p) >= n;
}

// The unsigned value of the first sizeof(T) bytes at p.
template <typename T>
constexpr T GetLe(const unsigned char* p) {
  static_assert(std::is_unsigned_v<T>);
  T v = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i) v = static_cast<T>(v | static_cast<T>(static_cast<T>(p[i]) << (8 * i)));
  return v;
}

template <typename T>
constexpr void SetLe(unsigned char* p, T v) {
  static_assert(std::is_unsigned_v<T>);
  for (std::size_t i = 0; i < sizeof(T); ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

// Unchecked access; the bytes must be there.
constexpr uint16_t Get16(const unsigned char* p) { return GetLe<uint16_t>(p); }
constexpr int16_t GetS16(const unsigned char* p) { return static_cast<int16_t>(Get16(p)); }
constexpr uint32_t Get32(const unsigned char* p) { return GetLe<uint32_t>(p); }
constexpr int32_t GetS32(const unsigned char* p) { return static_cast<int32_t>(Get32(p)); }
constexpr uint64_t Get64(const unsigned char* p) { return GetLe<uint64_t>(p); }
// A value stored in its low `bytes` bytes (0 to 4): packed offsets and units.
constexpr uint32_t GetN(const unsigned char* p, std::size_t bytes) {
  uint32_t v = 0;
  for (std::size_t i = 0; i < bytes && i < 4; ++i) v |= static_cast<uint32_t>(p[i]) << (8 * i);
  return v;
}

constexpr void Set16(unsigned char* p, uint16_t v) { SetLe(p, v); }
constexpr void Set32(unsigned char* p, uint32_t v) { SetLe(p, v); }
constexpr void SetS32(unsigned char* p, int32_t v) { SetLe(p, static_cast<uint32_t>(v)); }
constexpr void Set64(unsigned char* p, uint64_t v) { SetLe(p, v); }

// Appends the value's bytes to a buffer being built.
inline void Append8(std::vector<unsigned char>& out, uint8_t v) { out.push_back(v); }
inline void Append16(std::vector<unsigned char>& out, uint16_t v) {
  out.push_back(static_cast<unsigned char>(v));
  out.push_back(static_cast<unsigned char>(v >> 8));
}
inline void Append32(std::vector<unsigned char>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// Checked reads: the value at p, or nothing when its bytes are not all in
// [p, limit).
template <typename T>
std::optional<T> Read(const unsigned char* p, const unsigned char* limit) {
  using U = std::make_unsigned_t<T>;
  if (!Fits(p, limit, sizeof(T))) return std::nullopt;
  return static_cast<T>(GetLe<U>(p));
}

inline std::optional<uint8_t> ReadU8(const unsigned char* p, const unsigned char* limit) {
  return Read<uint8_t>(p, limit);
}
inline std::optional<uint16_t> ReadU16(const unsigned char* p, const unsigned char* limit) {
  return Read<uint16_t>(p, limit);
}
inline std::optional<uint32_t> ReadU32(const unsigned char* p, const unsigned char* limit) {
  return Read<uint32_t>(p, limit);
}
inline std::optional<int32_t> ReadI32(const unsigned char* p, const unsigned char* limit) {
  return Read<int32_t>(p, limit);
}
inline std::optional<uint64_t> ReadU64(const unsigned char* p, const unsigned char* limit) {
  return Read<uint64_t>(p, limit);
}

// Checked writes: false, and nothing written, when the value's bytes would
// not all land in [p, limit).
template <typename T>
bool Write(unsigned char* p, const unsigned char* limit, T v) {
  using U = std::make_unsigned_t<T>;
  if (!Fits(p, limit, sizeof(T))) return false;
  SetLe(p, static_cast<U>(v));
  return true;
}

inline bool WriteU8(unsigned char* p, const unsigned char* limit, uint8_t v) { return Write(p, limit, v); }
inline bool WriteU16(unsigned char* p, const unsigned char* limit, uint16_t v) { return Write(p, limit, v); }
inline bool WriteU32(unsigned char* p, const unsigned char* limit, uint32_t v) { return Write(p, limit, v); }
inline bool WriteI32(unsigned char* p, const unsigned char* limit, int32_t v) { return Write(p, limit, v); }
inline bool WriteU64(unsigned char* p, const unsigned char* limit, uint64_t v) { return Write(p, limit, v); }

}  // namespace n_byteCoding
