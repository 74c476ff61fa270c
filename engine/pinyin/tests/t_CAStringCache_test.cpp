/*
 * These tests cover the continuation string cache, keyed by length-prefixed UTF-16 text of one to
 * four units. A key's slot is the XOR of its text bytes, and each slot holds one entry. A user
 * flag replaces a system flag, and a learned-together flag replaces a user flag. A second key
 * landing in an occupied slot is not stored; it only leaves a collision mark that the other key's
 * lookups report. Clear removes both the entries and the marks.
 */
#include "pinyin/t_CAStringCache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/lstring.h"

namespace t_CAStringCache_test {
namespace {

std::vector<unsigned char> Key(const std::u16string& text) {
  // Two bytes of length header plus two per unit, so the empty string gives a two-byte key with no
  // text.
  std::vector<unsigned char> out(2 + 2 * text.size());
  n_lstring::Make(out.data(), static_cast<int>(out.size()), text.data(), static_cast<int>(text.size()));
  return out;
}

struct t_lookup {
  bool hit;
  int16_t value;
  uint8_t flag;
};

t_lookup Get(const t_CAStringCache& cache, const std::u16string& text) {
  // The -1 and 0xFF start values reveal whether a lookup writes value and flag; the tests expect a
  // miss to set the flag to 0.
  t_lookup r{false, -1, 0xFF};
  r.hit = cache.GetCAString(Key(text).data(), r.value, r.flag);
  return r;
}

// u"\x0102" and u"\x0201" hash to the same slot (1 ^ 2 both).
const std::u16string kFirst = u"\x0102";
const std::u16string kSameSlot = u"\x0201";

TEST(CAStringCacheTest, HashIsTheXorOfAllBytes) {
  // The bytes 12 34 56 00 give 0x12^0x34 = 0x26 and 0x26^0x56 = 0x70; the expected value leaves
  // out the length header, so only text bytes are hashed.
  EXPECT_EQ(t_CAStringCache::getHash(Key(u"\x1234\x0056").data()), 0x12 ^ 0x34 ^ 0x56);
  EXPECT_EQ(t_CAStringCache::getHash(Key(kFirst).data()), t_CAStringCache::getHash(Key(kSameSlot).data()));
}

TEST(CAStringCacheTest, StoresAndFindsKeysOfOneToFourUnits) {
  t_CAStringCache cache;
  for (const std::u16string key : {u"人", u"人民", u"人民日报"}) {
    cache.AddCAString(Key(key).data(), 12, t_CAStringCache::c_flagSysWord);
    const t_lookup r = Get(cache, key);
    EXPECT_TRUE(r.hit);
    EXPECT_EQ(r.value, 12);
    EXPECT_EQ(r.flag, t_CAStringCache::c_flagSysWord);
  }
  // An empty key and a five-unit key are both refused: each lookup misses and reports flag 0.
  for (const std::u16string key : {u"", u"人民日报社"}) {
    cache.AddCAString(Key(key).data(), 5, t_CAStringCache::c_flagUsrWord);
    const t_lookup r = Get(cache, key);
    EXPECT_FALSE(r.hit);
    EXPECT_EQ(r.flag, 0);
  }
  EXPECT_FALSE(Get(cache, u"国").hit);
}

TEST(CAStringCacheTest, UserEntryReplacesSystemEntryButNotTheReverse) {
  struct t_case {
    uint8_t firstFlag;
    int16_t firstValue;
    uint8_t secondFlag;
    int16_t secondValue;
    uint8_t flag;
    int16_t value;
  };
  // User beats system in either order, learned-together replaces a user word, and a second entry
  // with the same user flag leaves the first value 70 in place instead of 80.
  const t_case cases[] = {
      {t_CAStringCache::c_flagUsrWord, 70, t_CAStringCache::c_flagSysWord, 30, t_CAStringCache::c_flagUsrWord, 70},
      {t_CAStringCache::c_flagSysWord, 30, t_CAStringCache::c_flagUsrWord, 70, t_CAStringCache::c_flagUsrWord, 70},
      {t_CAStringCache::c_flagUsrWord, 70, t_CAStringCache::c_flagUsrTogether, 90, t_CAStringCache::c_flagUsrTogether,
       90},
      {t_CAStringCache::c_flagUsrWord, 70, t_CAStringCache::c_flagUsrWord, 80, t_CAStringCache::c_flagUsrWord, 70},
  };
  for (const t_case& c : cases) {
    t_CAStringCache cache;
    cache.AddCAString(Key(u"京").data(), c.firstValue, c.firstFlag);
    cache.AddCAString(Key(u"京").data(), c.secondValue, c.secondFlag);
    const t_lookup r = Get(cache, u"京");
    EXPECT_TRUE(r.hit);
    EXPECT_EQ(r.flag, c.flag);
    EXPECT_EQ(r.value, c.value);
  }
}

TEST(CAStringCacheTest, SecondKeyInASlotOnlyMarksACollision) {
  t_CAStringCache cache;
  cache.AddCAString(Key(kFirst).data(), 1, t_CAStringCache::c_flagSysWord);
  // A lookup by a different key in an occupied slot misses without a mark until that key is
  // actually added.
  EXPECT_EQ(Get(cache, kSameSlot).flag, 0);  // another key, no collision yet
  cache.AddCAString(Key(kSameSlot).data(), 2, t_CAStringCache::c_flagUsrWord);
  const t_lookup other = Get(cache, kSameSlot);
  EXPECT_FALSE(other.hit);
  EXPECT_EQ(other.flag, t_CAStringCache::c_flagCollision);
  const t_lookup first = Get(cache, kFirst);
  EXPECT_TRUE(first.hit);
  EXPECT_EQ(first.value, 1);
  EXPECT_EQ(first.flag, t_CAStringCache::c_flagSysWord);  // the mark is not reported on a hit
  // The first key can still be raised to a user entry; the mark stays.
  cache.AddCAString(Key(kFirst).data(), 3, t_CAStringCache::c_flagUsrWord);
  EXPECT_EQ(Get(cache, kFirst).flag, t_CAStringCache::c_flagUsrWord);
  EXPECT_EQ(Get(cache, kSameSlot).flag, t_CAStringCache::c_flagCollision);
  // After Clear the first key misses and the collision mark on the slot is gone, so the other
  // key's flag is back to 0.
  cache.Clear();
  EXPECT_FALSE(Get(cache, kFirst).hit);
  EXPECT_EQ(Get(cache, kSameSlot).flag, 0);
}

}  // namespace

}  // namespace t_CAStringCache_test
