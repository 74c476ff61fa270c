// The engine's files over the C library's buffered streams:
//   t_file          an open stream and the name it was opened with;
//   t_fileRead      t_file + byte stream with exact-length reads;
//   t_fileWrite     t_file + byte stream with exact-length writes;
//   t_fileBufRead   the whole file loaded at Open, read as a byte stream;
//   t_fileBufWrite  a growing memory buffer that Close puts on disk by
//                   writing "<path>.zvbak", syncing it and renaming it over
//                   the target, so the target is only ever a complete copy;
//   t_fileBakWrite  the same through one more side name, "<path>.wtm".
// Each object belongs to one thread at a time; nothing here locks. Sizes
// and positions are 32-bit byte counts.
#pragma once

#include <cstdio>
#include <initializer_list>
#include <span>

#include "base/t_byteStream.h"
#include "base/t_error.h"
#include "base/t_path.h"

class t_file {
 public:
  enum t_mode : int {
    e_modeRead = 0,       // "rb": an existing file
    e_modeWrite = 1,      // "wb": create or truncate
    e_modeReadWrite = 2,  // "wb+": create or truncate, read and write
    e_modeAppend = 3,     // "ab+": append, read
  };
  static const char16_t* const c_aModeList[4];

  t_file() = default;
  t_file(const t_file&) = delete;
  t_file& operator=(const t_file&) = delete;
  virtual ~t_file();

  // Opens the path in the mode of c_aModeList; an unknown mode fails.
  bool Open(t_error& err, const t_path& path, t_mode mode);
  // Reads up to n bytes; fails only when none could be read (n 0 succeeds).
  bool Read(t_error& err, unsigned char* buf, unsigned long n, unsigned int* got);
  // Writes n bytes; a short write is the caller's to detect through put.
  bool Write(t_error& err, const unsigned char* data, unsigned long n, unsigned int* put);
  bool Flush(t_error& err);
  // Flushes the stream and forces its data to the disk; false when either fails.
  bool Sync(t_error& err);
  bool Seek(t_error& err, unsigned int offset);
  // The stream's size in bytes; the position is left where it was.
  unsigned long GetFileSize() const;
  void Close();
  const char16_t* GetFilename() const { return m_path.sz(); }
  bool IsOpen() const { return m_fp != nullptr; }

 private:
  FILE* m_fp = nullptr;
  t_path m_path;
};

class t_fileRead : public t_file, public t_byteStreamRead {
 public:
  // The largest file Open takes: files of 4 GiB or more are refused.
  static constexpr unsigned long long c_maxSize = 0xFFFFFFFFull;
  // Opens read-only and takes the size (at most c_maxSize).
  bool Open(t_error& err, const t_path& path);
  // Exactly n bytes or failure.
  bool Read(t_error& err, unsigned char* buf, unsigned long n) override;
  // Offsets up to the size (inclusive).
  bool Seek(t_error& err, unsigned int offset);
  unsigned int GetRemain() const { return m_size - m_pos; }
  bool Eof() const { return GetRemain() == 0; }
  unsigned int GetSize() const { return m_size; }

 private:
  unsigned int m_size = 0;
  unsigned int m_pos = 0;
};

class t_fileWrite : public t_file, public t_byteStreamWrite {
 public:
  bool Open(t_error& err, const t_path& path, t_mode mode);
  // Exactly n bytes or failure.
  bool Write(t_error& err, const unsigned char* data, unsigned long n) override;

  // Replaces the file at path by the concatenation of parts: writes them to
  // "<path>.zvbak", syncs it and moves it over path. The side file is made
  // new (never opened through a link); whatever stood under its name is
  // moved as it is into the "Backup" folder beside it, never removed, and
  // when it cannot be moved nothing is written. The side file made here is
  // removed when it could not be completely written or moved. Shared by
  // every writer that replaces a whole file.
  static bool WriteReplacing(t_error& err, const t_path& path,
                             std::initializer_list<std::span<const unsigned char>> parts);
};

class t_fileBufRead : public t_byteStreamRead {
 public:
  t_fileBufRead() = default;
  t_fileBufRead(const t_fileBufRead&) = delete;
  t_fileBufRead& operator=(const t_fileBufRead&) = delete;
  ~t_fileBufRead() override;

  // Loads the whole file; the file is closed before Open returns.
  bool Open(t_error& err, const t_path& path);
  bool Read(t_error& err, unsigned char* buf, unsigned long n) override;
  bool Seek(t_error& err, unsigned int p);
  bool Eof() const { return m_pos == m_size; }
  unsigned int GetRemain() const { return m_size - m_pos; }
  unsigned int GetFileSize() const { return m_size; }
  // The loaded bytes, owned by this object.
  const unsigned char* GetBuffer() const { return m_buf; }

 private:
  unsigned char* m_buf = nullptr;
  unsigned int m_size = 0;
  unsigned int m_pos = 0;
};

class t_fileBufWrite : public t_byteStreamWrite, public t_byteStreamRead {
 public:
  // The buffer starts with room for 64 KiB and never grows past 64 MiB.
  static constexpr unsigned int kInitialCapacity = 0x10000;
  static constexpr unsigned int kCapacityLimit = 0x6400000;

  t_fileBufWrite();
  t_fileBufWrite(const t_fileBufWrite&) = delete;
  t_fileBufWrite& operator=(const t_fileBufWrite&) = delete;
  ~t_fileBufWrite() override;

  // Grows the buffer by doubling until it holds need bytes; fails, leaving
  // everything unchanged, when that would pass kCapacityLimit.
  bool ReallocBuffer(t_error& err, unsigned long need);
  bool Write(t_error& err, const unsigned char* data, unsigned long n) override;
  // Reads back what was written.
  bool Read(t_error& err, unsigned char* buf, unsigned long n) override;
  bool Seek(t_error& err, unsigned int p);
  unsigned int GetRemain() const { return m_used - m_pos; }
  unsigned int GetCurrentSize() const { return m_pos; }
  // Puts the written bytes on disk under path (see the file comment). On
  // success the buffer is released; on failure it stays for another try.
  bool Close(t_error& err, const t_path& path);

 private:
  unsigned char* m_buf = nullptr;
  unsigned int m_capacity = 0;
  unsigned int m_used = 0;
  unsigned int m_pos = 0;
};

class t_fileBakWrite : public t_fileBufWrite {
 public:
  static const char16_t* const c_szTempFileSuffix;  // ".wtm"

  // Writes "<path>.wtm" as t_fileBufWrite::Close does, then moves it over
  // path. A failed final move fails; the data then stays in "<path>.wtm".
  bool Close(t_error& err, const t_path& path);
};
