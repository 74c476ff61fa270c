// The core_ wrappers' own rules: lstring copies bounded by their buffer,
// lstring text of an odd length, and the traditional conversion's refusal
// of an empty text.
#include "apps/JXInput/core/core_bridge.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Builds an lstring for the test: a little-endian byte count, then `units` two-byte units whose
// low byte is 'a'+i%26. For example, 3 units give {6,0,'a',0,'b',0,'c',0}, and 256 units give the
// header {0,2}.
std::vector<unsigned char> lstring(int units) {
  std::vector<unsigned char> s(2 + 2 * static_cast<size_t>(units));
  s[0] = static_cast<unsigned char>((2 * units) & 0xFF);
  s[1] = static_cast<unsigned char>((2 * units) >> 8);
  for (int i = 0; i < units; ++i) s[2 + 2 * i] = static_cast<unsigned char>('a' + i % 26);
  return s;
}

TEST(CoreBridgeTest, LstringCopyNeverOverrunsAndStaysValid) {
  // The expected kept bytes are what fits after the two-byte header, rounded down to whole units.
  // A capacity of 512 keeps 510, and a capacity of 9 leaves 7 bytes, which keeps 6 (three units).
  const struct {
    int units, capacity, keptBytes;
  } cases[] = {{3, 512, 6}, {255, 512, 510}, {256, 512, 510}, {2000, 512, 510}, {10, 9, 6}, {0, 512, 0}};
  for (const auto& c : cases) {
    const std::vector<unsigned char> src = lstring(c.units);
    // Eight 0xEE guard bytes lie past `capacity`; the first of them must survive the copy.
    std::vector<unsigned char> dest(static_cast<size_t>(c.capacity) + 8, 0xEE);
    core_lstring_copy(dest.data(), src.data(), c.capacity);
    EXPECT_EQ(core_lstring_bytes(dest.data()), c.keptBytes) << c.units << " in " << c.capacity;
    EXPECT_EQ(dest[static_cast<size_t>(c.capacity)], 0xEE) << "wrote past the buffer";
    // The copy must read as the first keptBytes/2 characters of the source, so truncation keeps a
    // prefix.
    EXPECT_EQ(core_lstring_to_nstring(dest.data()), core_lstring_to_nstring(src.data()).left(c.keptBytes / 2));
  }
  // No source copies nothing.
  unsigned char untouched[4] = {9, 9, 9, 9};
  core_lstring_copy(untouched, nullptr);
  EXPECT_EQ(untouched[0], 9);
}

TEST(CoreBridgeTest, LstringTextDropsAnOddByteAndNoneIsNull) {
  // The header claims 5 bytes: two whole units 'h' and 'i', plus one stray byte that the text
  // drops.
  const unsigned char odd[] = {5, 0, 'h', 0, 'i', 0, 'x'};
  EXPECT_EQ(core_lstring_to_nstring(odd), QStringLiteral("hi"));
  EXPECT_TRUE(core_lstring_to_nstring(nullptr).isNull());
  EXPECT_EQ(core_lstring_bytes(nullptr), 0);
}

TEST(CoreBridgeTest, TraditionalConversionOfNothingIsNull) {
  EXPECT_TRUE(core_jian2fan(QString(), 3).isNull());
  EXPECT_TRUE(core_jian2fan(QStringLiteral("中国"), 0).isNull());
}

}  // namespace
