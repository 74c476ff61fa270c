/*
 * Turns bytes into one printable Base64 line and back, with AES in CBC mode under the key and
 * vector from t_cryptKeys. The constructor sets both key schedules once, so each const call only
 * reads them. EncodeAs and DecodeFrom do all the work, and the public Encode and Decode overloads
 * only convert between 8-bit text, UTF-16LE bytes and the plain buffer. decryptBin uses an object
 * without the random prefix to turn a file of such lines into one binary file through
 * t_fileBufWrite.
 */
#include "base/t_cryptText.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/crt.h"
#include "base/t_cryptKeys.h"
#include "base/t_file.h"
#include "base/t_path.h"
#include "base/t_singleton.h"

namespace {

constexpr unsigned long kBlock = n_crypto::kAesBlockSize;

struct CryptFreeDeleter {
  void operator()(void* p) const { std::free(p); }
};
template <typename T>
using CryptMallocPtr = std::unique_ptr<T, CryptFreeDeleter>;

template <typename T>
T* Allocate(unsigned long count) {
  // count * sizeof(T) is not checked for overflow, and the result may be null, which every caller
  // tests.
  return static_cast<T*>(std::malloc(count * sizeof(T)));
}

// The first count characters of text, or fewer when it ends earlier.
template <typename Ch>
std::basic_string<Ch> Prefix(const Ch* text, int count) {
  // A negative or zero count leaves n at 0, so the result is empty.
  size_t n = 0;
  while (static_cast<long>(n) < count && text[n] != 0) ++n;
  return std::basic_string<Ch>(text, n);
}

}  // namespace

t_cryptText::t_cryptText(bool randomPrefix) : m_randomPrefix(randomPrefix) {
  n_crypto::SetEncKeySym(&m_encKey, t_cryptKeys::kTextKey, 256);
  n_crypto::SetDecKeySym(&m_decKey, t_cryptKeys::kTextKey, 256);
}

// One CBC chain over [random block] + padded data, then Base64.
template <typename Ch>
Ch* t_cryptText::EncodeAs(const unsigned char* data, unsigned long length) const {
  // With the prefix, the whole ciphertext is one block longer. Because CBC chains through that
  // random block, equal plaintexts give different records.
  const unsigned long prefix = m_randomPrefix ? kBlock : 0;
  // For PKCS #7 padding this is always at least length + 1. For example, 5 bytes pad to 16, and 16
  // bytes pad to 32.
  unsigned long padded = static_cast<unsigned long>(n_crypto::GetPaddingLen(length, kBlock));
  const unsigned long total = prefix + padded;
  CryptMallocPtr<unsigned char> cipher(Allocate<unsigned char>(total));
  if (!cipher) return nullptr;
  if (prefix != 0) n_crypto::Random(cipher.get(), static_cast<int>(prefix));
  // Padding writes behind the random block, so the cipher chain covers prefix and data in one
  // pass. For 5 bytes with the prefix, total is 16 + 16 = 32.
  n_crypto::Padding(cipher.get() + prefix, &padded, data, length, kBlock);

  // EncSym advances the vector it is given, so a fresh copy of kTextIv is taken for each call.
  unsigned char iv[kBlock];
  std::memcpy(iv, t_cryptKeys::kTextIv, kBlock);
  n_crypto::EncSym(iv, cipher.get(), cipher.get(), total, &m_encKey);

  // The extra unit holds the terminator of the Base64 text.
  Ch* text = Allocate<Ch>(static_cast<unsigned long>(n_crypto::GetBase64Len(total)) + 1);
  if (text != nullptr) n_crypto::Encode_Base64(text, cipher.get(), total);
  return text;
}

// Returns the deciphered buffer with the plaintext at its start; the buffer
// is at least one padding byte longer than the plaintext.
template <typename Ch>
unsigned char* t_cryptText::DecodeFrom(const Ch* record, unsigned long& length) const {
  length = 0;
  const unsigned long prefix = m_randomPrefix ? kBlock : 0;
  const int decoded = n_crypto::GetBase64OrgLen(record);
  const auto size = static_cast<unsigned long>(decoded);
  // A record must decode to a positive multiple of the block size, with at least one block after
  // the prefix. With the prefix, that means 32 bytes or more.
  if (decoded <= 0 || size % kBlock != 0 || size < prefix + kBlock) return nullptr;
  CryptMallocPtr<unsigned char> raw(Allocate<unsigned char>(size));
  if (!raw || n_crypto::Decode_Base64(raw.get(), size, record) != decoded) return nullptr;

  unsigned char iv[kBlock];
  std::memcpy(iv, t_cryptKeys::kTextIv, kBlock);
  n_crypto::DecSym(iv, raw.get(), raw.get(), size, &m_decKey);
  unsigned long plain = 0;
  // The padding is checked only on the part after the prefix, since the random block was never
  // padded.
  if (!n_crypto::GetPaddingOrgLen(&plain, raw.get() + prefix, size - prefix, kBlock)) return nullptr;
  // The plaintext is moved to the start of the buffer. The tail keeps the old bytes, so the buffer
  // still reaches past the plaintext.
  if (prefix != 0) std::memmove(raw.get(), raw.get() + prefix, size - prefix);
  length = plain;
  return raw.release();
}

char* t_cryptText::EncodeBin(const unsigned char* data, unsigned long length) const {
  return EncodeAs<char>(data, length);
}

char* t_cryptText::Encode(const char* text) const {
  return EncodeBin(reinterpret_cast<const unsigned char*>(text), std::strlen(text));
}

char16_t* t_cryptText::Encode(const char16_t* text) const {
  const size_t units = std::char_traits<char16_t>::length(text);
  std::vector<unsigned char> bytes(units * 2);
  for (size_t i = 0; i < units; ++i) {
    bytes[2 * i] = static_cast<unsigned char>(text[i]);
    bytes[2 * i + 1] = static_cast<unsigned char>(text[i] >> 8);
  }
  return EncodeAs<char16_t>(bytes.data(), bytes.size());
}

unsigned char* t_cryptText::DecodeBin(const char* record, unsigned long& length) const {
  return DecodeFrom(record, length);
}

unsigned char* t_cryptText::Decode(const char* record) const {
  unsigned long length = 0;
  unsigned char* plain = DecodeFrom(record, length);
  // In bounds because padding leaves at least one byte after the plaintext.
  if (plain != nullptr) plain[length] = 0;
  return plain;
}

unsigned char* t_cryptText::Decode(const char* record, int count) const {
  return Decode(Prefix(record, count).c_str());
}

char16_t* t_cryptText::Decode(const char16_t* record) const {
  unsigned long length = 0;
  unsigned char* plain = DecodeFrom(record, length);
  if (plain == nullptr) return nullptr;
  // UTF-16LE bytes to units in place; the padding leaves room for the zero.
  const unsigned long units = length / 2;
  // Each unit i reads bytes 2i and 2i+1 and then writes over those same two, so no byte is
  // overwritten before it is read. For an even length the padding is even, at least 2 bytes, which
  // gives room for the two-byte zero. For an odd length of 7, units is 3, and the zero goes to
  // bytes 6 and 7, both inside the buffer.
  for (unsigned long i = 0; i <= units; ++i) {
    const char16_t unit = i < units ? static_cast<char16_t>(plain[2 * i] | (plain[2 * i + 1] << 8)) : 0;
    std::memcpy(plain + 2 * i, &unit, sizeof unit);
  }
  return reinterpret_cast<char16_t*>(plain);
}

char16_t* t_cryptText::Decode(const char16_t* record, int count) const { return Decode(Prefix(record, count).c_str()); }

t_cryptText* cryptTextSingleton() {
  return &t_singleton<t_cryptText>::Get([] { return new t_cryptText(true); });
}

bool decryptBin(t_error& err, const char16_t* inPath, const char16_t* outPath) {
  FILE* in = nullptr;
  crt__wfopen_s(&in, inPath, u"rt");
  if (in == nullptr) return err << u"解压二进制文件失败：无法打开文件" << inPath;

  const t_cryptText crypt(false);
  t_fileBufWrite out;
  bool ok = true;
  char line[1024];
  // A line longer than the buffer arrives in pieces, each taken as a line.
  while (std::fgets(line, sizeof line, in) != nullptr) {
    size_t n = std::strlen(line);
    while (n > 0 && (line[n - 1] == '\r' || line[n - 1] == '\n')) line[--n] = 0;
    if (n == 0) continue;
    unsigned long length = 0;
    const CryptMallocPtr<unsigned char> plain(crypt.DecodeBin(line, length));
    // A failed write marks the result false but the loop goes on, and Close still writes what was
    // collected.
    if (!plain) continue;
    if (!out.Write(err, plain.get(), length)) {
      err << u"无法写入解压数据";
      err.Print(true);
      ok = false;
    }
  }
  if (std::fclose(in) != 0) {
    err << u"无法关闭加密文件" << inPath;
    ok = false;
  }
  if (!out.Close(err, t_path(outPath))) {
    err << u"无法关闭解密文件" << outPath;
    ok = false;
  }
  return ok;
}
