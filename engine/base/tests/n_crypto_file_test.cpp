/*
 * Checks the file digest helpers against the in-memory ones. HashFile must give the same 16 bytes
 * as Hash over the file's content for a large file and an empty file, and must fail for a missing
 * one. MD52Str and Str2Md5 must round-trip a digest through text.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "base/n_crypto.h"
#include "base/t_path.h"
#include "base/t_str.h"
#include "testsupport/jx_test_support.h"

namespace {

TEST(CryptoFileTest, FileDigestEqualsDigestOfTheContent) {
  const std::string dir = jxtest::MakeTempDir("cryptofile");
  // 2.5 MiB: read in pieces of 1 MiB, 1 MiB and 0.5 MiB.
  std::vector<unsigned char> content(5 << 19);
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<unsigned char>(i * 31 + (i >> 12));
  const std::string name = dir + "/big.bin";
  std::ofstream(name, std::ios::binary)
      .write(reinterpret_cast<const char*>(content.data()), static_cast<std::streamsize>(content.size()));

  // expected comes from the whole buffer in one call, so any mistake in how HashFile joins its
  // pieces shows up as a mismatch.
  unsigned char expected[16], got[16];
  n_crypto::Hash(expected, content.data(), content.size());
  t_error err;
  ASSERT_TRUE(n_crypto::HashFile(err, got, t_path(jxtest::U16(name).c_str())));
  EXPECT_TRUE(n_crypto::IsEqual(expected, got));

  const std::string empty = dir + "/empty.bin";
  std::ofstream(empty, std::ios::binary).close();
  n_crypto::Hash(expected, "", 0);
  ASSERT_TRUE(n_crypto::HashFile(err, got, t_path(jxtest::U16(empty).c_str())));
  EXPECT_TRUE(n_crypto::IsEqual(expected, got));

  const std::string missing = dir + "/missing.bin";
  // A missing file makes HashFile return false rather than a digest.
  EXPECT_FALSE(n_crypto::HashFile(err, got, t_path(jxtest::U16(missing).c_str())));
}

TEST(CryptoFileTest, DigestTextRoundTripAppendsUpperCase) {
  unsigned char digest[16];
  n_crypto::Hash(digest, "abc", 3);
  t_str text(u"md5=");
  // MD52Str appends to the existing text, in upper-case hex.
  n_crypto::MD52Str(text, digest);
  EXPECT_EQ(std::u16string(text.sz()), u"md5=900150983CD24FB0D6963F7D28E17F72");
  unsigned char back[16] = {};
  // Parsing starts past the four-unit "md5=" prefix.
  ASSERT_TRUE(n_crypto::Str2Md5(back, text.sz() + 4));
  EXPECT_TRUE(n_crypto::IsEqual(digest, back));
}

}  // namespace
