/*
 * Checks the little-endian byte helpers in two forms. The unchecked Get, Set and Append calls read
 * or write at a pointer. The checked Read and Write calls take an end limit: when a value would
 * cross it they return an empty optional or false and touch nothing. The checked results are
 * compared against the unchecked ones over the shared c_bytes table.
 */
#include "base/n_byteCoding.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using namespace n_byteCoding;

// Eight bytes whose little-endian values differ from their big-endian ones
// at every width.
constexpr unsigned char c_bytes[8] = {0x01, 0x82, 0x03, 0x84, 0x05, 0x86, 0x07, 0x88};

TEST(n_byteCoding, UncheckedValuesAreLittleEndian) {
  EXPECT_EQ(Get16(c_bytes), 0x8201u);
  EXPECT_EQ(GetS16(c_bytes + 1), static_cast<int16_t>(0x0382));
  EXPECT_EQ(GetS16(c_bytes + 2), static_cast<int16_t>(0x8403));
  EXPECT_EQ(Get32(c_bytes), 0x84038201u);
  EXPECT_EQ(GetS32(c_bytes), static_cast<int32_t>(0x84038201u));
  EXPECT_EQ(Get64(c_bytes), 0x8807860584038201ull);
  // GetN reads the given number of bytes, low byte first; a count of 0 yields 0.
  EXPECT_EQ(GetN(c_bytes, 0), 0u);
  EXPECT_EQ(GetN(c_bytes, 3), 0x038201u);
  EXPECT_EQ(GetN(c_bytes, 4), 0x84038201u);

  // The bytes written are pinned, and read back as written.
  unsigned char out[8] = {};
  Set16(out, 0x8201);
  Set32(out + 2, 0x88078605u);
  EXPECT_EQ(std::vector<unsigned char>(out, out + 6), (std::vector<unsigned char>{0x01, 0x82, 0x05, 0x86, 0x07, 0x88}));
  SetS32(out, -2);
  EXPECT_EQ(std::vector<unsigned char>(out, out + 4), (std::vector<unsigned char>{0xFE, 0xFF, 0xFF, 0xFF}));
  Set64(out, 0x8807860584038201ull);
  EXPECT_EQ(std::vector<unsigned char>(out, out + 8), std::vector<unsigned char>(c_bytes, c_bytes + 8));

  std::vector<unsigned char> built;
  // Appends grow the vector in order, so 1 + 2 + 4 bytes rebuild the first seven bytes of c_bytes.
  Append8(built, 0x01);
  Append16(built, 0x0382);
  Append32(built, 0x07860584u);
  EXPECT_EQ(built, std::vector<unsigned char>(c_bytes, c_bytes + 7));
}

// Where a read starts, relative to the limit, and whether it may go ahead.
struct Bounds {
  const char* what;
  const unsigned char* p;
  const unsigned char* limit;
  bool fits8, fits16, fits32, fits64;
};

TEST(n_byteCoding, CheckedAccessStaysInsideTheLimit) {
  const unsigned char* end = c_bytes + 8;
  // A value fits when p plus its width is at most limit. From c_bytes with limit c_bytes + 4, 4
  // bytes fit but 8 do not. From c_bytes + 5, 3 bytes remain: enough for 2 but not 4. A pointer at
  // or past the limit, or a null on either side, refuses every width.
  const Bounds cases[] = {
      {"in bounds", c_bytes, end, true, true, true, true},
      {"exactly at the limit", c_bytes, c_bytes + 4, true, true, true, false},
      {"one byte short", c_bytes + 5, end, true, true, false, false},
      {"at the limit itself", end, end, false, false, false, false},
      {"past the limit", end, c_bytes + 4, false, false, false, false},
      {"null pointer", nullptr, end, false, false, false, false},
      {"null limit", c_bytes, nullptr, false, false, false, false},
  };
  for (const Bounds& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ReadU8(c.p, c.limit).has_value(), c.fits8);
    EXPECT_EQ(ReadU16(c.p, c.limit).has_value(), c.fits16);
    EXPECT_EQ(ReadU32(c.p, c.limit).has_value(), c.fits32);
    EXPECT_EQ(ReadI32(c.p, c.limit).has_value(), c.fits32);
    EXPECT_EQ(ReadU64(c.p, c.limit).has_value(), c.fits64);
    // Values are compared only in the fully in-bounds case, where every width can be read.
    if (c.fits64) {
      EXPECT_EQ(*ReadU8(c.p, c.limit), c.p[0]);
      EXPECT_EQ(*ReadU16(c.p, c.limit), Get16(c.p));
      EXPECT_EQ(*ReadU32(c.p, c.limit), Get32(c.p));
      EXPECT_EQ(*ReadI32(c.p, c.limit), GetS32(c.p));
      EXPECT_EQ(*ReadU64(c.p, c.limit), Get64(c.p));
    }

    // The same bounds on a buffer being written: a refused write leaves
    // every byte as it was.
    unsigned char buffer[8];
    for (int i = 0; i < 8; ++i) buffer[i] = 0xEE;
    // Maps the case's offsets onto a scratch buffer so the same bounds apply to writes; nulls stay
    // null.
    auto* p = c.p == nullptr ? nullptr : buffer + (c.p - c_bytes);
    auto* limit = c.limit == nullptr ? nullptr : buffer + (c.limit - c_bytes);
    EXPECT_EQ(WriteU8(p, limit, 0x11), c.fits8);
    EXPECT_EQ(WriteU16(p, limit, 0x2222), c.fits16);
    EXPECT_EQ(WriteU32(p, limit, 0x33333333u), c.fits32);
    EXPECT_EQ(WriteI32(p, limit, -1), c.fits32);
    EXPECT_EQ(WriteU64(p, limit, 0x4444444444444444ull), c.fits64);
    // Only when not even one byte fits is the buffer sure to be unchanged, since in the other
    // cases some writes are accepted.
    if (!c.fits8) {
      for (unsigned char b : buffer) EXPECT_EQ(b, 0xEE);
    }
  }
}

TEST(n_byteCoding, CheckedWritesPutTheSameBytesAsUnchecked) {
  unsigned char checked[8] = {};
  // Each checked write gets a limit exactly its width past p, so a tight limit must be accepted.
  ASSERT_TRUE(WriteU16(checked, checked + 2, 0x8201));
  ASSERT_TRUE(WriteI32(checked + 2, checked + 6, static_cast<int32_t>(0x86058403u)));
  ASSERT_TRUE(WriteU8(checked + 6, checked + 8, 0x07));
  ASSERT_TRUE(WriteU8(checked + 7, checked + 8, 0x88));
  EXPECT_EQ(std::vector<unsigned char>(checked, checked + 8), std::vector<unsigned char>(c_bytes, c_bytes + 8));
  // A 4-byte write with a limit 8 bytes away fits and rewrites only the first four bytes.
  ASSERT_TRUE(WriteU32(checked, checked + 8, 0x84038201u));
  EXPECT_EQ(Get32(checked), 0x84038201u);
}

}  // namespace
