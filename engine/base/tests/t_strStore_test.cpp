/*
 * Tests t_strStore, which appends strings into a byte area owned by the caller, up to a capacity
 * given at construction. The used count is held by reference, so appends update the caller's
 * variable, which the tests read directly. An item is either an lstring, with a 2-byte length (low
 * byte first) followed by that many text bytes, or a run of char16_t units followed by a zero
 * unit. The tests cover exact fits, the full flag, in-place replacement, offset checks and a
 * corrupted used count.
 */
#include "base/t_strStore.h"

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

namespace {

// An lstring of `bytes` text bytes, each `fill`.
std::vector<unsigned char> Lstr(int bytes, unsigned char fill = 'x') {
  // Only lengths up to 0xFFFF fit the 2-byte header; the tests use small lengths.
  std::vector<unsigned char> s(size_t(bytes) + 2, fill);
  s[0] = uint8_t(bytes);
  s[1] = uint8_t(bytes >> 8);
  return s;
}

TEST(StrStore, AppendLstrFitsOnlyWhenHeaderAndTextFit) {
  const struct {
    int freeBytes;
    bool ok;
  } cases[] = {{11, false}, {12, true}, {40, true}};
  for (const auto& c : cases) {
    std::vector<unsigned char> area(64, 0xEE);
    int used = 20;
    t_strStore store(area.data(), used, 20 + c.freeBytes);
    const auto s = Lstr(10);
    EXPECT_EQ(store.AppendLstr(s.data()), c.ok) << c.freeBytes;
    EXPECT_EQ(store.IsFull(), !c.ok || c.freeBytes == 12) << c.freeBytes;  // 12: used up exactly
    EXPECT_EQ(used, c.ok ? 32 : 20);
    EXPECT_EQ(std::memcmp(area.data() + 20, s.data(), 12) == 0, c.ok);
    // The byte right after the 12-byte item keeps its fill value, so nothing is written past the
    // item.
    EXPECT_EQ(area[32], 0xEE);  // nothing past the item
  }
}

TEST(StrStore, AFailedAppendMarksFullUntilOneFits) {
  std::vector<unsigned char> area(16);
  int used = 0;
  t_strStore store(area.data(), used, 16);
  // 22 bytes do not fit in 16, so the store is marked full. A later 4-byte item still fits, clears
  // the flag, and moves the first empty offset to 4.
  EXPECT_FALSE(store.AppendLstr(Lstr(20).data()));
  EXPECT_TRUE(store.IsFull());
  EXPECT_TRUE(store.AppendLstr(Lstr(2).data()));
  EXPECT_FALSE(store.IsFull());
  EXPECT_EQ(store.GetOffsetEmpty(), 4);
}

TEST(StrStore, AppendSzWritesUnitsAndAZeroUnit) {
  std::vector<unsigned char> area(16, 0xEE);
  int used = 2;
  t_strStore store(area.data(), used, 16);
  // Three units plus a zero unit take 8 bytes, so used goes from 2 to 10. The expected bytes
  // assume a little-endian host.
  ASSERT_TRUE(store.AppendSz(u"abcdef", 3));
  EXPECT_EQ(used, 10);
  const unsigned char expected[] = {'a', 0, 'b', 0, 'c', 0, 0, 0};
  EXPECT_EQ(std::memcmp(area.data() + 2, expected, 8), 0);
  EXPECT_EQ(area[10], 0xEE);
  // A length of -1 is refused as well, and used stays unchanged after both failures.
  EXPECT_FALSE(store.AppendSz(u"abc", 3));  // 8 more bytes do not fit in 6
  EXPECT_FALSE(store.AppendSz(u"abc", -1));
  EXPECT_EQ(used, 10);
}

TEST(StrStore, ReplaceKeepsThePlaceAndRefusesLongerStrings) {
  std::vector<unsigned char> area(32);
  int used = 0;
  t_strStore store(area.data(), used, 32);
  ASSERT_TRUE(store.AppendLstr(Lstr(6, 'a').data()));
  ASSERT_TRUE(store.AppendLstr(Lstr(2, 'b').data()));
  const std::vector<unsigned char> before = area;

  // A replacement may not be longer than the item it overwrites, and it must start inside the used
  // bytes; here offset 12 equals used. On refusal the area is left unchanged byte for byte.
  EXPECT_FALSE(store.ReplaceLstr(8, Lstr(4, 'c').data()));  // longer than "bb"
  EXPECT_FALSE(store.ReplaceLstr(12, Lstr(0).data()));      // past the used bytes
  EXPECT_EQ(area, before);

  ASSERT_TRUE(store.ReplaceLstr(0, Lstr(4, 'c').data()));
  // Replacing the 6-byte "aaaaaa" with 4 'c' rewrites the header and text in place. The two
  // leftover 'a' bytes stay as they were, and used stays 12.
  const unsigned char expected[] = {4, 0, 'c', 'c', 'c', 'c', 'a', 'a', 2, 0, 'b', 'b'};
  EXPECT_EQ(std::memcmp(area.data(), expected, sizeof expected), 0);
  EXPECT_EQ(used, 12);
}

TEST(StrStore, OffsetsAreCheckedAgainstTheUsedBytes) {
  std::vector<unsigned char> area(32, 0x55);
  int used = 0;
  t_strStore store(area.data(), used, 32);
  ASSERT_TRUE(store.AppendLstr(Lstr(4).data()));  // offsets 0..5
  area[6] = 200;                                  // a stray length just past the used bytes
  used = 8;                                       // ... which now counts as used, but its text does not

  const struct {
    int offset;
    bool valid;
  } cases[] = {{0, true}, {6, false}, {7, false}, {8, false}, {-2, false}, {1 << 30, false}};
  for (const auto& c : cases) EXPECT_EQ(store.IsOffsetLstrValid(c.offset), c.valid) << c.offset;

  t_error err;
  EXPECT_FALSE(store.SetLstrZero(err, 8));
  EXPECT_FALSE(store.SetLstrZero(err, 6));
  EXPECT_FALSE(store.SetLstrZero(err, -1));
  // Zeroing at offset 0 clears all 6 bytes of the item, header included, and leaves the stray byte
  // at 6 alone.
  ASSERT_TRUE(store.SetLstrZero(err, 0));
  EXPECT_EQ(std::vector<unsigned char>(area.begin(), area.begin() + 6), std::vector<unsigned char>(6, 0));
  EXPECT_EQ(area[6], 200);
  EXPECT_EQ(used, 8);  // zeroed bytes are not reclaimed
}

TEST(StrStore, ADamagedUsedCountIsRefused) {
  std::vector<unsigned char> area(16);
  // A used count that is negative, above the capacity of 16, or huge makes every call fail. It
  // also makes IsFull report true, and the count itself is never rewritten.
  for (int bad : {-4, 17, 1 << 30}) {
    int used = bad;
    t_strStore store(area.data(), used, 16);
    EXPECT_FALSE(store.AppendLstr(Lstr(0).data())) << bad;
    EXPECT_FALSE(store.AppendSz(u"", 0)) << bad;
    EXPECT_FALSE(store.IsOffsetLstrValid(0)) << bad;
    EXPECT_TRUE(store.IsFull()) << bad;
    EXPECT_EQ(used, bad);
  }
}

}  // namespace
