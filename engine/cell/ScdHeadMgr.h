// Reader of the header of a zcel cell dictionary: loads and checks the
// 5,440-byte header and offers its id, texts, version and word count. One
// object per file examined, owned by its caller, used on one thread.
#pragma once

#include <cstdint>

#include "base/t_error.h"
#include "base/t_file.h"
#include "base/t_path.h"
#include "cell/SCDFileHeader.h"

class ScdHeadMgr {
 public:
  ScdHeadMgr();

  // Loads the whole file, then checks its header as below.
  bool Open(t_error& err, const t_path& path);
  // Checks the header of a loaded file: length, magic number, counts (none
  // negative, none beyond what the body can hold), and a readable body.
  // The stored digest is not compared. On success the reader is positioned
  // after the header.
  bool Open(t_error& err, t_fileBufRead& file);
  // The body's digest equals the one stored in the header (loaded by Open).
  bool ScdIsValid(t_error& err, t_fileRead& file);
  // The same for the file that Open last checked, from the digest it took.
  bool BodyMatchesDigest() const { return m_opened && m_bodyMatches; }

  // Texts of the header, each zero-terminated within its field. The id keeps
  // all 32 units of its field.
  const char16_t* GetID() const { return m_id; }
  const char16_t* GetName() const { return m_header.name; }
  const char16_t* GetType() const { return m_header.type; }
  const char16_t* Enumernate() const { return m_header.examples; }
  int GetVersion() const { return m_header.contentVersion; }
  // Grouped and flat words; bounded by the body of an opened file.
  int GetWordCount() const {
    const int64_t n = m_header.GetWordCount();
    return n > INT32_MAX ? INT32_MAX : static_cast<int>(n);
  }
  const unsigned char* GetMd5() const { return m_header.md5; }
  const SCDFileHeader& GetHeader() const { return m_header; }
  bool IsOpened() const { return m_opened; }
  unsigned int GetFileSize() const { return m_fileSize; }

 private:
  SCDFileHeader m_header;
  char16_t m_id[SCDFileHeader::c_idUnits + 1];
  unsigned int m_fileSize = 0;
  bool m_opened = false;
  bool m_bodyMatches = false;
};
