// The reader of the packets the outside cloud agent answers a cloud
// conversion request with. Plain C++ with no allocation: it walks the
// caller's buffer in place and hands back pointers to the length-prefixed
// strings inside it, valid while the buffer lives.
//
// Packet (little-endian integers, offsets in bytes):
//   0  u16  packet length, header included (20 to 8168 in a valid header)
//   2  u8   format code (3)
//   13 s8   2 or more in a valid header
//   18 u16  candidate count (1 to 32 in a valid header; read as signed)
//   20      the candidates: three strings each, every string a 16-bit byte
//           count from 1 to 128 followed by that many bytes (UTF-16LE)
#pragma once

#include <cstdint>

// The packet header, read in place (bytes only, so any address will do).
struct t_cloudServerResultHeader {
  unsigned char m_length[2];
  unsigned char m_format;
  unsigned char m_reserved1[10];
  unsigned char m_level;
  unsigned char m_reserved2[4];
  unsigned char m_count[2];

  uint16_t length() const { return static_cast<uint16_t>(m_length[0] | (m_length[1] << 8)); }
  uint16_t count() const { return static_cast<uint16_t>(m_count[0] | (m_count[1] << 8)); }
  int8_t level() const { return static_cast<int8_t>(m_level); }
};
static_assert(sizeof(t_cloudServerResultHeader) == 20, "the header is the packet's first 20 bytes");

class t_cloudResultParser {
 public:
  static constexpr int kHeaderSize = 20;
  static constexpr int kMaxStringBytes = 128;
  static constexpr int kMaxPacketLength = 8168;
  static constexpr int kMaxCandidates = 32;

  // `data` stays the caller's. A negative length counts as no bytes.
  t_cloudResultParser(const unsigned char* data, int length);
  ~t_cloudResultParser() = default;
  t_cloudResultParser(const t_cloudResultParser&) = delete;
  t_cloudResultParser& operator=(const t_cloudResultParser&) = delete;

  // When the buffer holds more than the header, points `header` at it and
  // answers whether the header is valid; otherwise answers false and leaves
  // `header` unchanged.
  bool CheckServerResultHeader(const t_cloudServerResultHeader*& header) const;

  // The next candidate's three strings, as pointers to their length
  // prefixes. False once the count is reached or at the first string that
  // does not lie whole inside the buffer (the caller stops there); nothing
  // outside the buffer is read.
  bool GetNextCand(const unsigned char*& first, const unsigned char*& second, const unsigned char*& third);

  int candidateCount() const { return m_candCount; }
  int candidatesRead() const { return m_candRead; }

  // The byte count of a string returned by GetNextCand, and its bytes.
  static int StringLength(const unsigned char* prefix) { return prefix[0] | (prefix[1] << 8); }
  static const unsigned char* StringBytes(const unsigned char* prefix) { return prefix + 2; }

 private:
  const unsigned char* m_data;
  int m_readOffset;  // where the next string starts, from m_data
  int m_length;
  int m_candCount;
  int m_candRead = 0;
};
