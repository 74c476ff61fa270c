/*
 * Implements the typed reads and writes on top of the one virtual Read or Write, encoding every
 * integer little-endian through n_byteCoding. Counted strings carry a 16-bit byte count.
 * ReadString and WriteString turn each unit around only on big-endian hosts and move the raw bytes
 * elsewhere.
 */
#include "base/t_byteStream.h"

#include <bit>
#include <string>

#include "base/n_byteCoding.h"

namespace {

using n_byteCoding::GetLe;

// Reads sizeof(U) bytes and stores them, decoded as U, into v (of type T,
// same width, possibly signed); v stays untouched when the read fails.
template <typename U, typename T>
bool ReadLe(t_byteStreamRead& s, t_error& err, T& v) {
  static_assert(sizeof(U) == sizeof(T));
  unsigned char bytes[sizeof(U)];
  if (!s.Read(err, bytes, sizeof bytes)) return false;
  v = static_cast<T>(GetLe<U>(bytes));
  return true;
}

template <typename U>
bool WriteLe(t_byteStreamWrite& s, t_error& err, U v) {
  unsigned char bytes[sizeof(U)];
  n_byteCoding::SetLe(bytes, v);
  return s.Write(err, bytes, sizeof bytes);
}

}  // namespace

bool t_byteStreamRead::ReadDword64(t_error& err, unsigned long long& v) {
  return ReadLe<unsigned long long>(*this, err, v);
}
bool t_byteStreamRead::ReadDword(t_error& err, unsigned int& v) { return ReadLe<unsigned int>(*this, err, v); }
// Signed and character types reuse the unsigned decoder of their width and are cast, so FF FF FF
// FF reads as int -1.
bool t_byteStreamRead::ReadInt(t_error& err, int& v) { return ReadLe<unsigned int>(*this, err, v); }
bool t_byteStreamRead::ReadWord(t_error& err, unsigned short& v) { return ReadLe<unsigned short>(*this, err, v); }
bool t_byteStreamRead::ReadShort(t_error& err, short& v) { return ReadLe<unsigned short>(*this, err, v); }
bool t_byteStreamRead::ReadTChar(t_error& err, char16_t& v) { return ReadLe<unsigned short>(*this, err, v); }
bool t_byteStreamRead::ReadByte(t_error& err, unsigned char& v) { return Read(err, &v, 1); }
bool t_byteStreamRead::ReadChar(t_error& err, char& v) { return ReadLe<unsigned char>(*this, err, v); }

bool t_byteStreamRead::ReadLstr(t_error& err, unsigned char* buf, unsigned long bufSize) {
  unsigned short count = 0;
  if (!ReadWord(err, count)) return false;
  // Summed in unsigned long, so a count of 65535 needs 65537 without wrapping.
  const unsigned long need = count + 2UL;
  if (bufSize < need) {
    return err << u"读LstrU4失败：缓冲区不足：" << static_cast<unsigned int>(need) << u"字节";
  }
  // The count read off the stream is put back in front, so buf holds the string exactly as it lay
  // there.
  n_byteCoding::SetLe(buf, count);
  return Read(err, buf + 2, count);
}

bool t_byteStreamRead::ReadString(t_error& err, char16_t* buf, unsigned long units) {
  unsigned short bytes = 0;
  if (!ReadWord(err, bytes)) return false;
  if (bytes % 2 != 0) {
    return err << u"读字符串失败：字符串长度非法: " << static_cast<unsigned int>(bytes) << u"字节";
  }
  const unsigned long count = bytes / 2U;
  // Room for count units and the terminator: units 10 allows at most 9 characters, 18 bytes.
  if (count >= units) {
    return err << u"读字符串失败：缓冲区不足: " << static_cast<unsigned int>(count) << u"字节";
  }
  if (!Read(err, reinterpret_cast<unsigned char*>(buf), bytes)) return false;
  // The bytes were copied raw; only a big-endian host needs to turn each unit around in place.
  if constexpr (std::endian::native != std::endian::little) {
    for (unsigned long i = 0; i < count; ++i) {
      buf[i] = GetLe<char16_t>(reinterpret_cast<unsigned char*>(buf + i));
    }
  }
  buf[count] = 0;
  return true;
}

bool t_byteStreamWrite::WriteDword64(t_error& err, unsigned long long v) { return WriteLe(*this, err, v); }
bool t_byteStreamWrite::WriteDword(t_error& err, unsigned int v) { return WriteLe(*this, err, v); }
bool t_byteStreamWrite::WriteInt(t_error& err, int v) { return WriteLe(*this, err, static_cast<unsigned int>(v)); }
bool t_byteStreamWrite::WriteWord(t_error& err, unsigned short v) { return WriteLe(*this, err, v); }
bool t_byteStreamWrite::WriteShort(t_error& err, short v) {
  return WriteLe(*this, err, static_cast<unsigned short>(v));
}
bool t_byteStreamWrite::WriteTChar(t_error& err, char16_t v) {
  return WriteLe(*this, err, static_cast<unsigned short>(v));
}
bool t_byteStreamWrite::WriteByte(t_error& err, unsigned char v) { return Write(err, &v, 1); }
bool t_byteStreamWrite::WriteChar(t_error& err, char v) { return WriteLe(*this, err, static_cast<unsigned char>(v)); }

bool t_byteStreamWrite::WriteLstr(t_error& err, const unsigned char* lstr) {
  // The length comes from lstr's own first two bytes: a count of 5 writes 7 bytes.
  return Write(err, lstr, GetLe<unsigned short>(lstr) + 2UL);
}

bool t_byteStreamWrite::WriteString(t_error& err, const char16_t* s) {
  const unsigned long units = std::char_traits<char16_t>::length(s);
  // 32767 units are 65534 bytes, the most an even 16-bit count can hold.
  if (units > kMaxStringUnits) {
    return err << u"写字符串失败：字符串太长: " << static_cast<unsigned int>(units) << u"字符";
  }
  if (!WriteWord(err, static_cast<unsigned short>(units * 2))) return false;
  if constexpr (std::endian::native == std::endian::little) {
    return Write(err, reinterpret_cast<const unsigned char*>(s), units * 2);
  } else {
    // Big-endian hosts build a little-endian copy first, so the text still goes out in one Write.
    std::basic_string<unsigned char> bytes(units * 2, 0);
    for (unsigned long i = 0; i < units; ++i) n_byteCoding::SetLe(&bytes[2 * i], static_cast<unsigned short>(s[i]));
    return Write(err, bytes.data(), bytes.size());
  }
}
