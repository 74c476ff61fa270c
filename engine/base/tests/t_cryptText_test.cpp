/*
 * Checks t_cryptText records against an OpenSSL AES-256-CBC and Base64 computation, then covers
 * round trips with and without the random 16-byte prefix, refusal of damaged records, the UTF-16
 * and narrow text forms with counted decoding, and decryptBin, which turns a file of record lines
 * into a binary file. Helpers wrap EncodeBin and DecodeBin so that every returned buffer is freed
 * through Owned, and each decryptBin test works in a fresh temporary folder.
 */
#include "base/t_cryptText.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "testsupport/jx_test_support.h"

namespace t_cryptText_test {
namespace {

using Bytes = std::vector<unsigned char>;

// The tests release every buffer t_cryptText returns with std::free, so unique_ptr takes this
// deleter instead of delete.
struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Owned = std::unique_ptr<T, FreeDeleter>;

// Deterministic test bytes; the value wraps modulo 256, so i = 0 gives 3, i = 36 gives 255 and i =
// 37 gives 262 - 256 = 6.
Bytes Pattern(size_t n) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<unsigned char>(i * 7 + 3);
  return b;
}

std::string EncodeBin(const t_cryptText& c, const Bytes& data) {
  Owned<char> rec(c.EncodeBin(data.data(), data.size()));
  // A null record becomes "<null>", which then fails the size and equality checks instead of
  // crashing.
  return rec ? std::string(rec.get()) : std::string("<null>");
}

// Null when the record does not decode.
std::optional<Bytes> DecodeBin(const t_cryptText& c, const std::string& record) {
  // Seeded with 99 so the failure branch proves DecodeBin wrote 0 rather than leaving the length
  // alone.
  unsigned long length = 99;
  Owned<unsigned char> plain(c.DecodeBin(record.c_str(), length));
  if (!plain) {
    EXPECT_EQ(length, 0u);
    return std::nullopt;
  }
  // Copies exactly length bytes, so a zero-length success comes back as an empty vector, distinct
  // from nullopt.
  return Bytes(plain.get(), plain.get() + length);
}

// The record computed independently: OpenSSL's own PKCS #7 padding and
// Base64 over AES-256-CBC with the record key and vector.
std::string IndependentRecord(const Bytes& data) {
  const Bytes key = {0x5e, 0x0b, 0x7d, 0x21, 0xc9, 0xa4, 0xf3, 0x08, 0x6b, 0x1e, 0x2d, 0x7c, 0x94, 0xa0, 0x5f, 0x3b,
                     0xe8, 0x17, 0xc2, 0x6d, 0x0f, 0x49, 0xa3, 0xb5, 0xc8, 0xe1, 0x72, 0x0d, 0x6f, 0x9b, 0x4a, 0x31};
  const Bytes iv = {0xa7, 0xc3, 0xe9, 0x1f, 0x05, 0xb2, 0xd8, 0x64, 0xf1, 0xa0, 0xc7, 0xe3, 0xb9, 0x5d, 0x20, 0x86};
  // PKCS #7 padding adds 1 to 16 bytes, so the ciphertext fits in size + 16: 15 bytes become 16,
  // and 16 bytes become 32.
  Bytes cipher(data.size() + 16);
  int n1 = 0, n2 = 0;
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  EVP_EncryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, key.data(), iv.data());
  EVP_EncryptUpdate(ctx, cipher.data(), &n1, data.data(), static_cast<int>(data.size()));
  EVP_EncryptFinal_ex(ctx, cipher.data() + n1, &n2);
  EVP_CIPHER_CTX_free(ctx);
  // Base64 needs 4 characters for each started group of 3 bytes, plus one for the NUL that
  // EVP_EncodeBlock appends; 32 cipher bytes need 44 + 1. The resize then drops the NUL.
  std::string text(4 * ((n1 + n2 + 2) / 3) + 1, '\0');
  const int len = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), cipher.data(), n1 + n2);
  text.resize(static_cast<size_t>(len));
  return text;
}

TEST(CryptTextTest, RecordsMatchAnIndependentCipherAndRoundTrip) {
  const t_cryptText plain(false);
  const t_cryptText prefixed(true);
  struct Case {
    size_t bytes;
    size_t plainChars;
    size_t prefixedChars;
  };
  // Lengths follow from padding and Base64: 0 to 15 bytes pad to 16 and give 24 characters, 16
  // bytes pad to 32 and give 44, and 256 bytes pad to 272 and give 364. The prefix adds 16 bytes
  // first, so 256 becomes 288 and 384 characters.
  const Case cases[] = {{0, 24, 44}, {1, 24, 44}, {15, 24, 44}, {16, 44, 64}, {256, 364, 384}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    const Bytes data = Pattern(c.bytes);
    const std::string record = EncodeBin(plain, data);
    EXPECT_EQ(record.size(), c.plainChars);
    EXPECT_EQ(record, IndependentRecord(data));
    EXPECT_EQ(DecodeBin(plain, record), data);  // an empty plaintext is valid, not null

    const std::string withPrefix = EncodeBin(prefixed, data);
    EXPECT_EQ(withPrefix.size(), c.prefixedChars);
    EXPECT_EQ(DecodeBin(prefixed, withPrefix), data);
  }
}

TEST(CryptTextTest, RandomPrefixMakesEveryRecordDifferent) {
  const t_cryptText plain(false);
  const t_cryptText prefixed(true);
  const Bytes data = Pattern(20);
  EXPECT_EQ(EncodeBin(plain, data), EncodeBin(plain, data));
  const std::string a = EncodeBin(prefixed, data), b = EncodeBin(prefixed, data);
  EXPECT_NE(a, b);
  EXPECT_EQ(DecodeBin(prefixed, a), data);
  EXPECT_EQ(DecodeBin(prefixed, b), data);
  // The shared instance must read with the prefix, because a prefix-less read would return 16
  // extra bytes, as the next test shows.
  EXPECT_EQ(DecodeBin(*cryptTextSingleton(), a), data);
}

TEST(CryptTextTest, PrefixSettingMismatch) {
  const t_cryptText plain(false);
  const t_cryptText prefixed(true);
  const Bytes data = Pattern(5);
  // Read without the prefix: the data behind 16 extra bytes.
  const std::optional<Bytes> extra = DecodeBin(plain, EncodeBin(prefixed, data));
  ASSERT_TRUE(extra.has_value());
  ASSERT_EQ(extra->size(), 21u);
  EXPECT_EQ(Bytes(extra->begin() + 16, extra->end()), data);
  // A one-block record read with the prefix has nothing behind it.
  EXPECT_EQ(DecodeBin(prefixed, EncodeBin(plain, data)), std::nullopt);
}

TEST(CryptTextTest, DamagedRecordsAreRefused) {
  const t_cryptText plain(false);
  const Bytes data = Pattern(40);
  // 40 bytes pad to 48 and encode to 64 characters, so the 20-character cut is still valid Base64
  // for 15 bytes and fails only on the block size.
  const std::string record = EncodeBin(plain, data);

  EXPECT_EQ(DecodeBin(plain, record.substr(0, record.size() - 1)), std::nullopt);  // not a multiple of 4
  EXPECT_EQ(DecodeBin(plain, record.substr(0, 20)), std::nullopt);                 // not a multiple of 16
  EXPECT_EQ(DecodeBin(plain, ""), std::nullopt);
  EXPECT_EQ(DecodeBin(plain, std::string(record).replace(5, 1, "*")), std::nullopt);  // not Base64

  // One changed character never yields the original data.
  for (size_t at : {size_t{0}, record.size() / 2, record.size() - 3}) {
    std::string changed = record;
    // Switching between 'A' and 'B' keeps the text valid Base64, so the check reaches the cipher;
    // either a refusal or different bytes passes.
    changed[at] = changed[at] == 'A' ? 'B' : 'A';
    EXPECT_NE(DecodeBin(plain, changed), data);
  }
}

TEST(CryptTextTest, TextFormsAndCountedDecoding) {
  const t_cryptText plain(false);
  Owned<char16_t> wide(plain.Encode(u"中ab"));
  ASSERT_TRUE(wide);
  Owned<char16_t> back(plain.Decode(wide.get()));
  ASSERT_TRUE(back);
  EXPECT_EQ(std::u16string(back.get()), u"中ab");

  // The 16-bit record carries the UTF-16LE bytes of the text.
  const std::u16string w(wide.get());
  // Base64 characters are ASCII, so narrowing each UTF-16 unit loses nothing; 中 is U+4E2D, stored
  // low byte first.
  EXPECT_EQ(DecodeBin(plain, std::string(w.begin(), w.end())), (Bytes{0x2D, 0x4E, 'a', 0, 'b', 0}));

  Owned<char> narrow(plain.Encode("hello"));
  ASSERT_TRUE(narrow);
  Owned<unsigned char> text(plain.Decode(narrow.get()));
  ASSERT_TRUE(text);
  EXPECT_STREQ(reinterpret_cast<char*>(text.get()), "hello");

  // A record followed by other text, decoded by count; a count past the
  // terminator stops there.
  const std::string line = std::string(narrow.get()) + "#tail";
  Owned<unsigned char> counted(plain.Decode(line.c_str(), static_cast<int>(std::strlen(narrow.get()))));
  ASSERT_TRUE(counted);
  EXPECT_STREQ(reinterpret_cast<char*>(counted.get()), "hello");
  Owned<unsigned char> longCount(plain.Decode(narrow.get(), 1000));
  EXPECT_TRUE(longCount);
  // A 6-byte plaintext makes a 24-character record; 10 units are not a multiple of 4, so the
  // record is refused.
  Owned<char16_t> shortCount(plain.Decode(wide.get(), 10));
  EXPECT_FALSE(shortCount);
}

// Each test gets a fresh temporary folder; Native gives a file's path there, and Wide gives its
// UTF-16 form, which is what decryptBin takes.
class DecryptBinTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = jxtest::MakeTempDir("decryptbin"); }
  std::string Native(const std::string& name) const { return dir_ + "/" + name; }
  std::u16string Wide(const std::string& name) const { return jxtest::U16(Native(name)); }
  std::string dir_;
};

TEST_F(DecryptBinTest, JoinsTheGoodLinesAndSkipsDamagedOnes) {
  const t_cryptText plain(false);
  const Bytes one = Pattern(256), two = Pattern(3), three = {'z'};
  std::string damaged = EncodeBin(plain, two);
  damaged[2] = damaged[2] == 'A' ? 'B' : 'A';
  {
    std::ofstream f(Native("in.txt"), std::ios::binary);
    // The input has a CRLF ending, a damaged record and an empty line. The output must hold only
    // the plaintexts of the first and last records, in order, so the CR must not spoil the first
    // record.
    f << EncodeBin(plain, one) << "\r\n" << damaged << "\n\n" << EncodeBin(plain, three) << "\n";
  }
  t_error err;
  ASSERT_TRUE(decryptBin(err, Wide("in.txt").c_str(), Wide("out.bin").c_str()));
  std::ifstream f(Native("out.bin"), std::ios::binary);
  const Bytes out((std::istreambuf_iterator<char>(f)), {});
  Bytes expected = one;
  expected.push_back('z');
  EXPECT_EQ(out, expected);
}

TEST_F(DecryptBinTest, FailsOnMissingInputOrOutputFolder) {
  t_error err;
  EXPECT_FALSE(decryptBin(err, Wide("missing.txt").c_str(), Wide("out.bin").c_str()));
  EXPECT_FALSE(std::ifstream(Native("out.bin")).good());

  { std::ofstream(Native("in.txt")) << "\n"; }
  // The input exists this time, so the failure comes from the output folder alone.
  EXPECT_FALSE(decryptBin(err, Wide("in.txt").c_str(), Wide("no/folder/out.bin").c_str()));
}

}  // namespace

}  // namespace t_cryptText_test
