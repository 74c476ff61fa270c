/*
 * Loads the fixed header of a zcel file into a plain SCDFileHeader, terminates its texts, and
 * rejects unknown magic numbers and counts the body cannot hold. It then takes an MD5 of the body
 * to compare with the stored digest. Open clears the opened state first, so a failed call leaves
 * IsOpened false; ScdIsValid reuses the header from the last Open.
 */
#include "cell/ScdHeadMgr.h"

#include <cstring>

#include "base/n_crypto.h"

namespace {

constexpr const char16_t* c_szReadHeadFailed = u"读细胞词库文件头失败";

// MD5 of everything from the reader's position to the end of the file, in
// reads of at most 1,024 bytes.
template <typename TReader>
bool DigestRest(t_error& err, TReader& file, unsigned char* digest) {
  n_crypto::MD5state_st state;
  n_crypto::HashInit(state);
  unsigned char chunk[1024];
  // The chunk is the smaller of what remains and 1,024 bytes: a 2,500-byte body is read as 1,024,
  // 1,024 and 452.
  while (file.GetRemain() > 0) {
    const unsigned int n = file.GetRemain() < sizeof chunk ? file.GetRemain() : sizeof chunk;
    if (!file.Read(err, chunk, n)) return false;
    n_crypto::HashUpdate(state, chunk, n);
  }
  n_crypto::HashFinal(digest, state);
  return true;
}

}  // namespace

ScdHeadMgr::ScdHeadMgr() {
  std::memset(&m_header, 0, sizeof m_header);
  std::memset(m_id, 0, sizeof m_id);
}

bool ScdHeadMgr::Open(t_error& err, const t_path& path) {
  t_fileBufRead file;
  if (!file.Open(err, path)) return err << u"无法打开细胞词库";
  return Open(err, file);
}

bool ScdHeadMgr::Open(t_error& err, t_fileBufRead& file) {
  m_fileSize = file.GetFileSize();
  m_opened = false;
  m_bodyMatches = false;
  if (!file.Seek(err, 0) || !file.Read(err, reinterpret_cast<unsigned char*>(&m_header), SCDFileHeader::c_size))
    return err << c_szReadHeadFailed;
  m_header.TerminateTexts();
  std::memcpy(m_id, m_header.id, sizeof m_header.id);
  m_id[SCDFileHeader::c_idUnits] = 0;
  if (!SCDFileHeader::IsMagicNumberValid_S(m_header))
    return err << u"不识别的细胞词库格式。可能是您的输入法版本太低，或者词库损坏。建议您将输入法更新最新版本，"
                  u"或者通过可靠来源重新获取细胞词库。";
  if (!m_header.CountsFit(m_fileSize - SCDFileHeader::c_size)) return false;
  unsigned char digest[n_crypto::kDigestSize];
  if (!DigestRest(err, file, digest)) return err << c_szReadHeadFailed;
  m_bodyMatches = std::memcmp(digest, m_header.md5, sizeof digest) == 0;
  m_opened = true;
  // The digest pass left the reader at the end of the file; this returns it to the first byte
  // after the header.
  if (!file.Seek(err, SCDFileHeader::c_size)) err << c_szReadHeadFailed;
  return true;
}

bool ScdHeadMgr::ScdIsValid(t_error& err, t_fileRead& file) {
  if (!file.Seek(err, SCDFileHeader::c_size)) return false;
  unsigned char digest[n_crypto::kDigestSize];
  const bool read = DigestRest(err, file, digest);
  // Seeks back after the digest even when reading failed, and compares against the digest in the
  // header Open loaded, not this file's own.
  file.Seek(err, SCDFileHeader::c_size);
  return read && std::memcmp(digest, m_header.md5, sizeof digest) == 0;
}
