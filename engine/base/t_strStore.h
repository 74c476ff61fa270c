// An append-only area of strings addressed by byte offset, laid over an
// owner's memory (a region of a dictionary image) and the owner's count of
// bytes in use. It owns nothing and may be made afresh for each operation;
// callers hold the lock that guards the area.
//
// Items lie back to back from offset 0: length-prefixed strings (uint16 byte
// count, then the bytes) or zero-terminated 16-bit texts. The count of bytes
// in use usually comes from a file, so every read is checked against it and
// against the capacity: a damaged count or record is refused, never followed.
#pragma once

#include "base/t_error.h"

class t_strStore {
 public:
  t_strStore(unsigned char* base, int& used, int capacity);
  ~t_strStore() = default;
  t_strStore(const t_strStore&) = delete;
  t_strStore& operator=(const t_strStore&) = delete;

  // The offset at which the next item will start.
  int GetOffsetEmpty() const { return *m_used; }
  // The area is used up, or the last append did not fit.
  bool IsFull() const;

  bool AppendLstr(const unsigned char* lstr);
  // Appends n units of text and a zero unit, without a length prefix.
  bool AppendSz(const char16_t* text, int n);

  // An lstring starts at offset and ends within the used bytes.
  bool IsOffsetLstrValid(int offset) const;
  // Overwrites the lstring at offset with one no longer than it; the item
  // keeps its place and its old bytes past the new end stay as they were.
  bool ReplaceLstr(int offset, const unsigned char* lstr) const;
  // Zeroes the lstring at offset, header included; the bytes are not reused.
  bool SetLstrZero(t_error& err, int offset);

 private:
  // Where `need` more bytes go, advancing the used count; null (and the
  // last append marked as not fitting) when they do not fit.
  unsigned char* Reserve(long long need);
  // The byte count of the lstring at offset when it lies within the used
  // bytes, else -1.
  int StoredLen(int offset) const;

  unsigned char* m_base;
  int* m_used;
  int m_capacity;
  bool m_lastFitted = true;
};
