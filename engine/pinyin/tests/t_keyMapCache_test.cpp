/*
 * Checks that t_keyMapCache, which takes UTF-16 keys with an explicit length, gives the same
 * prefix matches and readings as the shared t_keyMap. The map is queried with the same keys as a
 * length-prefixed buffer. Every query runs under one t_lockerMemSharable lock, taken at the start
 * and released at the end.
 */
#include "pinyin/t_keyMapCache.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "pinyin/t_keyMap.h"
#include "pynet_fixture.h"

namespace t_keyMapCache_test {
namespace {

using namespace pynettest;

// Builds the map's key format: a 2-byte byte count in native order, then the UTF-16 code units.
// For example, u"zh" gives 6 bytes, the count 4 followed by 'z' and 'h'.
std::vector<unsigned char> Key(const std::u16string& keys) {
  std::vector<unsigned char> out(2 + 2 * keys.size());
  const auto bytes = static_cast<uint16_t>(2 * keys.size());
  std::memcpy(out.data(), &bytes, 2);
  std::memcpy(out.data() + 2, keys.data(), bytes);
  return out;
}

// Every prefix of every word, asked twice (the second answer comes from the
// cache), gives the map's own index, flags and readings.
TEST(t_keyMapCache, AnswersAsTheKeyMapDoes) {
  UseDefaultKeyMap();
  t_lockerMemSharable lock;
  t_error err;
  ASSERT_TRUE(lock.Lock(err));
  const t_keyMap& map = t_keyMap::GetInstance();
  t_keyMapCache cache(map);
  const std::u16string words[] = {u"zhuang", u"zhuangz", u"xiong", u"n", u"ng", u"lve", u"qx", u"ihx", u"3a", u"a'b"};
  for (int round = 0; round < 2; ++round) {
    for (const std::u16string& word : words) {
      for (size_t len = 1; len <= word.size(); ++len) {
        const std::u16string keys = word.substr(0, len);
        SCOPED_TRACE(std::string(keys.begin(), keys.end()) + (round == 0 ? " first" : " again"));
        // The map's flags start false and the cache's start true, so a flag the cache leaves
        // unwritten cannot match by chance.
        bool wantLonger = false, wantCover = false, gotLonger = true, gotCover = true;
        const int want = map.MatchPrefix(lock, Key(keys).data(), wantLonger, wantCover);
        ASSERT_EQ(cache.MatchPrefix(lock, keys.c_str(), static_cast<int>(len), gotLonger, gotCover), want);
        EXPECT_EQ(gotLonger, wantLonger);
        EXPECT_EQ(gotCover, wantCover);
        // A negative index means no key matched, so there are no readings to compare.
        if (want < 0) continue;
        int16_t ids[t_keyMapCache::c_maxReadings];
        float weights[t_keyMapCache::c_maxReadings];
        bool cover[t_keyMapCache::c_maxReadings];
        // Both sides are capped at c_maxReadings, so the counts compared below use the same limit.
        const int n = map.GetPy(err, lock, want, ids, weights, cover, t_keyMapCache::c_maxReadings);
        const t_keyMapCache::t_readings& r = cache.GetPy(err, lock, want);
        ASSERT_EQ(r.count, n);
        for (int i = 0; i < n; ++i) {
          EXPECT_EQ(r.ids[i], ids[i]);
          EXPECT_EQ(r.weights[i], weights[i]);
          EXPECT_EQ(r.cover[i], cover[i]);
        }
      }
    }
  }
  // No key of the map is empty or longer than seven keys.
  bool longer = true, cover = true;
  // Eight keys exceed the seven-key limit, so the cache rejects the key and clears both flags.
  EXPECT_EQ(cache.MatchPrefix(lock, u"zhuangzh", 8, longer, cover), -1);
  EXPECT_FALSE(longer || cover);
  EXPECT_EQ(cache.MatchPrefix(lock, u"", 0, longer, cover), -1);
  lock.Unlock();
}

}  // namespace

}  // namespace t_keyMapCache_test
