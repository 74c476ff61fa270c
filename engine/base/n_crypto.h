// The engine's one doorway to cryptography: MD5 and AES in CBC mode (taken
// from OpenSSL's EVP interface), the engine's Base64 codec, block padding, a
// pseudo-random byte source and digest text conversions. Free functions
// working only on their arguments (Random draws from the C library's
// process-wide generator); any thread may call them.
#pragma once

#include "base/t_error.h"

class t_path;
class t_str;
struct evp_md_ctx_st;

namespace n_crypto {

constexpr int kDigestSize = 16;
constexpr int kAesBlockSize = 16;

// An AES key ready for CBC use: the raw key and its size in bits, set up by
// SetEncKeySym or SetDecKeySym. Owned by the caller; read-only once set up,
// so several threads may use one key at the same time. Wiped on destruction.
struct aes_key_st {
  unsigned char key[32] = {};
  int bits = 0;  // 128, 192 or 256; 0 until set up

  aes_key_st() = default;
  aes_key_st(const aes_key_st&) = default;
  aes_key_st& operator=(const aes_key_st&) = default;
  ~aes_key_st();
};

// A running MD5 computation, owned by the caller; ready for HashUpdate from
// construction on, and again after every HashInit. Not copyable.
class MD5state_st {
 public:
  MD5state_st();
  ~MD5state_st();
  MD5state_st(const MD5state_st&) = delete;
  MD5state_st& operator=(const MD5state_st&) = delete;

  evp_md_ctx_st* Context() const { return ctx_; }

 private:
  evp_md_ctx_st* ctx_;
};

// AES-CBC. The setters store the key for the given size (128, 192 or 256
// bits) and return 0; -1 for a null key or schedule, -2 for another size.
int SetEncKeySym(aes_key_st* schedule, const void* key, int bits);
int SetDecKeySym(aes_key_st* schedule, const void* key, int bits);
// Enciphers (deciphers) length bytes, a multiple of 16 (callers pad first;
// a trailing partial block is left untouched). in and out may be the same
// buffer. The 16-byte iv ends at the last cipher block, so two calls in a
// row continue one CBC chain.
void EncSym(unsigned char* iv, void* out, const void* in, unsigned long length, const aes_key_st* schedule);
void DecSym(unsigned char* iv, void* out, const void* in, unsigned long length, const aes_key_st* schedule);

// MD5.
void Hash(unsigned char* digest, const void* data, unsigned long length);
void HashInit(MD5state_st& state);
void HashUpdate(MD5state_st& state, const void* data, unsigned long length);
void HashFinal(unsigned char* digest, MD5state_st& state);
// The 4 bytes of value, least significant first.
void HashUpdateInt(MD5state_st& state, int value);
// The text's UTF-16LE units and its zero unit: 2 x (length + 1) bytes.
void HashUpdateSz(MD5state_st& state, const char16_t* text);
// The whole content of a file, read in pieces of at most 1 MiB.
bool HashUpdateFile(t_error& err, MD5state_st& state, const t_path& path);
// Digest of a file. The digest is finalised even when reading failed (it
// then covers the bytes read before the failure); the result is the read's.
bool HashFile(t_error& err, unsigned char* digest, const t_path& path);
bool IsEqual(const unsigned char* a, const unsigned char* b);
// Parses 32 hexadecimal digits (either case) into a digest. False for a
// null text, another length, or a pair that is not two hex digits (the
// bytes before that pair are already written then).
bool Str2Md5(unsigned char (&digest)[16], const char16_t* text);
// Appends the digest as 32 upper-case hexadecimal digits.
void MD52Str(t_str& out, const unsigned char (&digest)[16]);

// Pseudo-random bytes: each is the low 8 bits of one rand() call. Not for
// secrets. Init seeds rand() with the current time.
void Random(unsigned char* out, int n);
void Init();
bool IsInited();

// Base64 (RFC 4648 alphabet, "=" padding, no line breaks), 8-bit and 16-bit
// twins. The encoders write GetBase64Len(length) characters and a zero;
// they return the text length. The decoders write at most outSize bytes and
// return the count, -1 for invalid text (a group that would pass outSize
// included), 0 for text that starts with a carriage return; a leading "+ "
// is skipped, and a group ending in "=" ends the text.
int to64frombitsa(char* out, const unsigned char* data, unsigned long length);
int to64frombitsw(char16_t* out, const unsigned char* data, unsigned long length);
int from64tobitsa(unsigned char* out, unsigned long outSize, const char* text);
int from64tobitsw(unsigned char* out, unsigned long outSize, const char16_t* text);
int Encode_Base64(char16_t* out, const unsigned char* data, unsigned long length);
int Encode_Base64(char* out, const unsigned char* data, unsigned long length);
int Decode_Base64(unsigned char* out, unsigned long outSize, const char16_t* text);
int Decode_Base64(unsigned char* out, unsigned long outSize, const char* text);
// 4 x ((n + 2) / 3).
int GetBase64Len(unsigned long n);
// 3 x (n / 4).
int ProbBase64OrgLen(unsigned long n);
// The decoded size of a text: 0 below 4 characters, else ProbBase64OrgLen
// less one per trailing "=" (at most two).
int GetBase64OrgLen(const char16_t* text);
int GetBase64OrgLen(const char* text);

// PKCS #7 padding to blocks of B bytes: p = B - (length mod B) bytes of
// value p, a whole block when length is already a multiple of B.
// GetPaddingLen is B x (length / B + 1) (0 for B = 0).
int GetPaddingLen(unsigned long length, unsigned char B);
// Sets *dstSize to the padded size; copies and pads only when dst is given
// and the size it had was large enough. False when nothing was written.
bool Padding(unsigned char* dst, unsigned long* dstSize, const unsigned char* src, unsigned long length,
             unsigned char B);
// Checks the padding of size bytes; *length = size - p and true when valid,
// *length = 0 and false otherwise.
bool GetPaddingOrgLen(unsigned long* length, const unsigned char* data, unsigned long size, unsigned char B);

}  // namespace n_crypto
