/*
 * Checks the byte form of a pinyin network in both directions: t_pyNetSerializer writes a
 * network's arcs as a sealed string, and t_pyNetByUnSerilize rebuilds a network from one and
 * refuses damaged input. The expected strings are built by hand. Each has a little-endian length
 * in bytes 0 and 1, then a version byte, the key count and the keys' low bytes, and a record
 * count. Each start node then gets its start, an arc count and, per arc, a 16-bit id, an end, a
 * flag byte and a weight byte. An XOR checksum closes the string.
 */
#include "pinyin/t_pyNetSerializer.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/t_shareMem.h"
#include "pinyin/t_pyNetByUnSerilize.h"
#include "pynet_fixture.h"

namespace t_pyNetSerializer_test {
using namespace pynettest;

namespace {

using t_bytes = std::vector<uint8_t>;

// Appends v low byte first; bits above 16 are dropped.
void Put16(t_bytes& b, int v) {
  b.push_back(static_cast<uint8_t>(v & 0xFF));
  b.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

// Sets the length header and the trailing checksum of a string in place.
void Seal(t_bytes& b) {
  // The header is written before the XOR runs, so the checksum covers it, and the XOR of every
  // byte of a sealed string comes out 0.
  b[0] = static_cast<uint8_t>(b.size() & 0xFF);
  b[1] = static_cast<uint8_t>(b.size() >> 8);
  uint8_t x = 0;
  for (size_t i = 0; i + 1 < b.size(); ++i) x ^= b[i];
  b.back() = x;
}

// The network of "xi'an" (with the 'i' typed as U+0169, whose low byte is
// 'i'): xi 0->3 weight 1.0, then at node 3 a (0.2) and the abbreviation an
// (0.5, newest); plus arcs that are never written: a letter, a removed arc.
struct t_sample {
  t_heap heap{4096};
  t_lockerMemSharable lock;
  std::u16string keys = u"x\u0169'an";
  t_pyNetwork net{heap, lock, keys.c_str(), 5};

  t_sample() {
    net.AddArc(0, 3, 2, Id(u"xi"), 1.0f, false);
    // These letter arcs and the removed arc below are not written, so the string has records only
    // for nodes 0 and 3.
    net.AddArc(0, 1, 1, 413 + ('x' - 'a'), 1.0f, false);
    net.AddArc(1, 2, 1, 413 + ('i' - 'a'), 1.0f, false);
    net.AddArc(2, 4, 1, Id(u"a"), 1.0f, false)->SetRemove();
    net.AddArc(3, 4, 1, Id(u"a"), 0.2f, false);
    // Added last, an heads node 3's list and is written before a; its covered flag shows as flag
    // byte 1.
    net.AddArc(3, 5, 2, Id(u"an"), 0.5f, true);
  }
};

TEST(t_pyNetSerializer, WritesTheByteTableWithItsChecksum) {
  t_sample s;
  t_pyNetSerializer writer(s.net, s.keys.c_str());
  // 30 = 10 header bytes with the record count, 2 + 5 for node 0's one arc, 2 + 5 + 5 for node 3's
  // two arcs, and 1 checksum byte.
  ASSERT_EQ(writer.CalcSerializedLength(), 30);

  t_bytes expected = {0, 0, 3, 5, 'x', 'i', '\'', 'a', 'n', 2};
  expected.insert(expected.end(), {0, 1});
  Put16(expected, Id(u"xi"));
  expected.insert(expected.end(), {3, 0, 128});
  expected.insert(expected.end(), {3, 2});
  Put16(expected, Id(u"an"));
  expected.insert(expected.end(), {5, 1, 64});
  Put16(expected, Id(u"a"));
  expected.insert(expected.end(), {4, 0, 1});
  expected.push_back(0);
  Seal(expected);

  t_bytes out(40, 0xEE);
  // A buffer one byte short fails before anything is written, so the output stays all 0xEE.
  EXPECT_FALSE(writer.SerializeTo(out.data(), 29));
  EXPECT_EQ(out, t_bytes(40, 0xEE));  // too small: nothing written
  ASSERT_TRUE(writer.SerializeTo(out.data(), 30));
  EXPECT_EQ(t_bytes(out.begin(), out.begin() + 30), expected);
  // The writer stops at the string's own length, not the buffer's.
  EXPECT_EQ(out[30], 0xEE);
  uint8_t x = 0;
  for (int i = 0; i < 30; ++i) x ^= out[i];
  EXPECT_EQ(x, 0);
}

TEST(t_pyNetSerializer, NothingToWriteWithoutHanziArcs) {
  t_heap heap(4096);
  t_lockerMemSharable lock;
  t_pyNetwork net(heap, lock, u"ab", 2);
  // Only letter arcs and a removed hanzi arc exist, so the length is 0 and SerializeTo fails even
  // with room.
  net.InsertEngPyArc(u"ab", 2);
  net.AddArc(0, 2, 2, Id(u"ba"), 1.0f, false)->SetRemove();
  t_pyNetSerializer writer(net, u"ab");
  EXPECT_EQ(writer.CalcSerializedLength(), 0);
  uint8_t out[16];
  EXPECT_FALSE(writer.SerializeTo(out, sizeof(out)));
  EXPECT_EQ(t_pyNetSerializer::MinSerilizedLength(u"ab"), 9);
}

TEST(t_pyNetSerializer, QuantisedWeights) {
  // Read off the table, weights step by 32 per quarter, rounded down: 0.9 gives 96 and 1.99 gives
  // 224. 0.2, 0.0 and 2.0 all give 1.
  const std::pair<float, uint8_t> cases[] = {{1.0f, 128}, {0.5f, 64},  {0.2f, 1},    {0.0f, 1},
                                             {0.9f, 96},  {0.25f, 32}, {1.99f, 224}, {2.0f, 1}};
  for (const auto& [w, byte] : cases) EXPECT_EQ(t_pyNetSerializer::PureFloatToUChar(w), byte) << w;
  EXPECT_FLOAT_EQ(t_pyNetSerializer::PureFloatByUChar(64), 0.5f);
}

// A version-1 string over "xi'an": xi 0->3, an 3->5 (covered byte 3: bit 0 set).
t_bytes VersionOne() {
  // The damage cases below rely on these offsets: 9 is the record count, 10 and 11 the first start
  // and arc count, 14 the first end, 21 the second end and 24 the checksum. The version byte is 1
  // here, while the writer's 3 is refused.
  t_bytes b = {0, 0, 1, 5, 'x', 'i', '\'', 'a', 'n', 2, 0, 1};
  Put16(b, Id(u"xi"));
  b.insert(b.end(), {3, 0, 128, 3, 1});
  Put16(b, Id(u"an"));
  b.insert(b.end(), {5, 3, 64, 0});
  Seal(b);
  return b;
}

TEST(t_pyNetByUnSerilize, RebuildsAVersionOneString) {
  t_heap heap(4096);
  t_error err;
  t_pyNetByUnSerilize reader(heap);
  const t_bytes data = VersionOne();
  ASSERT_TRUE(reader.Unserilize(err, data.data(), data.size()));
  const t_pyNetwork& net = reader.GetNetwork();
  EXPECT_EQ(net.CountNode(), 5);
  const std::vector<t_arcView> expected = {{0, 3, 2, Id(u"xi"), false}, {3, 5, 2, Id(u"an"), true}};
  EXPECT_EQ(AllArcs(net), expected);
  EXPECT_FLOAT_EQ(net.GetArcOut(3, net.GetHeadArcOutPos(3))->GetPr(), 0.5f);
  // Node 3 gets 1.0·0.999 from xi, and node 5 gets that times 0.5·0.999 from an.
  EXPECT_DOUBLE_EQ(net.GetPrFore(5), 0.999 * 0.5 * 0.999);
  EXPECT_EQ(net.CountEffectNode(), 5);
  EXPECT_DOUBLE_EQ(net.GetPrBack(0), 0.5 * 0.999 * 0.999);
  uint8_t n = 0;
  EXPECT_EQ(t_pyNetByUnSerilize::GetInputString(data.data(), data.size(), n), data.data() + 4);
  EXPECT_EQ(n, 5);
  // The reader keeps a pointer into the caller's buffer, not a copy of the keys, so the buffer
  // must outlive its use of GetKeys.
  EXPECT_EQ(reader.GetKeys(), data.data() + 4);
}

TEST(t_pyNetByUnSerilize, RejectsDamagedStringsAndLeavesAnEmptyNetwork) {
  struct t_case {
    const char* what;
    void (*damage)(t_bytes&);
    bool reseal;
  };
  // Inserting a 0 leaves the XOR unchanged, so only the length check can catch "length header". In
  // "too short", {4,0,1,5} has a matching length and checksum (4^0^1 = 5), so only the minimum
  // size refuses it.
  const t_case cases[] = {
      {"checksum", [](t_bytes& b) { b[5] ^= 1; }, false},
      {"length header", [](t_bytes& b) { b.insert(b.end() - 1, 0); }, false},
      {"too short",
       [](t_bytes& b) {
         b = {4, 0, 1, 5};
       },
       false},
      {"empty", [](t_bytes& b) { b.clear(); }, false},
      {"writer's version", [](t_bytes& b) { b[2] = 3; }, true},
      {"more than 100 keys", [](t_bytes& b) { b[3] = 101; }, true},
      {"more records than keys", [](t_bytes& b) { b[9] = 6; }, true},
      {"start beyond the keys", [](t_bytes& b) { b[10] = 6; }, true},
      {"arc count beyond the data", [](t_bytes& b) { b[11] = 9; }, true},
      {"record count beyond the data", [](t_bytes& b) { b[9] = 3; }, true},
      {"end beyond the keys", [](t_bytes& b) { b[14] = 6; }, true},
      {"end before the start", [](t_bytes& b) { b[21] = 2; }, true},
  };
  for (const t_case& c : cases) {
    SCOPED_TRACE(c.what);
    t_heap heap(4096);
    t_error err;
    t_pyNetByUnSerilize reader(heap);
    const t_bytes good = VersionOne();
    // A good string is loaded first, so each failure is seen to clear the earlier network and
    // keys.
    ASSERT_TRUE(reader.Unserilize(err, good.data(), good.size()));
    t_bytes bad = VersionOne();
    c.damage(bad);
    // Resealing gets the structural damage past the checksum, so each case fails on its own check.
    if (c.reseal) {
      // Recompute only the checksum: the length header stays as damaged.
      uint8_t x = 0;
      for (size_t i = 0; i + 1 < bad.size(); ++i) x ^= bad[i];
      bad.back() = x;
    }
    EXPECT_FALSE(reader.Unserilize(err, bad.data(), bad.size()));
    EXPECT_EQ(reader.GetNetwork().CountNode(), 0);
    EXPECT_EQ(reader.GetKeys(), nullptr);
  }
}

}  // namespace

}  // namespace t_pyNetSerializer_test
