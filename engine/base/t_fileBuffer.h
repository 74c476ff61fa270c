// Checked data files: the content, a 44-byte check block carrying MD5
// digests of the content and of the block itself, then the block's length
// (the 32-bit value 44). All integers little-endian:
//
//   offset  size  field
//   0       N     content
//   N       4     version, 1
//   N+4     4     magic 0x0132665E (not examined by readers)
//   N+8     16    MD5 of the content
//   N+24    4     content length N
//   N+28    16    MD5 of the 28 bytes at N .. N+27
//   N+44    4     block length, 44
//
// t_fileBufferWrite builds the content in memory and replaces the file
// through a side file; t_fileBufferRead loads a file, verifying it or not,
// and serves the content as a byte stream. Each object belongs to one
// thread at a time; callers sharing a file between processes hold a lock.
#pragma once

#include <memory>

#include "base/t_byteStream.h"
#include "base/t_error.h"
#include "base/t_file.h"

class t_path;

// Computes and verifies the check block.
class t_fileBufferHeader {
 public:
  // The 44 block bytes as they lie in the file; zero-filled at construction.
  class t_block {
   public:
    static constexpr unsigned int kSize = 44;
    static constexpr unsigned int kVersion = 1;
    static constexpr unsigned int kMagic = 0x0132665E;

    t_block();
    // The leading part covered by the block digest.
    static constexpr unsigned int GetSizeInMd5() { return 28; }
    // Takes other over after checking its block digest, then its version.
    bool Copy(t_error& err, const t_block* other);

    unsigned int GetVersion() const;
    unsigned int GetContentLength() const;
    const unsigned char* GetContentDigest() const { return m_bytes + 8; }
    const unsigned char* Data() const { return m_bytes; }

   private:
    friend class t_fileBufferHeader;
    unsigned char m_bytes[kSize];
  };

  // A fresh block for n content bytes.
  void Calc(const unsigned char* data, unsigned long n);
  const unsigned char* GetHeaderData() const { return m_block.Data(); }
  unsigned int GetHeaderSize() const { return t_block::kSize; }
  // Verifies a block read from a file (size, block digest, version) and
  // takes it over; its content length must be contentLength.
  bool SetHeaderData(t_error& err, const unsigned char* data, unsigned long n, unsigned int contentLength);
  // n bytes of content match the block's length and content digest.
  bool CheckContent(t_error& err, const unsigned char* data, unsigned long n) const;

 private:
  friend class t_fileBufferWrite;
  // A fresh block from the content digest and length.
  void Fill(const unsigned char* contentDigest, unsigned long n);

  t_block m_block;
};

// Writer of a checked data file: the buffered writer of t_file.h, whose
// Close appends the check block and its length before it replaces the file.
class t_fileBufferWrite : public t_fileBufWrite {
 public:
  // Positions up to the written length move the position. A position past
  // it grows the buffer and fills the gap with zero bytes, which then count
  // as written.
  bool Seek(t_error& err, unsigned int p);
  // Appends the check block over everything written and the value 44, then
  // writes "<path>.zvbak" and moves it over path. After a failure the
  // writer is only destroyed.
  bool Close(t_error& err, const t_path& path);
};

// Reader of a checked data file.
class t_fileBufferRead : public t_byteStreamRead {
 public:
  enum t_verify {
    e_verifyBlock = 0,  // verify the check block, serve the content before it
    e_wholeFile = 1,    // serve the whole file, no check block looked for
  };

  t_fileBufferRead() = default;
  t_fileBufferRead(const t_fileBufferRead&) = delete;
  t_fileBufferRead& operator=(const t_fileBufferRead&) = delete;

  // Loads the content. When the file cannot be opened, "<path>.zvbak" is
  // read instead (a writer in another process may be between removing the
  // old file and moving the new one in); a file that opens but proves bad
  // fails. The pointer is not used. The file is closed before Open returns.
  bool Open(t_error& err, const t_path& path, const void* unused, t_verify v);
  bool Read(t_error& err, unsigned char* dst, unsigned long n) override;
  bool Seek(t_error& err, unsigned int p);
  bool Eof() const { return m_pos == m_length; }
  unsigned int GetRemain() const { return m_length - m_pos; }
  // The content length; 0 before a successful Open.
  unsigned int GetFileSize() const { return m_length; }

 private:
  bool LoadVerified(t_error& err, t_fileRead& file);
  bool LoadWhole(t_error& err, t_fileRead& file);

  std::unique_ptr<unsigned char[]> m_content;
  unsigned int m_length = 0;
  unsigned int m_pos = 0;
};
