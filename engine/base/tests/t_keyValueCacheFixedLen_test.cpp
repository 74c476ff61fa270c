#include "base/t_keyValueCacheFixedLen.h"

#include <sys/mman.h>

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testsupport/jx_test_support.h"

namespace {

constexpr int kKey = 8;    // keys of at most 7 bytes
constexpr int kValue = 6;  // values of at most 5 bytes

// Offsets of the fixed layout for a given mask and count.
size_t KeySlotsAt(uint16_t mask, uint16_t count) { return 38 + 2u * mask + 12u * count; }
size_t ExpiriesAt(uint16_t mask, uint16_t count) {
  return KeySlotsAt(mask, count) + count * size_t(kKey + 2) + count * size_t(kValue + 2);
}

bool Add(t_keyValueCacheFixedLen& c, const std::string& key, const std::string& value, int lifetime = -1) {
  return c.Add(key.c_str(), int(key.size()), reinterpret_cast<const unsigned char*>(value.data()), int(value.size()),
               lifetime);
}

// The stored value, or "<none>".
std::string Get(t_keyValueCacheFixedLen& c, const std::string& key) {
  int len = -1;
  uint16_t hash = 0;
  const unsigned char* v = c.HashGet(key.c_str(), int(key.size()), len, hash);
  return v ? std::string(reinterpret_cast<const char*>(v), size_t(len)) : "<none>";
}

// A cache of `count` entries and 4 buckets laid out in its own buffer.
struct Area {
  explicit Area(uint16_t count, uint16_t mask = 3)
      : bytes(t_keyValueCacheFixedLen::GetTotalContentSize(kKey, kValue, count, mask)), count(count), mask(mask) {
    EXPECT_TRUE(cache.InitMem(bytes.data(), bytes.size(), kKey, kValue, count, mask));
  }
  std::vector<unsigned char> bytes;
  uint16_t count, mask;
  t_keyValueCacheFixedLen cache;
};

TEST(KeyValueCacheFixedLen, SizesAndHashFollowTheLayout) {
  EXPECT_EQ(t_keyValueCacheFixedLen::GetTotalContentSize(30, 62, 1024, 1023), 116772u);
  EXPECT_EQ(t_keyValueCacheFixedLen::GetTotalContentSize(62, 254, 128, 1023), 45092u);
  EXPECT_EQ(t_linkOfFixedLen::GetTotalContentSize(1024), 6150u);
  const struct {
    const char* key;
    uint16_t mask;
    uint16_t hash;
  } cases[] = {{"A", 1023, 85}, {"", 1023, 17}, {"AB", 1023, (85 * 5 + 1) & 1023}, {"A", 3, 85 & 3}};
  for (const auto& c : cases)
    EXPECT_EQ(t_keyValueCacheFixedLen::HashComp(reinterpret_cast<const unsigned char*>(c.key), c.mask), c.hash)
        << c.key;
}

TEST(KeyValueCacheFixedLen, AddChecksLengthsAndLifetime) {
  Area a(4);
  const struct {
    std::string key, value;
    int lifetime;
    bool ok;
  } cases[] = {
      {"1234567", "12345", -1, true},  // K - 1 and V - 1 bytes
      {"12345678", "v", -1, false},    // key of K bytes
      {"k", "123456", -1, false},      // value of V bytes
      {"k", "", 5, true},              // empty value, 5 s lifetime
      {"k", "v", 0, false},
      {"k", "v", -2, false},
  };
  for (const auto& c : cases) EXPECT_EQ(Add(a.cache, c.key, c.value, c.lifetime), c.ok) << c.key;
  EXPECT_FALSE(a.cache.Add("k", -1, nullptr, 0, -1));
  EXPECT_EQ(Get(a.cache, "1234567"), "12345");
  EXPECT_EQ(Get(a.cache, "k"), "");
  EXPECT_EQ(Get(a.cache, "12345678"), "<none>");

  // The stored record: int16 length, the key bytes and a zero byte.
  const unsigned char* slot0 = a.bytes.data() + KeySlotsAt(a.mask, a.count);
  EXPECT_EQ(slot0[0], 7);
  EXPECT_EQ(slot0[1], 0);
  EXPECT_EQ(std::memcmp(slot0 + 2, "1234567", 8), 0);
}

TEST(KeyValueCacheFixedLen, EvictsTheLeastRecentlyUsedEntry) {
  Area a(3);
  ASSERT_TRUE(Add(a.cache, "a", "1") && Add(a.cache, "b", "2") && Add(a.cache, "c", "3"));
  EXPECT_EQ(Get(a.cache, "a"), "1");    // a becomes the most recent
  ASSERT_TRUE(Add(a.cache, "d", "4"));  // evicts b
  EXPECT_EQ(Get(a.cache, "b"), "<none>");
  ASSERT_TRUE(Add(a.cache, "e", "5"));  // evicts c
  EXPECT_EQ(Get(a.cache, "c"), "<none>");
  for (auto [k, v] : {std::pair{"a", "1"}, {"d", "4"}, {"e", "5"}}) EXPECT_EQ(Get(a.cache, k), v);
  // Many more adds than entries keep exactly the last three.
  for (int i = 0; i < 50; ++i) ASSERT_TRUE(Add(a.cache, "k" + std::to_string(i), std::to_string(i)));
  EXPECT_EQ(Get(a.cache, "k47"), "47");
  EXPECT_EQ(Get(a.cache, "k48"), "48");
  EXPECT_EQ(Get(a.cache, "k49"), "49");
  EXPECT_EQ(Get(a.cache, "k46"), "<none>");
}

TEST(KeyValueCacheFixedLen, NewerEntryShadowsOlderAndResetEmpties) {
  Area a(4, 0);  // a single bucket: every key shares one chain
  ASSERT_TRUE(Add(a.cache, "x", "old") && Add(a.cache, "y", "y") && Add(a.cache, "x", "new"));
  EXPECT_EQ(Get(a.cache, "x"), "new");
  EXPECT_EQ(Get(a.cache, "y"), "y");
  EXPECT_TRUE(a.cache.Reset());
  EXPECT_EQ(Get(a.cache, "x"), "<none>");
  ASSERT_TRUE(Add(a.cache, "z", "z"));
  EXPECT_EQ(Get(a.cache, "z"), "z");
}

TEST(KeyValueCacheFixedLen, ExpiredEntryIsRemovedByTheNextLookup) {
  Area a(2);
  ASSERT_TRUE(Add(a.cache, "t", "temp", 5));
  ASSERT_TRUE(Add(a.cache, "p", "perm"));
  EXPECT_EQ(Get(a.cache, "t"), "temp");
  // Age the entry: its expiry (entry 0) moves ten seconds into the past.
  unsigned char* expiry = a.bytes.data() + ExpiriesAt(a.mask, a.count);
  int32_t when = 0;
  std::memcpy(&when, expiry, 4);
  when -= 10;
  std::memcpy(expiry, &when, 4);
  EXPECT_EQ(Get(a.cache, "t"), "<none>");
  // Its entry went back to the free list: one more add evicts nothing.
  ASSERT_TRUE(Add(a.cache, "q", "q"));
  EXPECT_EQ(Get(a.cache, "p"), "perm");
  EXPECT_EQ(Get(a.cache, "q"), "q");
}

TEST(KeyValueCacheFixedLen, EvictingAFreeEntryChangesNothing) {
  Area a(2);
  ASSERT_TRUE(Add(a.cache, "a", "1"));
  a.cache.WashOutOne(1);  // never handed out
  a.cache.WashOutOne(7);  // out of range
  ASSERT_TRUE(Add(a.cache, "b", "2") && Add(a.cache, "c", "3"));
  EXPECT_EQ(Get(a.cache, "a"), "<none>");
  EXPECT_EQ(Get(a.cache, "b"), "2");
  EXPECT_EQ(Get(a.cache, "c"), "3");
}

TEST(KeyValueCacheFixedLen, HeapModeWorksLikeAnArea) {
  t_keyValueCacheFixedLen c;
  EXPECT_FALSE(c.IsInited());
  EXPECT_FALSE(Add(c, "a", "1"));
  ASSERT_TRUE(c.InitMem(nullptr, 0, kKey, kValue, 2, 1));
  ASSERT_TRUE(Add(c, "a", "1") && Add(c, "b", "2") && Add(c, "c", "3"));
  EXPECT_EQ(Get(c, "a"), "<none>");
  EXPECT_EQ(Get(c, "c"), "3");
}

TEST(KeyValueCacheFixedLen, AttachSeesEntriesAddedByAnotherProcess) {
  const uint16_t count = 16, mask = 1023;
  const size_t size = t_keyValueCacheFixedLen::GetTotalContentSize(kKey, kValue, count, mask);
  void* shared = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(shared, MAP_FAILED);
  auto* mem = static_cast<unsigned char*>(shared);
  {
    t_keyValueCacheFixedLen builder;
    ASSERT_TRUE(builder.InitMem(mem, size, kKey, kValue, count, mask));
  }
  const int rc = jxtest::RunInChild([&] {
    t_keyValueCacheFixedLen child;
    return child.AttachToMem(mem, size) && Add(child, "net", "reply") ? 0 : 1;
  });
  ASSERT_EQ(rc, 0);
  t_keyValueCacheFixedLen reader;
  ASSERT_TRUE(reader.AttachToMem(mem, size));
  EXPECT_EQ(Get(reader, "net"), "reply");
  EXPECT_FALSE(reader.AttachToMem(mem, size));  // no rebinding
  EXPECT_FALSE(reader.InitMem(mem, size, kKey, kValue, count, mask));
  ::munmap(shared, size);
}

TEST(KeyValueCacheFixedLen, AttachRefusesAreasThatDoNotFit) {
  Area good(4);
  const auto attach = [](std::vector<unsigned char> bytes, size_t size) {
    t_keyValueCacheFixedLen c;
    return c.AttachToMem(bytes.data(), size);
  };
  EXPECT_TRUE(attach(good.bytes, good.bytes.size()));
  EXPECT_FALSE(attach(good.bytes, good.bytes.size() - 1));
  EXPECT_FALSE(attach(good.bytes, 24));

  const struct {
    const char* what;
    size_t at;
    std::vector<unsigned char> bytes;
  } damage[] = {
      {"mask 1000 is not a power of two less one", 10, {0xE8, 0x03}},
      {"negative key slot", 0, {0xFF, 0xFF, 0xFF, 0xFF}},
      {"huge value slot", 4, {0x00, 0x00, 0x00, 0x40}},
      {"entry list count differs", 24 + 8, {5, 0}},
  };
  for (const auto& d : damage) {
    std::vector<unsigned char> bytes = good.bytes;
    bytes.resize(bytes.size() + 4096);  // room is not what fails
    std::memcpy(bytes.data() + d.at, d.bytes.data(), d.bytes.size());
    EXPECT_FALSE(attach(bytes, bytes.size())) << d.what;
  }

  t_keyValueCacheFixedLen c;
  std::vector<unsigned char> small(100);
  EXPECT_FALSE(c.InitMem(small.data(), small.size(), kKey, kValue, 4, 3));
  EXPECT_FALSE(c.InitMem(good.bytes.data(), good.bytes.size(), kKey, kValue, 4, 3));  // area recorded
}

TEST(KeyValueCacheFixedLen, DamagedLinksAndRecordsAreNeverFollowedOutOfTheArea) {
  const uint16_t count = 4, mask = 3;
  const size_t chainNodes = 24 + 2 * (mask + 1) + (6 + 6 * count) + 6;
  const size_t valueSlots = KeySlotsAt(mask, count) + count * size_t(kKey + 2);
  const struct {
    const char* what;
    size_t at;
    uint16_t value;
    int words;  // consecutive 16-bit words set to value
  } damage[] = {
      {"chain node links to itself", chainNodes + 0, 0, 1},
      {"chain node names an entry past the end", chainNodes + 4, 0xFFF0, 1},
      {"bucket heads point past the end", 24, 0x7FFF, mask + 1},
      {"key length past the slot", KeySlotsAt(mask, count), 0x7FFF, 1},
      {"negative value length", valueSlots, 0x8000, 1},
      {"queue head past the end", 12, 0x9999, 1},
      {"free head past the end", 24 + 2 * (mask + 1) + 2, 0x4444, 1},
  };
  for (const auto& d : damage) {
    SCOPED_TRACE(d.what);
    Area a(count, mask);
    ASSERT_TRUE(Add(a.cache, "a", "1") && Add(a.cache, "b", "2"));
    for (int w = 0; w < d.words; ++w) {
      a.bytes[d.at + 2 * w] = uint8_t(d.value);
      a.bytes[d.at + 2 * w + 1] = uint8_t(d.value >> 8);
    }
    t_keyValueCacheFixedLen reader;
    ASSERT_TRUE(reader.AttachToMem(a.bytes.data(), a.bytes.size()));
    // Whatever a damaged cache answers, it stays inside its area (the
    // sanitizer build checks every access) and terminates. "e" shares the
    // bucket of "a" but not its key, so its lookup walks the chain on.
    for (const char* key : {"a", "b", "e", "zz"}) Get(reader, key);
    for (int i = 0; i < 10; ++i) Add(reader, "n" + std::to_string(i), "v");
    reader.WashOutHead();
  }
}

}  // namespace
