/*
 * Provides n_crypto's AES-CBC, MD5, padding and random bytes on OpenSSL's EVP interface and the C
 * library. A key is only raw bytes and a size. Each EncSym or DecSym call builds a fresh EVP
 * cipher context from it, so the chain state lives wholly in the caller's iv. An MD5state_st owns
 * one EVP digest context, and Hash, HashUpdateInt and HashUpdateSz all end in HashUpdate.
 */
#include "base/n_crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>

namespace n_crypto {
namespace {

// Sizes other than 128, 192 and 256 give null, which SetKey reports as -2 and CbcPass takes as
// nothing to do.
const EVP_CIPHER* CbcCipher(int bits) {
  switch (bits) {
    case 128:
      return EVP_aes_128_cbc();
    case 192:
      return EVP_aes_192_cbc();
    case 256:
      return EVP_aes_256_cbc();
    default:
      return nullptr;
  }
}

// Both setters share this because EVP derives round keys for either direction when a pass starts.
// Only the raw key (bits / 8 bytes) and its size are kept, and the size is checked before the
// copy.
int SetKey(aes_key_st* schedule, const void* key, int bits) {
  if (schedule == nullptr || key == nullptr) return -1;
  if (CbcCipher(bits) == nullptr) return -2;
  std::memcpy(schedule->key, key, static_cast<size_t>(bits / 8));
  schedule->bits = bits;
  return 0;
}

struct CipherCtxFree {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};

// One CBC pass over the whole blocks of in. EVP keeps no chain between
// calls, so the chain value travels in iv: it starts the pass and receives
// the last cipher block (written for encryption, read for decryption).
void CbcPass(bool encrypt, unsigned char* iv, void* out, const void* in, unsigned long length,
             const aes_key_st* schedule) {
  const EVP_CIPHER* cipher = schedule != nullptr ? CbcCipher(schedule->bits) : nullptr;
  // Drops a trailing partial block: 40 bytes become 32, and 15 become 0, which returns with iv
  // untouched.
  length -= length % kAesBlockSize;
  if (cipher == nullptr || length == 0) return;
  std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree> ctx(EVP_CIPHER_CTX_new());
  if (!ctx || EVP_CipherInit_ex(ctx.get(), cipher, nullptr, schedule->key, iv, encrypt ? 1 : 0) != 1) return;
  EVP_CIPHER_CTX_set_padding(ctx.get(), 0);

  auto* dst = static_cast<unsigned char*>(out);
  const auto* src = static_cast<const unsigned char*>(in);
  // Taken before the pass: deciphering in place overwrites it.
  unsigned char lastCipher[kAesBlockSize];
  if (!encrypt) std::memcpy(lastCipher, src + length - kAesBlockSize, kAesBlockSize);

  constexpr unsigned long kChunk = 1UL << 30;  // EVP counts in int
  for (unsigned long done = 0; done < length;) {
    // A 1 GiB chunk is a multiple of 16, so no block is split and the one context carries the
    // chain across chunks.
    const unsigned long n = std::min(kChunk, length - done);
    int produced = 0;
    if (EVP_CipherUpdate(ctx.get(), dst + done, &produced, src + done, static_cast<int>(n)) != 1) return;
    done += n;
  }
  std::memcpy(iv, encrypt ? dst + length - kAesBlockSize : lastCipher, kAesBlockSize);
}

int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

}  // namespace

// OPENSSL_cleanse wipes all 32 bytes whatever size was set, in a way the compiler may not drop.
aes_key_st::~aes_key_st() { OPENSSL_cleanse(key, sizeof key); }

// If EVP_MD_CTX_new fails, Context() is null and each hash step becomes a no-op, so the digest
// stays all zero.
MD5state_st::MD5state_st() : ctx_(EVP_MD_CTX_new()) { HashInit(*this); }

MD5state_st::~MD5state_st() { EVP_MD_CTX_free(ctx_); }

int SetEncKeySym(aes_key_st* schedule, const void* key, int bits) { return SetKey(schedule, key, bits); }

int SetDecKeySym(aes_key_st* schedule, const void* key, int bits) { return SetKey(schedule, key, bits); }

void EncSym(unsigned char* iv, void* out, const void* in, unsigned long length, const aes_key_st* schedule) {
  CbcPass(true, iv, out, in, length, schedule);
}

void DecSym(unsigned char* iv, void* out, const void* in, unsigned long length, const aes_key_st* schedule) {
  CbcPass(false, iv, out, in, length, schedule);
}

void Hash(unsigned char* digest, const void* data, unsigned long length) {
  MD5state_st state;
  HashUpdate(state, data, length);
  HashFinal(digest, state);
}

void HashInit(MD5state_st& state) {
  if (state.Context() != nullptr) EVP_DigestInit_ex(state.Context(), EVP_md5(), nullptr);
}

void HashUpdate(MD5state_st& state, const void* data, unsigned long length) {
  if (state.Context() != nullptr && length > 0) EVP_DigestUpdate(state.Context(), data, length);
}

void HashFinal(unsigned char* digest, MD5state_st& state) {
  // Zeroed first so the digest is defined even without a context. Afterwards HashInit must restart
  // the context before more data.
  std::memset(digest, 0, kDigestSize);
  if (state.Context() != nullptr) EVP_DigestFinal_ex(state.Context(), digest, nullptr);
}

void HashUpdateInt(MD5state_st& state, int value) {
  // 0x01020304 feeds 04 03 02 01 and -1 feeds FF FF FF FF on every host.
  const auto v = static_cast<unsigned int>(value);
  const unsigned char bytes[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                  static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
  HashUpdate(state, bytes, sizeof bytes);
}

void HashUpdateSz(MD5state_st& state, const char16_t* text) {
  // The + 1 takes the terminator in: u"ab" feeds 61 00 62 00 00 00.
  const size_t units = std::char_traits<char16_t>::length(text) + 1;
  std::basic_string<unsigned char> bytes(units * 2, 0);
  for (size_t i = 0; i < units; ++i) {
    bytes[2 * i] = static_cast<unsigned char>(text[i]);
    bytes[2 * i + 1] = static_cast<unsigned char>(text[i] >> 8);
  }
  HashUpdate(state, bytes.data(), bytes.size());
}

bool IsEqual(const unsigned char* a, const unsigned char* b) { return std::memcmp(a, b, kDigestSize) == 0; }

bool Str2Md5(unsigned char (&digest)[16], const char16_t* text) {
  if (text == nullptr || std::char_traits<char16_t>::length(text) != 2 * kDigestSize) return false;
  for (int i = 0; i < kDigestSize; ++i) {
    const int hi = HexDigit(text[2 * i]);
    const int lo = HexDigit(text[2 * i + 1]);
    if (hi < 0 || lo < 0) return false;
    digest[i] = static_cast<unsigned char>(hi * 16 + lo);
  }
  return true;
}

void Random(unsigned char* out, int n) {
  for (int i = 0; i < n; ++i) out[i] = static_cast<unsigned char>(std::rand());
}

void Init() { std::srand(static_cast<unsigned int>(std::time(nullptr))); }

bool IsInited() { return true; }

int GetPaddingLen(unsigned long length, unsigned char B) {
  if (B == 0) return 0;
  // Always adds at least one byte: with B 16, length 20 gives 32, 16 gives 32 and 0 gives 16.
  return static_cast<int>(B * (length / B + 1));
}

bool Padding(unsigned char* dst, unsigned long* dstSize, const unsigned char* src, unsigned long length,
             unsigned char B) {
  if (dstSize == nullptr) return false;
  // The capacity is saved before *dstSize becomes the need, so a null dst just reports the size to
  // allocate.
  const unsigned long given = *dstSize;
  const auto padded = static_cast<unsigned long>(GetPaddingLen(length, B));
  *dstSize = padded;
  if (B == 0 || dst == nullptr || given < padded) return false;
  // memmove lets src be dst, padding in place; then 20 bytes with B 16 get 12 bytes of value 12.
  if (length > 0) std::memmove(dst, src, length);
  std::memset(dst + length, static_cast<int>(padded - length), padded - length);
  return true;
}

bool GetPaddingOrgLen(unsigned long* length, const unsigned char* data, unsigned long size, unsigned char B) {
  *length = 0;
  if (B == 0 || size < B || size % B != 0) return false;
  const unsigned char p = data[size - 1];
  // p is checked against 1..B first, so size - p cannot underflow: size 32 ending in 12 checks
  // bytes 20 to 31 and gives 20.
  if (p < 1 || p > B) return false;
  for (unsigned long i = size - p; i < size; ++i) {
    if (data[i] != p) return false;
  }
  *length = size - p;
  return true;
}

}  // namespace n_crypto
