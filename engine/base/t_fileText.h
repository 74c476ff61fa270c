// Text files of the engine (INI files, word lists, rule tables, sources):
//   t_fileTextRead   loads a whole file or memory block, decodes it by its
//                    byte-order mark (UTF-16LE FF FE, UTF-16BE FE FF, UTF-8
//                    EF BB BF) or else by the caller's code page (936 GBK,
//                    65001 UTF-8, or one the caller picks from the bytes),
//                    and hands it out line by line;
//   t_fileTextWrite  collects UTF-16 text with CR LF line ends and writes it
//                    as UTF-16LE behind FF FE, replacing the file whole;
//   t_txtAsUnicode   reads a large text file line by line from the stream.
// Each object belongs to one thread at a time.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string_view>

#include "base/t_error.h"
#include "base/t_path.h"

class t_fileTextRead {
 public:
  t_fileTextRead() = default;
  t_fileTextRead(const t_fileTextRead&) = delete;
  t_fileTextRead& operator=(const t_fileTextRead&) = delete;
  virtual ~t_fileTextRead();

  // Loads and decodes the file; the pointer argument is not used. A failed
  // load leaves the reader empty.
  bool Open(t_error& err, const t_path& path, const void* unused, unsigned int codePage);
  // The same over a copy of n bytes of memory.
  bool LoadMem(t_error& err, const unsigned char* data, unsigned long n, unsigned int codePage);
  // Picks the code page of bytes that start with no byte-order mark.
  using t_codePageOf = unsigned int (*)(std::string_view bytes);
  // Open with the code page of a file without a mark picked from its whole
  // bytes.
  bool Open(t_error& err, const t_path& path, t_codePageOf codePageOf);

  // The next line without its break (CR, LF or CR LF), zero-terminated where
  // it lies in the text, or null at the end; a text ending in a line break
  // gives no extra empty line. With trim, units 1..32 other than CR and LF
  // are removed at both ends. Lines stay valid until the next load.
  char16_t* GetNextLineMutable(bool trim);
  const char16_t* GetNextLine(bool trim) { return GetNextLineMutable(trim); }
  // Lines from the start holding a unit above 32; take it before reading
  // lines (reading cuts the text).
  int GetNotNullLineCount() const;

  static bool IsEndChar(char16_t c) { return c == 0 || c == u'\n' || c == u'\r'; }
  static bool IsSegChar(char16_t c) { return c >= 1 && c <= 32 && !IsEndChar(c); }

  // A decoder of the bytes after a mark: the text, zero-terminated, either
  // in place (the load allocation) or in a new allocation; null on failure.
  using t_converter = char16_t* (*)(t_error& err, unsigned char* data, unsigned long n, unsigned int codePage);
  struct t_cpParser {
    unsigned char mark[3];
    unsigned int markLength;
    t_converter convert;
  };
  static const t_cpParser c_aCPParser[3];

  static char16_t* ConvertUnicode(t_error& err, unsigned char* data, unsigned long n, unsigned int codePage);
  static char16_t* ConvertUnicodeBig(t_error& err, unsigned char* data, unsigned long n, unsigned int codePage);
  static char16_t* ConvertUtf8(t_error& err, unsigned char* data, unsigned long n, unsigned int codePage);
  static char16_t* ConvertAnsi(t_error& err, unsigned char* data, unsigned long n, unsigned int codePage);
  // n bytes in codePage to a new malloc'ed, zero-terminated text; null when
  // the conversion fails or yields nothing from non-empty bytes.
  static char16_t* memToWide(t_error& err, unsigned int codePage, const unsigned char* data, unsigned long n);

 private:
  bool Load(t_error& err, const t_path& path, unsigned int codePage, t_codePageOf codePageOf);
  // Decodes the load allocation (n bytes followed by four zero bytes) and
  // takes it over, or the decoded copy in its place; without a mark, in the
  // code page codePageOf picks when there is one, else in codePage.
  bool ParseCPData(t_error& err, unsigned char* data, unsigned long n, unsigned int codePage,
                   t_codePageOf codePageOf = nullptr);
  void Release();

  void* m_alloc = nullptr;       // what is freed: the load or the decoded copy
  char16_t* m_start = nullptr;   // the text
  char16_t* m_cursor = nullptr;  // the next line; null after the end
};

class t_fileTextWrite {
 public:
  static const char16_t endl[3];  // CR LF

  t_fileTextWrite();
  t_fileTextWrite(const t_fileTextWrite&) = delete;
  t_fileTextWrite& operator=(const t_fileTextWrite&) = delete;
  virtual ~t_fileTextWrite();

  // Appends text; LF, CR, CR LF and LF CR each become one CR LF. A null
  // pointer appends nothing.
  t_fileTextWrite& operator<<(const char16_t* text);
  t_fileTextWrite& operator<<(unsigned int value);
  t_fileTextWrite& operator<<(int value);
  // Ten significant digits ("%.10g"), without line-end translation.
  t_fileTextWrite& operator<<(double value);
  void NewLine();
  // Formats up to 1,023 units (engine printf) and appends them untranslated.
  int Printf(const char16_t* format, ...);
  void WriteRaw(const unsigned char* data, unsigned long n);

  // Replaces the file at path by FF FE and the text (side file, sync,
  // rename); the buffer is released on success and kept on failure.
  bool Close(t_error& err, const t_path& path, const void* unused);
  // Drops the text without writing it.
  bool Close(t_error& err);

  unsigned int GetSaveBufSize() const { return m_length + 2; }
  // Copies FF FE and the text into out when size allows (size = the bytes
  // needed either way) and then releases the buffer; false when too small.
  bool SaveToMem(void* out, unsigned long& size);

 private:
  void AppendUnits(const char16_t* units, size_t count);
  void AppendAscii(const char* text, size_t count);
  void ReleaseBuffer();

  unsigned char* m_buf = nullptr;
  unsigned long m_capacity = 0;
  unsigned long m_length = 0;  // bytes
  bool m_lost = false;         // an append found no memory: writing fails
};

class t_txtAsUnicode {
 public:
  t_txtAsUnicode() = default;
  t_txtAsUnicode(const t_txtAsUnicode&) = delete;
  t_txtAsUnicode& operator=(const t_txtAsUnicode&) = delete;
  ~t_txtAsUnicode() { close(); }

  // Opens the file and reads its byte-order mark; false (nothing open) when
  // the file cannot be opened or is empty.
  bool open(const char16_t* path);
  // -1 UTF-16LE (FF FE), -2 UTF-16BE (FE FF), 65001 UTF-8 (EF BB BF), each
  // with its mark length; else 936 and mark length 0. Null bytes: 0.
  static int GetCodePage(const unsigned char* bytes, int& markLength);
  // The next line with its line feed, zero-terminated in buf (size units);
  // a longer line comes in parts. Null at the end of the file or on failure.
  char16_t* gets(char16_t* buf, unsigned long size);
  FILE* getPF() { return m_fp; }
  void close();

 private:
  char16_t* GetsUtf16(char16_t* buf, unsigned long size);

  FILE* m_fp = nullptr;
  bool m_unicode = false;  // UTF-16, little-endian unless m_codePage is -2
  int m_codePage = 0;
};
