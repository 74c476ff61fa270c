/*
 * Writes a buffer to disk followed by a check block and the block's 4-byte size, and reads such a
 * file back with verification. t_fileBufferWrite::Close digests the content,
 * t_fileBufferHeader::Fill builds the block, and both go after the content before the inherited
 * Close puts the file on disk. t_fileBufferRead::Open either takes the file whole or reads the
 * trailing size and block first. It checks the block with SetHeaderData and only then loads and
 * digests the content with CheckContent.
 */
#include "base/t_fileBuffer.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "base/n_byteCoding.h"
#include "base/n_crypto.h"
#include "base/t_path.h"

namespace {

// Field offsets inside the check block.
constexpr unsigned int kVersionAt = 0;
constexpr unsigned int kMagicAt = 4;
// The content digest occupies bytes 8 to 24, where the length field begins, so kDigestSize must
// not exceed 16 or the fields would overlap.
constexpr unsigned int kContentDigestAt = 8;
constexpr unsigned int kContentLengthAt = 24;
constexpr unsigned int kBlockDigestAt = 28;

}  // namespace

t_fileBufferHeader::t_block::t_block() { std::memset(m_bytes, 0, sizeof m_bytes); }

unsigned int t_fileBufferHeader::t_block::GetVersion() const { return n_byteCoding::Get32(m_bytes + kVersionAt); }

unsigned int t_fileBufferHeader::t_block::GetContentLength() const {
  return n_byteCoding::Get32(m_bytes + kContentLengthAt);
}

// The candidate's own digest and its version are both checked before anything is copied, so on
// failure this block keeps its old bytes.
bool t_fileBufferHeader::t_block::Copy(t_error& err, const t_block* other) {
  unsigned char digest[n_crypto::kDigestSize];
  n_crypto::Hash(digest, other->m_bytes, GetSizeInMd5());
  if (!n_crypto::IsEqual(digest, other->m_bytes + kBlockDigestAt)) return err << u"自验证失败";
  if (other->GetVersion() != kVersion) return err << u"版本不匹配";
  std::memcpy(m_bytes, other->m_bytes, kSize);
  return true;
}

void t_fileBufferHeader::Fill(const unsigned char* contentDigest, unsigned long n) {
  // The block is zeroed first so that bytes no field covers are predictable. The block digest is
  // computed last, over fields that are already filled.
  m_block = t_block();
  unsigned char* b = m_block.m_bytes;
  n_byteCoding::Set32(b + kVersionAt, t_block::kVersion);
  n_byteCoding::Set32(b + kMagicAt, t_block::kMagic);
  std::memcpy(b + kContentDigestAt, contentDigest, n_crypto::kDigestSize);
  n_byteCoding::Set32(b + kContentLengthAt, static_cast<unsigned int>(n));
  n_crypto::Hash(b + kBlockDigestAt, b, t_block::GetSizeInMd5());
}

void t_fileBufferHeader::Calc(const unsigned char* data, unsigned long n) {
  unsigned char digest[n_crypto::kDigestSize];
  n_crypto::Hash(digest, data, n);
  Fill(digest, n);
}

bool t_fileBufferHeader::SetHeaderData(t_error& err, const unsigned char* data, unsigned long n,
                                       unsigned int contentLength) {
  // The block is copied into a temporary first, so a rejected block leaves m_block as it was. The
  // stored length must then match the length taken from the file size.
  if (n != t_block::kSize) return err << u"验证校验头信息失败：大小不正确";
  t_block read;
  std::memcpy(read.m_bytes, data, t_block::kSize);
  if (!m_block.Copy(err, &read)) return err << u"验证校验头信息失败";
  if (m_block.GetContentLength() != contentLength) return err << u"数据大小不一致";
  return true;
}

bool t_fileBufferHeader::CheckContent(t_error& err, const unsigned char* data, unsigned long n) const {
  if (n != m_block.GetContentLength()) return err << u"数据大小错误";
  unsigned char digest[n_crypto::kDigestSize];
  n_crypto::Hash(digest, data, n);
  if (!n_crypto::IsEqual(digest, m_block.GetContentDigest())) return err << u"校验和计算错误";
  return true;
}

bool t_fileBufferWrite::Seek(t_error& err, unsigned int p) {
  const unsigned int used = GetCurrentSize() + GetRemain();
  if (p <= used) return t_fileBufWrite::Seek(err, p);
  // Moving past the end grows the buffer and then fills the gap by writing zeros in chunks. With
  // 100 bytes used and p = 10000, it writes 4096, 4096 and 1708 bytes, which leaves the position
  // at 10000.
  if (!ReallocBuffer(err, p)) return err << u"分配内存失败";
  // The gap becomes zero bytes rather than whatever the buffer held, so no
  // stale memory can reach the file.
  static const unsigned char kZeros[4096] = {};
  if (!t_fileBufWrite::Seek(err, used)) return false;
  for (unsigned int at = used; at < p;) {
    const unsigned int n = std::min<unsigned int>(sizeof kZeros, p - at);
    if (!Write(err, kZeros, n)) return false;
    at += n;
  }
  return true;
}

bool t_fileBufferWrite::Close(t_error& err, const t_path& path) {
  // The content is digested by reading it back in pieces; the block then
  // goes after everything written, wherever the position was left.
  const unsigned int used = GetCurrentSize() + GetRemain();
  n_crypto::MD5state_st state;
  unsigned char piece[16384];
  // After the read-back loop the position equals used, so the block and its size are appended at
  // the end.
  if (!t_fileBufWrite::Seek(err, 0)) return false;
  for (unsigned int at = 0; at < used;) {
    const unsigned int n = std::min<unsigned int>(sizeof piece, used - at);
    if (!Read(err, piece, n)) return false;
    n_crypto::HashUpdate(state, piece, n);
    at += n;
  }
  unsigned char digest[n_crypto::kDigestSize];
  n_crypto::HashFinal(digest, state);
  t_fileBufferHeader header;
  header.Fill(digest, used);

  if (!Write(err, header.GetHeaderData(), header.GetHeaderSize())) return err << u"写文件失败 - 校验数据";
  if (!WriteDword(err, header.GetHeaderSize())) return err << u"写文件失败 - 校验长度";
  return t_fileBufWrite::Close(err, path);
}

bool t_fileBufferRead::Open(t_error& err, const t_path& path, const void*, t_verify v) {
  m_content.reset();
  m_length = 0;
  m_pos = 0;
  t_fileRead file;
  if (!file.Open(err, path)) {
    // When the target cannot be opened, the side file from an unfinished replace is tried. Reset
    // then drops the first failure.
    if (!file.Open(err, t_path(path, u".zvbak"))) return err << u"打开文件失败";
    err.Reset();
  }
  return v == e_wholeFile ? LoadWhole(err, file) : LoadVerified(err, file);
}

bool t_fileBufferRead::LoadWhole(t_error& err, t_fileRead& file) {
  const unsigned int size = file.GetSize();
  // At least one byte is allocated, so an empty file still gets a buffer. In this mode the check
  // block stays part of the content.
  std::unique_ptr<unsigned char[]> content(new (std::nothrow) unsigned char[std::max(size, 1u)]);
  if (!content || !file.Read(err, content.get(), size)) return err << u"打开文件失败";
  m_content = std::move(content);
  m_length = size;
  return true;
}

// The block at the end is read and verified first, so a bad file costs no
// allocation of its content size.
bool t_fileBufferRead::LoadVerified(t_error& err, t_fileRead& file) {
  const unsigned int size = file.GetSize();
  if (size < 4) return err << u"打开文件失败 - 文件太小";
  if (!file.Seek(err, size - 4)) return err << u"打开文件失败";
  unsigned int blockSize = 0;
  if (!file.ReadDword(err, blockSize)) return err << u"打开文件失败: 读校验头大小";
  // This rejects a size that would make length negative. For a 1000-byte file, blockSize may be at
  // most 996, giving length = 996 - blockSize.
  if (blockSize > size - 4) return err << u"打开文件失败: 校验头大小错误";
  const unsigned int length = size - 4 - blockSize;
  if (!file.Seek(err, length)) return err << u"打开文件失败";

  // Only a block of the right size is read; SetHeaderData refuses any other
  // size before it looks at the bytes.
  unsigned char block[t_fileBufferHeader::t_block::kSize] = {};
  if (blockSize == sizeof block && !file.Read(err, block, blockSize)) return false;
  t_fileBufferHeader header;
  if (!header.SetHeaderData(err, block, blockSize, length)) return err << u"打开文件失败: 校验错误";

  std::unique_ptr<unsigned char[]> content(new (std::nothrow) unsigned char[std::max(length, 1u)]);
  if (!content) return err << u"打开文件失败";
  if (!file.Seek(err, 0)) return err << u"打开文件失败";
  if (!file.Read(err, content.get(), length)) return false;
  if (!header.CheckContent(err, content.get(), length)) return err << u"打开文件失败: 校验错误";
  m_content = std::move(content);
  m_length = length;
  return true;
}

bool t_fileBufferRead::Read(t_error& err, unsigned char* dst, unsigned long n) {
  // The bound is checked against GetRemain before m_pos changes, so a failed read leaves the
  // position unchanged.
  if (n > GetRemain()) return err << u"读文件越界: " << static_cast<unsigned int>(m_pos + n) << u"字节";
  if (n > 0) std::memcpy(dst, m_content.get() + m_pos, n);
  m_pos += static_cast<unsigned int>(n);
  return true;
}

bool t_fileBufferRead::Seek(t_error& err, unsigned int p) {
  // Seeking to exactly m_length is allowed and puts the position at the end.
  if (p > m_length) return err << u"文件访问越界: " << p << u"字节";
  m_pos = p;
  return true;
}
