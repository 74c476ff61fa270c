// Enciphered text: bytes or text turned into one printable line and back,
// so that files the engine writes are not readable or editable as plain
// text. A record is Base64 of AES-256-CBC (the fixed key and vector of
// t_cryptKeys) over the PKCS #7 padded data, optionally behind a block of
// 16 random bytes. This obfuscates; it does not protect anything.
// An object is read-only after construction: several threads may share one.
// Every returned buffer comes from malloc and is the caller's to free.
#pragma once

#include "base/n_crypto.h"
#include "base/t_error.h"

class t_cryptText {
 public:
  explicit t_cryptText(bool randomPrefix);

  // The 8-bit record of length bytes; null when memory runs out.
  char* EncodeBin(const unsigned char* data, unsigned long length) const;
  // The 8-bit record of the text's bytes up to its zero byte.
  char* Encode(const char* text) const;
  // The 16-bit record of the text's UTF-16LE units (no terminator).
  char16_t* Encode(const char16_t* text) const;

  // The plaintext of a record and its length; null and length 0 when the
  // record is not valid (bad Base64, bad size, bad padding). The buffer
  // always holds at least one byte past the plaintext.
  unsigned char* DecodeBin(const char* record, unsigned long& length) const;
  // The plaintext followed by a zero byte.
  unsigned char* Decode(const char* record) const;
  // The same over the first count characters of record (fewer when the
  // record ends earlier).
  unsigned char* Decode(const char* record, int count) const;
  // The plaintext of a 16-bit record as 16-bit units, zero-terminated (an
  // odd last byte is dropped).
  char16_t* Decode(const char16_t* record) const;
  char16_t* Decode(const char16_t* record, int count) const;

 private:
  template <typename Ch>
  Ch* EncodeAs(const unsigned char* data, unsigned long length) const;
  template <typename Ch>
  unsigned char* DecodeFrom(const Ch* record, unsigned long& length) const;

  n_crypto::aes_key_st m_encKey;
  n_crypto::aes_key_st m_decKey;
  bool m_randomPrefix;
};

// The process-wide instance with the random prefix, built on first use.
t_cryptText* cryptTextSingleton();

// Turns a file of records without prefix, one per line, into the binary
// file of their plaintexts in order (written through a side file). Lines
// that do not decode are skipped silently.
bool decryptBin(t_error& err, const char16_t* inPath, const char16_t* outPath);
