/*
 * Checks the crypto helpers against fixed answers: MD5 whole and in pieces, digest text parsing,
 * and AES in CBC mode with a chain value each call advances. It also covers Base64 in narrow and
 * UTF-16 forms, block padding and its validation, and a random fill driven by the C library
 * generator. FromHex and ToHex turn vectors into bytes and results back into lower-case text. The
 * known-answer tables feed loops that run each case under SCOPED_TRACE.
 */
#include "base/n_crypto.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "testsupport/jx_test_support.h"

namespace n_crypto_test {
namespace {

using Bytes = std::vector<unsigned char>;

Bytes FromHex(const std::string& hex) {
  Bytes out;
  // Digits are read two at a time; a trailing odd digit is dropped.
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    out.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  return out;
}

std::string ToHex(const unsigned char* p, size_t n) {
  static const char digits[] = "0123456789abcdef";
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    s += digits[p[i] >> 4];
    s += digits[p[i] & 15];
  }
  return s;
}

// A one-shot digest in lower-case hex, the form the expected values use.
std::string Md5Hex(const void* data, unsigned long n) {
  unsigned char digest[16];
  n_crypto::Hash(digest, data, n);
  return ToHex(digest, 16);
}

TEST(CryptoMd5Test, KnownAnswersAndIncrementalForms) {
  EXPECT_EQ(Md5Hex("abc", 3), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(Md5Hex("", 0), "d41d8cd98f00b204e9800998ecf8427e");

  // Pieces fed one by one give the digest of the whole; HashInit restarts.
  n_crypto::MD5state_st state;
  // Whatever the state held before HashInit, including the "junk" fed here, must be discarded.
  n_crypto::HashUpdate(state, "junk", 4);
  n_crypto::HashInit(state);
  n_crypto::HashUpdate(state, "a", 1);
  n_crypto::HashUpdate(state, "bc", 2);
  unsigned char digest[16];
  n_crypto::HashFinal(digest, state);
  EXPECT_EQ(ToHex(digest, 16), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(CryptoMd5Test, IntAndWideTextAreHashedAsLittleEndianBytes) {
  unsigned char digest[16];
  n_crypto::MD5state_st ints;
  // HashUpdateInt feeds the four bytes of the value low byte first.
  n_crypto::HashUpdateInt(ints, 0x01020304);
  n_crypto::HashFinal(digest, ints);
  const unsigned char intBytes[] = {4, 3, 2, 1};
  EXPECT_EQ(ToHex(digest, 16), Md5Hex(intBytes, 4));

  n_crypto::MD5state_st text;
  // HashUpdateSz feeds each UTF-16 unit low byte first and includes the terminator, so "ab" hashes
  // as six bytes.
  n_crypto::HashUpdateSz(text, u"ab");
  n_crypto::HashFinal(digest, text);
  const unsigned char textBytes[] = {0x61, 0, 0x62, 0, 0, 0};
  EXPECT_EQ(ToHex(digest, 16), Md5Hex(textBytes, 6));
}

TEST(CryptoMd5Test, DigestTextParsing) {
  unsigned char digest[16] = {};
  // Upper- and lower-case hex digits are both accepted.
  EXPECT_TRUE(n_crypto::Str2Md5(digest, u"900150983CD24FB0d6963f7d28e17f72"));
  EXPECT_EQ(ToHex(digest, 16), "900150983cd24fb0d6963f7d28e17f72");

  const char16_t* refused[] = {
      nullptr,
      u"900150983cd24fb0d6963f7d28e17f7",    // 31 units
      u"900150983cd24fb0d6963f7d28e17f722",  // 33 units
      u"900150983cd24fb0d6963f7d28e17fg2",   // not a hex digit
      u"9001 0983cd24fb0d6963f7d28e17f72",   // space inside a pair
      u"9001-1983cd24fb0d6963f7d28e17f72",   // sign inside a pair
  };
  // Exactly 32 hex digits are required. Null, wrong lengths and non-digit characters, including a
  // space or '-' inside a digit pair, are refused.
  for (const char16_t* text : refused) EXPECT_FALSE(n_crypto::Str2Md5(digest, text));

  unsigned char a[16] = {1, 2, 3};
  unsigned char b[16] = {1, 2, 3};
  EXPECT_TRUE(n_crypto::IsEqual(a, b));
  // A difference in the last byte alone is detected.
  b[15] = 1;
  EXPECT_FALSE(n_crypto::IsEqual(a, b));
}

// NIST SP 800-38A, F.2.1 (CBC-AES128) and F.2.5 (CBC-AES256).
const char* const kNistPlain =
    "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
    "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710";
const char* const kNistIv = "000102030405060708090a0b0c0d0e0f";

struct AesVector {
  int bits;
  const char* key;
  const char* cipher;
};
const AesVector kAesVectors[] = {
    {128, "2b7e151628aed2a6abf7158809cf4f3c",
     "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
     "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7"},
    {256, "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
     "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
     "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b"},
};

TEST(CryptoAesTest, CbcKnownAnswersBothWays) {
  for (const AesVector& v : kAesVectors) {
    SCOPED_TRACE(v.bits);
    const Bytes key = FromHex(v.key), plain = FromHex(kNistPlain), cipher = FromHex(v.cipher);
    n_crypto::aes_key_st enc, dec;
    // Both key schedules return 0 on success.
    ASSERT_EQ(n_crypto::SetEncKeySym(&enc, key.data(), v.bits), 0);
    ASSERT_EQ(n_crypto::SetDecKeySym(&dec, key.data(), v.bits), 0);

    Bytes iv = FromHex(kNistIv), out(plain.size());
    n_crypto::EncSym(iv.data(), out.data(), plain.data(), plain.size(), &enc);
    EXPECT_EQ(ToHex(out.data(), out.size()), v.cipher);
    EXPECT_EQ(iv, Bytes(cipher.end() - 16, cipher.end()));  // chain value = last cipher block

    // Deciphering in place, and the chain value again.
    Bytes buf = cipher;
    // The encryption advanced iv, so it is reset before deciphering.
    iv = FromHex(kNistIv);
    n_crypto::DecSym(iv.data(), buf.data(), buf.data(), buf.size(), &dec);
    EXPECT_EQ(buf, plain);
    EXPECT_EQ(iv, Bytes(cipher.end() - 16, cipher.end()));
  }
}

TEST(CryptoAesTest, ConsecutiveCallsContinueOneChain) {
  const AesVector& v = kAesVectors[0];
  const Bytes key = FromHex(v.key), plain = FromHex(kNistPlain);
  n_crypto::aes_key_st k;
  ASSERT_EQ(n_crypto::SetEncKeySym(&k, key.data(), 128), 0);

  Bytes iv = FromHex(kNistIv), out(plain.size());
  // Splitting 64 bytes as 16 + 48 must give the same cipher as one call, because iv carries the
  // chain between calls.
  n_crypto::EncSym(iv.data(), out.data(), plain.data(), 16, &k);
  n_crypto::EncSym(iv.data(), out.data() + 16, plain.data() + 16, 48, &k);
  EXPECT_EQ(ToHex(out.data(), out.size()), v.cipher);

  Bytes back(plain.size());
  iv = FromHex(kNistIv);
  // Deciphering in two 32-byte calls likewise relies on iv being advanced.
  n_crypto::DecSym(iv.data(), back.data(), out.data(), 32, &k);
  n_crypto::DecSym(iv.data(), back.data() + 32, out.data() + 32, 32, &k);
  EXPECT_EQ(back, plain);
}

TEST(CryptoAesTest, KeySetupRejectsBadArguments) {
  n_crypto::aes_key_st k;
  const unsigned char key[32] = {};
  // 192-bit keys are accepted. An unsupported size gives -2, and a null key or null schedule gives
  // -1.
  EXPECT_EQ(n_crypto::SetEncKeySym(&k, key, 192), 0);
  EXPECT_EQ(n_crypto::SetEncKeySym(&k, key, 100), -2);
  EXPECT_EQ(n_crypto::SetDecKeySym(&k, nullptr, 128), -1);
  EXPECT_EQ(n_crypto::SetDecKeySym(nullptr, key, 128), -1);
}

struct Base64Case {
  const char* plain;
  const char* text;
};
// RFC 4648, section 10.
const Base64Case kRfcVectors[] = {{"", ""},
                                  {"f", "Zg=="},
                                  {"fo", "Zm8="},
                                  {"foo", "Zm9v"},
                                  {"foob", "Zm9vYg=="},
                                  {"fooba", "Zm9vYmE="},
                                  {"foobar", "Zm9vYmFy"}};

TEST(CryptoBase64Test, RfcVectorsInBothWidths) {
  for (const Base64Case& c : kRfcVectors) {
    SCOPED_TRACE(c.plain);
    const auto* data = reinterpret_cast<const unsigned char*>(c.plain);
    const unsigned long n = std::strlen(c.plain);
    const std::string text = c.text;
    const std::u16string wide = jxtest::U16(text);
    // GetBase64Len gives the padded output length without the terminator; 1 byte encodes as 4
    // characters.
    ASSERT_EQ(n_crypto::GetBase64Len(n), static_cast<int>(text.size()));

    char narrow[16];
    char16_t wbuf[16];
    // Both encoders return the character count and leave a terminator, which the string
    // constructors here rely on.
    EXPECT_EQ(n_crypto::Encode_Base64(narrow, data, n), static_cast<int>(text.size()));
    EXPECT_EQ(std::string(narrow), text);
    EXPECT_EQ(n_crypto::Encode_Base64(wbuf, data, n), static_cast<int>(text.size()));
    EXPECT_EQ(std::u16string(wbuf), wide);

    if (n == 0) continue;  // an empty text is not a decodable group
    // GetBase64OrgLen derives the decoded size from the text alone, e.g. "Zm8=" gives 2.
    EXPECT_EQ(n_crypto::GetBase64OrgLen(c.text), static_cast<int>(n));
    EXPECT_EQ(n_crypto::GetBase64OrgLen(wide.c_str()), static_cast<int>(n));
    unsigned char out[8] = {};
    // The output size passed equals the decoded size, so each decode fits exactly.
    EXPECT_EQ(n_crypto::Decode_Base64(out, n, c.text), static_cast<int>(n));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), n), c.plain);
    std::memset(out, 0, sizeof out);
    EXPECT_EQ(n_crypto::Decode_Base64(out, n, wide.c_str()), static_cast<int>(n));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), n), c.plain);
  }
}

TEST(CryptoBase64Test, DecodingRules) {
  struct Case {
    const char* text;
    unsigned long outSize;
    int result;
    const char* bytes;  // expected output for a non-negative result
  };
  const Case cases[] = {
      {"Zg", 8, -1, ""},            // the terminator is not a character of a group
      {"Zm9vYmFy", 5, -1, ""},      // the second group would pass the output size
      {"\rZm9v", 8, 0, ""},         // a leading carriage return means no data
      {"+ Zm9v", 8, 3, "foo"},      // a leading plus and space are skipped
      {"Zm9v\rZm9v", 8, 3, "foo"},  // a carriage return ends the text
      {"Zg=AZm8=", 8, 3, "ffo"},    // "=" third with a fourth character goes on
      {"Zm8=Zm9v", 8, 2, "fo"},     // "=" fourth ends the text
      {"Zm9v*m9v", 8, -1, ""},      // a character outside the alphabet
      {"Zm9vZ", 8, -1, ""},         // a group cut short
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    unsigned char out[8] = {};
    const int got = n_crypto::Decode_Base64(out, c.outSize, c.text);
    EXPECT_EQ(got, c.result);
    // Output is compared only for positive results; 0 or -1 produce no bytes to check.
    if (got > 0) {
      EXPECT_EQ(std::string(reinterpret_cast<char*>(out), got), c.bytes);
    }
  }
}

TEST(CryptoBase64Test, SizedByOrgLenNeverWritesPastIt) {
  // Six characters ending in "=" promise 2 bytes, but the first group holds 3.
  const char* text = "Zm9vZ=";
  // OrgLen counts whole groups of four times 3, minus one per '='. Six characters make one group,
  // so 3 - 1 = 2.
  ASSERT_EQ(n_crypto::GetBase64OrgLen(text), 2);
  unsigned char out[4] = {0xEE, 0xEE, 0xEE, 0xEE};
  // The 3-byte first group does not fit in room 2, and Decode must refuse it before writing any of
  // it.
  EXPECT_EQ(n_crypto::Decode_Base64(out, 2, text), -1);
  EXPECT_EQ(out[0], 0xEE);

  const char16_t wide[] = {u'Z', u'm', u'9', u'中', 0};
  // A non-ASCII unit in the wide form is outside the alphabet and refuses the decode.
  EXPECT_EQ(n_crypto::Decode_Base64(out, 4, wide), -1);

  EXPECT_EQ(n_crypto::GetBase64OrgLen("Zm9"), 0);
  EXPECT_EQ(n_crypto::GetBase64OrgLen("Zm9v"), 3);
  EXPECT_EQ(n_crypto::GetBase64OrgLen("Zm8="), 2);
  EXPECT_EQ(n_crypto::GetBase64OrgLen("Zg=="), 1);
}

TEST(CryptoPaddingTest, PadAndCheck) {
  // Padding always adds at least one byte: 16 rounds up to 32, 15 to 16, and 0 to 16.
  EXPECT_EQ(n_crypto::GetPaddingLen(16, 16), 32);
  EXPECT_EQ(n_crypto::GetPaddingLen(15, 16), 16);
  EXPECT_EQ(n_crypto::GetPaddingLen(0, 16), 16);

  Bytes src(16, 0x41), dst(32, 0);
  unsigned long size = 31;
  // With size 31 the call fails, writes nothing and puts the 32 bytes it needs into size.
  EXPECT_FALSE(n_crypto::Padding(dst.data(), &size, src.data(), 16, 16));
  EXPECT_EQ(size, 32u);
  EXPECT_EQ(dst[0], 0);  // nothing written when the room was short
  // Null output or size pointers are refused.
  EXPECT_FALSE(n_crypto::Padding(nullptr, &size, src.data(), 16, 16));
  EXPECT_FALSE(n_crypto::Padding(dst.data(), nullptr, src.data(), 16, 16));

  size = 32;
  ASSERT_TRUE(n_crypto::Padding(dst.data(), &size, src.data(), 16, 16));
  EXPECT_EQ(Bytes(dst.begin(), dst.begin() + 16), src);
  // Each pad byte holds the pad count, 16 here, so a full block of 16s follows aligned input.
  EXPECT_EQ(Bytes(dst.begin() + 16, dst.end()), Bytes(16, 16));

  unsigned long length = 99;
  // The pad count read from the data is subtracted from the total: 32 - 16 = 16.
  EXPECT_TRUE(n_crypto::GetPaddingOrgLen(&length, dst.data(), 32, 16));
  EXPECT_EQ(length, 16u);
}

TEST(CryptoPaddingTest, InvalidPaddingIsRefused) {
  // Builds size bytes of 7 with the given bytes placed at the end.
  auto block = [](unsigned long size, std::initializer_list<unsigned char> tail) {
    Bytes b(size, 7);
    std::copy(tail.begin(), tail.end(), b.end() - static_cast<long>(tail.size()));
    return b;
  };
  unsigned long length = 99;
  const Bytes good = block(32, {2, 2});
  ASSERT_TRUE(n_crypto::GetPaddingOrgLen(&length, good.data(), 32, 16));
  EXPECT_EQ(length, 30u);

  // Refused: a zero count, a count above the block size, pad bytes that disagree with the count, a
  // total that is not a whole number of blocks, and input shorter than one block. Each failure
  // also sets length to 0.
  const Bytes bad[] = {block(32, {0}), block(32, {17}), block(32, {3, 2}), block(31, {1}), block(8, {1})};
  for (const Bytes& b : bad) {
    length = 99;
    EXPECT_FALSE(n_crypto::GetPaddingOrgLen(&length, b.data(), b.size(), 16));
    EXPECT_EQ(length, 0u);
  }
}

TEST(CryptoRandomTest, FollowsTheProcessGenerator) {
  unsigned char out[4] = {1, 1, 1, 1};
  // A zero count writes nothing.
  n_crypto::Random(out, 0);
  EXPECT_EQ(out[0], 1);

  std::srand(42);
  unsigned char expected[4];
  // Each output byte is the low byte of one rand() call, in order, so reseeding with the same
  // value reproduces the fill.
  for (unsigned char& e : expected) e = static_cast<unsigned char>(std::rand());
  std::srand(42);
  n_crypto::Random(out, 4);
  EXPECT_EQ(0, std::memcmp(out, expected, 4));
}

}  // namespace

}  // namespace n_crypto_test
