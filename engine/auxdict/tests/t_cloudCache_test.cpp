/*
 * Tests of t_cloudCache through a fixture that starts the engine, locks a t_lockerMemSharable,
 * initializes the cache under it and resets it, so each test starts empty. The cases cover key and
 * value length limits, lookup by a wide key, Reset, and eviction of the least recently used entry.
 */
#include "auxdict/t_cloudCache.h"

#include <gtest/gtest.h>

#include <string>

#include "aux_test_env.h"

namespace {

class CloudCacheTest : public testing::Test {
 protected:
  void SetUp() override {
    auxtest::SetUpEngine();
    t_error err;
    ASSERT_TRUE(lock.Lock(err));
    ASSERT_TRUE(cache.Init(err, lock));
    cache.Reset(lock);
  }
  void Put(const std::string& key, size_t valueLen) {
    const std::string value(valueLen, 'v');
    cache.Add(lock, key.c_str(), reinterpret_cast<const unsigned char*>(value.data()), static_cast<int>(valueLen));
  }
  // Returns the stored value's length, or -1 when Get finds nothing.
  int Found(const std::string& key) {
    int n = -1;
    return cache.Get(lock, key.c_str(), n) != nullptr ? n : -1;
  }

  t_lockerMemSharable lock;
  t_cloudCache cache;
};

TEST_F(CloudCacheTest, KeysAndValuesGoByLength) {
  // A 61-byte key and a 253-byte value are the longest stored here; one more on either (62 or 254)
  // and Get finds nothing.
  const struct {
    size_t key, value;
    int found;
  } cases[] = {{29, 61, 61}, {30, 61, 61}, {29, 62, 62}, {61, 253, 253}, {62, 10, -1}, {10, 254, -1}};
  for (const auto& c : cases) {
    const std::string key(c.key, static_cast<char>('a' + c.key % 26));
    cache.Reset(lock);
    Put(key, c.value);
    EXPECT_EQ(Found(key), c.found) << c.key << "/" << c.value;
  }
}

TEST_F(CloudCacheTest, WideKeysAndReset) {
  Put("nihao", 4);
  int n = 0;
  EXPECT_NE(cache.Get(lock, u"nihao", n), nullptr);
  EXPECT_EQ(n, 4);
  cache.Reset(lock);
  EXPECT_EQ(Found("nihao"), -1);
}

TEST_F(CloudCacheTest, LeastRecentlyUsedGoesFirst) {
  for (int i = 0; i < 1024; ++i) Put("k" + std::to_string(i), 3);
  EXPECT_EQ(Found("k0"), 3);  // used: k1 is now the oldest
  Put("k1024", 3);
  EXPECT_EQ(Found("k0"), 3);
  EXPECT_EQ(Found("k1"), -1);
  EXPECT_EQ(Found("k1024"), 3);
}

}  // namespace
