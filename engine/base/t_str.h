// t_str: the engine's growable string of 16-bit units, always terminated,
// over t_bufv, a growable block with a 270-byte inline area so that short
// strings never touch the heap. t_lineCutter splits one line into comma-
// separated segments inside a t_heap. Plain values: one thread at a time.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <ctime>

#include "base/t_heap.h"

// A block of a 32-bit capacity (in elements) followed by the elements.
// Blocks of up to 270 bytes live in the inline area until the first larger
// block moves to the C heap; the inline area is not used again after that.
template <typename T, bool kUseInline>
class t_bufv {
 public:
  static constexpr int kInlineBytes = 270;

  explicit t_bufv(uint32_t capacity);
  ~t_bufv();
  t_bufv(const t_bufv&) = delete;
  t_bufv& operator=(const t_bufv&) = delete;

  // Grows the capacity to index + count first.
  T* Ptr(uint32_t index, uint32_t count);
  const T* Ptr(uint32_t index, uint32_t count) const;
  void CopyFrom(const T* src, uint32_t count) { CopyFrom(0, src, count); }
  void CopyFrom(uint32_t index, const T* src, uint32_t count);
  // Replaces elements [from, to) by count elements of src; the elements
  // from `to` up to the capacity move along.
  void ReplacePos(uint32_t from, uint32_t to, const T* src, uint32_t count);

  unsigned char* GetBuffer() { return m_inInline ? m_inline : m_block; }
  const unsigned char* GetBuffer() const { return m_inInline ? m_inline : m_block; }
  uint32_t GetCount() const;
  void SetCount(uint32_t capacity);
  size_t GetBufferSize() const { return size_t{GetCount()} * sizeof(T) + 4; }
  // Grows to at least n elements: the larger of n and 2 * capacity + 16
  // rounded down to a multiple of 16. Never shrinks.
  void Expand(uint32_t n);

  void* Malloc(size_t bytes);
  void* Realloc(void* block, size_t bytes);
  void Free(void* block);
  void FillDogtag(uint32_t, uint32_t) {}

 private:
  T* Elements() { return reinterpret_cast<T*>(GetBuffer() + 4); }
  const T* Elements() const { return reinterpret_cast<const T*>(GetBuffer() + 4); }
  bool Holds(const T* p) const { return p >= Elements() && p < Elements() + GetCount(); }

  unsigned char* m_block = nullptr;
  alignas(8) unsigned char m_inline[kInlineBytes];
  int16_t m_inlineSize = 0;
  uint8_t m_inInline = kUseInline ? 1 : 0;
};

class t_str {
 public:
  t_str();
  t_str(const t_str& other);
  explicit(false) t_str(const char16_t* text);
  virtual ~t_str() = default;
  t_str& operator=(const t_str& other);
  t_str& operator=(const char16_t* text);

  void Reset();
  // A null text counts as empty in every copy and append.
  void Copy(const char16_t* text);
  // The first n units of text, terminators included.
  void NCopy(const char16_t* text, unsigned int n);
  void CopyLStr(const unsigned char* lstr);

  const char16_t* sz() const { return m_buf.Ptr(0, 1); }
  const char16_t* sz(unsigned int index) const { return m_buf.Ptr(index, 1); }
  explicit(false) operator const char16_t*() const { return sz(); }
  bool IsEmpty() const { return m_length == 0; }
  unsigned int GetLength() const { return m_length; }
  char16_t GetAt(unsigned int index) const { return *m_buf.Ptr(index, 1); }
  char16_t GetHead() const { return GetAt(0); }
  char16_t GetTail() const { return m_length == 0 ? char16_t{0} : GetAt(m_length - 1); }

  void Cat(const char16_t* text);
  void NCat(const char16_t* text, unsigned int n);
  void Cat(char16_t unit);
  t_str& operator+=(const char16_t* text);
  t_str& operator+=(const t_str& other);
  void ReplacePos(unsigned int from, unsigned int to, const char16_t* text, unsigned int count);
  // Removes [from, to), to cut to the length; nothing when from >= length.
  void DeleteFrom(unsigned int from, unsigned int to);
  void DeleteFrom(unsigned int from) { Close(from); }
  void Close(unsigned int length);
  void Close() { Close(m_length); }
  void Trim(const char16_t* set);

  // Direct writing: n + 1 writable units at the start, then ReleaseBuffer
  // takes the text up to its first zero unit within them (false and empty
  // when there is none).
  char16_t* AllocateBuffer(unsigned int n);
  bool ReleaseBuffer();

  bool Equals(const char16_t* text) const;
  bool Equals(const t_str& other) const { return Equals(other.sz()); }
  bool EqualsI(const char16_t* text) const;
  bool EqualsI(const t_str& other) const { return EqualsI(other.sz()); }
  bool operator==(const t_str& other) const { return Equals(other); }
  bool operator==(const char16_t* text) const { return Equals(text); }
  bool operator<(const t_str& other) const;
  bool operator<=(const t_str& other) const;
  bool operator>(const t_str& other) const;
  bool operator>=(const t_str& other) const;

  // The string begins with prefix (up to its end or its first `stop` unit)
  // and is longer than that part.
  bool CheckHead(const char16_t* prefix, char16_t stop = 0) const;
  // Compares from the ends backwards: true at a `stop` unit in suffix or when
  // suffix is used up; false at a difference or when the string runs out.
  bool CheckTail(const char16_t* suffix, char16_t stop = 0) const;
  int Find(char16_t unit, int from = 0) const;
  // A match must end at or before limit (-1: no limit).
  int Find(const char16_t* text, int from = 0, int limit = -1) const;
  int FindI(const char16_t* text, int from = 0, int limit = -1) const;
  int ReverseFind(char16_t unit) const;
  // out is left unchanged when the part would start at or past the end.
  void Left(t_str& out, unsigned int n) const;
  void Right(t_str& out, unsigned int n) const;
  void Mid(t_str& out, unsigned int from, unsigned int n) const;

  void Format(const char16_t* format, ...);
  void vFormat(const char16_t* format, va_list args);
  void CatFormat(const char16_t* format, ...);
  void vCatFormat(const char16_t* format, va_list args);
  t_str& operator<<(int value);
  t_str& operator<<(unsigned int value);
  t_str& operator<<(float value);
  t_str& operator<<(double value);
  t_str& operator<<(const char16_t* text);
  // A unit below U+0020 is written as "?".
  t_str& operator<<(char16_t unit);
  // The pointer's value in hexadecimal.
  t_str& operator<<(const unsigned char* pointer);

  // Appends a time by a pattern: %Y year, %M month, %D day, %h hour, %m
  // minute, %s second, %W weekday (0 Sunday), %% a percent sign; any other
  // % ends the pattern. The time_t form empties the string when the time
  // cannot be broken down.
  void FormatTime(time_t time, const char16_t* pattern);
  void FormatTime(const struct tm& time, const char16_t* pattern);

  // The text in GBK with a terminator; false (empty buffer) when nothing
  // converts.
  bool ToAnsi(char* buffer, int size) const;
  // Text from zero-terminated GBK (936) or UTF-8 (65001) bytes; false for
  // null bytes, false and empty when nothing converts.
  bool FromAnsi(const char* bytes, unsigned int codePage);
  void ToLower();
  // Replaces every `from` unit; returns how many.
  int Replace(char16_t from, char16_t to);
  // Doubles every '&'.
  void FixSymbolAnd();
  // The first position of sub in text ignoring ASCII case; null when absent
  // or sub is empty.
  static const char16_t* _tcsistr(const char16_t* text, const char16_t* sub);

 private:
  // Sets the length and writes the terminator.
  void SetLength(unsigned int length);

  uint32_t m_length = 0;
  t_bufv<char16_t, true> m_buf;
  uint32_t m_openMark = 0;
};

// Cuts one line into segments at commas (and optional extra separators).
// A segment may be quoted with '"', where '""' stands for one quote. The
// line is copied into the heap given at construction; the segments point
// into that copy and live as long as the heap keeps it.
class t_lineCutter {
 public:
  explicit t_lineCutter(t_heap& heap) : m_heap(heap) {}
  ~t_lineCutter() = default;
  t_lineCutter(const t_lineCutter&) = delete;
  t_lineCutter& operator=(const t_lineCutter&) = delete;

  // Copies the line without its trailing CR and LF units.
  t_lineCutter& SetLine(const char16_t* line);
  // Units that end a segment besides the comma; the list is not copied.
  void SetExtraSeparator(const char16_t* units) { m_extra = units; }
  bool IsOneExtraSeparator(char16_t unit) const;
  // The next segment, or null at the end of the line or after an unclosed
  // quotation.
  char16_t* GetNextSeg();

 private:
  t_heap& m_heap;
  char16_t* m_cursor = nullptr;
  char16_t* m_end = nullptr;
  const char16_t* m_extra = nullptr;
};
