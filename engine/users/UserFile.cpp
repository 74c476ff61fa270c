/*
 * Holds a file's plaintext image and moves it to and from its encrypted on-disk form. Save asks
 * the subclass for its image (Property2Data), sizes and fills the output with EncMem, and writes
 * it through a backup writer. Load reads the file, sizes and decrypts it with DecMem, takes the
 * buffer over as m_data and asks the subclass to parse it (Data2Property). The layout is a random
 * one-block vector, an encrypted header block, an optional encrypted digest block, then the image
 * padded to whole blocks. All of it is chained through one running vector under a 128-bit key.
 */
#include "users/UserFile.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "base/n_crypto.h"
#include "base/t_file.h"

namespace {

constexpr unsigned char c_aMarker[4] = {'U', 's', 'e', 'r'};
constexpr int c_headerEnd = 32;  // vector and header
constexpr unsigned char c_checkSumBit = 1;

struct t_freeDeleter {
  void operator()(unsigned char* p) const { std::free(p); }
};
using t_buffer = std::unique_ptr<unsigned char[], t_freeDeleter>;

t_buffer AllocBuffer(int size) {
  // Never asks malloc for 0 bytes, so an empty result still gets a non-null buffer, distinct from
  // failure.
  return t_buffer(static_cast<unsigned char*>(std::malloc(static_cast<std::size_t>(size > 0 ? size : 1))));
}

}  // namespace

UserFile::~UserFile() { DestroyData(); }

void UserFile::SetPasswd(const unsigned char* key) { std::memcpy(m_key, key, c_keySize); }

void UserFile::Init(const t_path& path, const unsigned char* key) {
  SetFileName(path);
  SetPasswd(key);
}

const unsigned char* UserFile::GetData(int* length) const {
  if (length != nullptr) *length = m_length;
  return m_data;
}

void UserFile::SetData(const void* data, int length) {
  DestroyData();
  // A negative length leaves the object with no image.
  if (length < 0) return;
  const int size = Ceil(length, c_block);
  // Rounded up to whole blocks and zero-filled, so an image of one block plus a byte takes two
  // blocks; an empty image still gets one block.
  auto* image = static_cast<unsigned char*>(std::calloc(static_cast<std::size_t>(size > 0 ? size : c_block), 1));
  if (image == nullptr) return;
  if (length != 0) std::memcpy(image, data, static_cast<std::size_t>(length));
  m_data = image;
  m_length = length;
}

void UserFile::DestroyData() {
  std::free(m_data);
  m_data = nullptr;
  m_length = 0;
}

int UserFile::EncMem(unsigned char* out, int capacity, const unsigned char* in, int length) {
  const int padded = Ceil(length, c_block);
  // With a null out only the size is returned. An image of one and a half blocks pads to 2, plus
  // vector, header and digest, for 5 blocks.
  const int size = padded + c_headerEnd + (m_checkSum ? c_block : 0);
  if (out == nullptr) return size;
  if (capacity < size) return -1;

  n_crypto::aes_key_st schedule;
  n_crypto::SetEncKeySym(&schedule, m_key, 128);
  unsigned char chain[c_block];
  // A fresh random vector per save makes the same image encrypt differently each time.
  n_crypto::Random(out, c_block);
  std::memcpy(chain, out, c_block);

  unsigned char header[c_block] = {};
  std::memcpy(header, c_aMarker, sizeof c_aMarker);
  // Only the remainder is stored; 0 means the last block is full or the image is empty.
  header[4] = static_cast<unsigned char>(length % c_block);
  header[5] = m_checkSum ? c_checkSumBit : 0;
  // chain carries on from each call to the next, so header, digest and data must be encrypted, and
  // later decrypted, in exactly this order.
  n_crypto::EncSym(chain, out + c_block, header, c_block, &schedule);

  unsigned char* pos = out + c_headerEnd;
  if (m_checkSum) {
    unsigned char digest[c_block];
    // The digest covers the unpadded image only.
    n_crypto::Hash(digest, in, static_cast<unsigned long>(length));
    n_crypto::EncSym(chain, pos, digest, c_block, &schedule);
    pos += c_block;
  }
  if (length != 0) std::memcpy(pos, in, static_cast<std::size_t>(length));
  std::memset(pos + length, 0, static_cast<std::size_t>(padded - length));
  n_crypto::EncSym(chain, pos, pos, static_cast<unsigned long>(padded), &schedule);
  return size;
}

int UserFile::DecMem(unsigned char* out, int capacity, const unsigned char* in, int size) {
  // A file holding only the vector and header, or less, is refused.
  if (size <= c_headerEnd) return -1;
  int length = size - c_headerEnd - (m_checkSum ? c_block : 0);
  // Only whole blocks follow the header; anything else is damage.
  if (length < 0 || length % c_block != 0) return -1;
  if (out == nullptr) return length;
  if (capacity < length) return -1;

  n_crypto::aes_key_st schedule;
  n_crypto::SetDecKeySym(&schedule, m_key, 128);
  unsigned char chain[c_block];
  std::memcpy(chain, in, c_block);
  unsigned char header[c_block];
  n_crypto::DecSym(chain, header, in + c_block, c_block, &schedule);
  // A wrong key or damaged header fails the marker check.
  if (std::memcmp(header, c_aMarker, sizeof c_aMarker) != 0 || header[4] > c_block) return -1;
  // The header must describe the layout this reader expects.
  const bool hasDigest = (header[5] & c_checkSumBit) != 0;
  if (hasDigest != m_checkSum) return -1;
  // A partial last block is claimed but no data block exists.
  if (header[4] != 0 && length == 0) return -1;

  const unsigned char* pos = in + c_headerEnd;
  unsigned char stored[c_block] = {};
  if (hasDigest) {
    n_crypto::DecSym(chain, stored, pos, c_block, &schedule);
    pos += c_block;
  }
  n_crypto::DecSym(chain, out, pos, static_cast<unsigned long>(length), &schedule);
  // Trims the padding: with 2 data blocks and a remainder of 5, length becomes one block plus 5
  // bytes.
  if (header[4] != 0) length = length - c_block + header[4];
  if (m_checkSum) {
    unsigned char digest[c_block];
    n_crypto::Hash(digest, out, static_cast<unsigned long>(length));
    // A mismatch rejects the file even when the marker happened to decrypt correctly.
    if (!n_crypto::IsEqual(digest, stored)) return -1;
  }
  return length;
}

bool UserFile::Load(t_error& err, t_mutex::t_locker&) {
  // Cleared first, so a failed load never leaves the previous image in place.
  DestroyData();
  DestroyProperty();
  t_fileBufRead file;
  if (!file.Open(err, m_path)) return err(u"UserFile::Load 打开文件失败:%s", m_path.sz());
  const int size = static_cast<int>(file.GetFileSize());
  // Checked both as unsigned and after the cast to int, so a file too large for int is refused.
  if (file.GetFileSize() <= static_cast<unsigned int>(c_headerEnd) || size < 0) {
    return err(u"UserFile::Load 文件格式错误:%s", m_path.sz());
  }
  // First pass sizes the plaintext, second pass decrypts into a buffer of exactly that size.
  const int need = DecMem(nullptr, 0, file.GetBuffer(), size);
  if (need < 0) return err << u"UserFile::Load 数据格式错误:读取长度失败";
  t_buffer image = AllocBuffer(need);
  if (image == nullptr) return err(u"UserFile::Load 分配内存失败,大小:%d", need);
  const int length = DecMem(image.get(), need, file.GetBuffer(), size);
  if (length < 0) return err << u"UserFile::Load 数据格式错误:文件内容损坏";
  // The buffer passes to m_data only after decryption succeeded; on any earlier return t_buffer
  // frees it.
  m_data = image.release();
  m_length = length;
  if (!Data2Property()) return err << u"UserFile::Load 数据格式错误:数据非法";
  return true;
}

bool UserFile::Save(t_error& err, t_mutex::t_locker&) {
  Property2Data();
  const int size = EncMem(nullptr, 0, m_data, m_length);
  if (size < 0) return err << u"UserFile::Save 文件大小计算错误";
  t_buffer bytes = AllocBuffer(size);
  if (bytes == nullptr || EncMem(bytes.get(), size, m_data, m_length) < 0) {
    return err << u"UserFile::Save 数据格式错误";
  }
  t_fileBakWrite file;
  // Written through the backup writer and only then closed onto m_path, so a failed write does not
  // replace the file.
  if (!file.Write(err, bytes.get(), static_cast<unsigned long>(size))) return err << u"UserFile::Save 写入文件错误";
  if (!file.Close(err, m_path)) return err(u"UserFile::Save 文件无法打开:%s", m_path.sz());
  m_path.SetLowLabel();
  return true;
}
