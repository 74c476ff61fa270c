// Typed byte streams: the two interfaces through which data formats read
// and write integers, 16-bit characters and counted strings, whatever holds
// the bytes (a file, a whole-file buffer, a memory buffer). Integers travel
// little-endian. Each concrete stream belongs to one thread at a time.
#pragma once

#include "base/t_error.h"

// Source of bytes. `Read` fills dst with exactly n bytes or fails; the typed
// reads are one `Read` each and leave their output untouched on failure.
class t_byteStreamRead {
 public:
  virtual ~t_byteStreamRead() = default;
  virtual bool Read(t_error& err, unsigned char* dst, unsigned long n) = 0;

  bool ReadDword64(t_error& err, unsigned long long& v);
  bool ReadDword(t_error& err, unsigned int& v);
  bool ReadInt(t_error& err, int& v);
  bool ReadWord(t_error& err, unsigned short& v);
  bool ReadShort(t_error& err, short& v);
  bool ReadTChar(t_error& err, char16_t& v);
  bool ReadByte(t_error& err, unsigned char& v);
  bool ReadChar(t_error& err, char& v);

  // Reads a counted string (16-bit byte count L, then L bytes) into buf as
  // it lay on the stream: L + 2 bytes, no terminator. Fails without storing
  // anything when bufSize is smaller than L + 2.
  bool ReadLstr(t_error& err, unsigned char* buf, unsigned long bufSize);
  // Reads a 16-bit byte count and that many bytes of UTF-16LE text into buf
  // and terminates it. Fails on an odd count or when buf (units long) has
  // no room for the text and its terminator. A count that fails its check
  // leaves the stream after the count.
  bool ReadString(t_error& err, char16_t* buf, unsigned long units);
};

// Sink of bytes. `Write` takes exactly n bytes or fails; the typed writes
// are one `Write` each.
class t_byteStreamWrite {
 public:
  virtual ~t_byteStreamWrite() = default;
  virtual bool Write(t_error& err, const unsigned char* src, unsigned long n) = 0;

  bool WriteDword64(t_error& err, unsigned long long v);
  bool WriteDword(t_error& err, unsigned int v);
  bool WriteInt(t_error& err, int v);
  bool WriteWord(t_error& err, unsigned short v);
  bool WriteShort(t_error& err, short v);
  bool WriteTChar(t_error& err, char16_t v);
  bool WriteByte(t_error& err, unsigned char v);
  bool WriteChar(t_error& err, char v);

  // Writes a counted string whole: its 16-bit count and the bytes it counts.
  bool WriteLstr(t_error& err, const unsigned char* lstr);
  // Writes the byte count of s (2 per unit) and its units without the
  // terminator. A text of more than kMaxStringUnits units fails and writes
  // nothing, since its count would not fit the 16-bit field.
  bool WriteString(t_error& err, const char16_t* s);

  static constexpr unsigned long kMaxStringUnits = 32767;
};
