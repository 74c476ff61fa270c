/*
 * Tests the cloud-result parser against packets built by the fixture: well-formed walks, strings
 * and counts at and beyond their limits, the header check field by field, and every truncation of
 * a good packet plus random bytes. Walk is the shared driver. It parses an exact-size heap copy
 * and checks that each returned string lies within that copy, so any read past the end falls
 * outside the allocation.
 */
#include "apps/JXInput/cloud/t_cloudResultParser.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "t_cloudPacketFixture.h"

namespace {

using namespace cloud_fixture;

// Decodes the UTF-16LE bytes two at a time; an odd trailing byte is dropped because i + 1 must
// stay below the count.
std::u16string Text(const unsigned char* prefix) {
  const int bytes = t_cloudResultParser::StringLength(prefix);
  std::u16string out;
  for (int i = 0; i + 1 < bytes; i += 2) {
    const unsigned char* p = t_cloudResultParser::StringBytes(prefix) + i;
    out.push_back(static_cast<char16_t>(p[0] | (p[1] << 8)));
  }
  return out;
}

// Walks the packet from an exactly sized heap copy (so the sanitizers see
// any read past its end) and checks every returned string lies inside it.
int Walk(const Bytes& packet, std::vector<Cand>* out = nullptr) {
  std::vector<unsigned char> copy(packet);
  // An empty copy is passed as nullptr, which the constructor turns into length 0.
  const unsigned char* begin = copy.empty() ? nullptr : copy.data();
  t_cloudResultParser parser(begin, static_cast<int>(copy.size()));
  const unsigned char *a = nullptr, *b = nullptr, *c = nullptr;
  int n = 0;
  while (parser.GetNextCand(a, b, c)) {
    for (const unsigned char* s : {a, b, c}) {
      EXPECT_GE(s, begin);
      EXPECT_LE(s + 2 + t_cloudResultParser::StringLength(s), begin + copy.size());
    }
    if (out != nullptr) out->push_back({Text(a), Text(b), Text(c)});
    ++n;
    // candidatesRead must rise by exactly one per successful call.
    EXPECT_EQ(parser.candidatesRead(), n);
  }
  return n;
}

TEST(CloudResultParser, ReturnsTheCandidatesInPlace) {
  const Bytes packet = Packet({{u"你好", u"nihao", u"ni'hao"}, {u"拟好", u"nihao", u"ni'hao"}});
  std::vector<Cand> cands;
  EXPECT_EQ(Walk(packet, &cands), 2);
  ASSERT_EQ(cands.size(), 2u);
  EXPECT_EQ(cands[0].word, u"你好");
  EXPECT_EQ(cands[0].pinyin, u"nihao");
  EXPECT_EQ(cands[0].segments, u"ni'hao");
  EXPECT_EQ(cands[1].word, u"拟好");

  // The pointers are into the caller's buffer: nothing is copied.
  t_cloudResultParser parser(packet.data(), static_cast<int>(packet.size()));
  const unsigned char *a = nullptr, *b = nullptr, *c = nullptr;
  ASSERT_TRUE(parser.GetNextCand(a, b, c));
  // The first prefix starts right after the 20-byte header.
  EXPECT_EQ(a, packet.data() + 20);
  // 你好 is two UTF-16 units, so 2 prefix bytes plus 4 text bytes separate the word's prefix from
  // the pinyin's.
  EXPECT_EQ(b, a + 2 + 4);
}

TEST(CloudResultParser, WalkStopsAtTheFirstStringOutsideTheBuffer) {
  const std::u16string s128(64, u'a');  // 128 bytes: the largest string
  const std::u16string s129bytes(65, u'a');
  struct Case {
    const char* name;
    Bytes packet;
    int candidates;
  };
  auto withStrings = [](int count, std::vector<std::pair<std::u16string, int>> strings) {
    Bytes b = Header(count);
    for (const auto& [text, prefix] : strings) AppendString(b, text, prefix);
    return Finish(b);
  };
  Bytes halfPrefix = Header(1);
  halfPrefix.push_back(4);  // one byte of a prefix, then the end
  Bytes nineteen = Header(1);
  // Dropping one byte leaves 19, less than a header, so the count stays 0.
  nineteen.pop_back();
  Bytes runsPast = withStrings(1, {{u"a", -1}, {u"b", -1}, {u"c", -1}});
  runsPast.pop_back();  // the third string's last byte is missing
  // With two 4-byte strings the packet is 28 bytes; the second string ends at offset 28, and only
  // a candidate's third string may reach the buffer's end, so none is returned. Count -1 is
  // written as 0xFFFF and read back as -1.
  const Case cases[] = {
      {"header only, count 1", Header(1), 0},
      {"third string ends at the end", Packet({{u"a", u"b", u"c"}}), 1},
      {"second string ends at the end", withStrings(1, {{u"a", -1}, {u"b", -1}}), 0},
      {"third string runs past the end", runsPast, 0},
      {"half a length prefix", halfPrefix, 0},
      {"byte count 0", withStrings(1, {{u"", 0}, {u"b", -1}, {u"c", -1}}), 0},
      {"byte count 129", withStrings(1, {{u"a", -1}, {u"b", -1}, {s129bytes, 129}}), 0},
      {"byte count 128", withStrings(1, {{s128, -1}, {s128, -1}, {s128, -1}}), 1},
      {"second candidate bad", withStrings(2, {{u"a", -1}, {u"b", -1}, {u"c", -1}, {u"d", 0}}), 1},
      {"count beyond the candidates", withStrings(3, {{u"a", -1}, {u"b", -1}, {u"c", -1}}), 1},
      {"count below the candidates", withStrings(1, {{u"a", -1}, {u"b", -1}, {u"c", -1}, {u"d", -1}}), 1},
      {"count 0", withStrings(0, {{u"a", -1}, {u"b", -1}, {u"c", -1}}), 0},
      {"count -1", withStrings(-1, {{u"a", -1}, {u"b", -1}, {u"c", -1}}), 0},
      {"19 bytes", nineteen, 0},
      {"empty", Bytes{}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Walk(c.packet), c.candidates);
  }
}

TEST(CloudResultParser, CountIsZeroWithoutAWholeHeader) {
  const Bytes packet = Packet({{u"a", u"b", u"c"}});
  // A null pointer gives length 0 whatever length is passed; exactly 20 bytes is enough for the
  // count.
  EXPECT_EQ(t_cloudResultParser(nullptr, 100).candidateCount(), 0);
  EXPECT_EQ(t_cloudResultParser(packet.data(), 19).candidateCount(), 0);
  EXPECT_EQ(t_cloudResultParser(packet.data(), -1).candidateCount(), 0);
  EXPECT_EQ(t_cloudResultParser(packet.data(), 20).candidateCount(), 1);
}

TEST(CloudResultParser, HeaderCheck) {
  struct Case {
    const char* name;
    int count, format, level, lengthField;
    bool valid;
  };
  // Level 0x80 reads as -128 through int8_t and fails the at-least-2 test; lengths 20 and 8168 are
  // the inclusive bounds.
  const Case cases[] = {
      {"typical", 1, 3, 2, 60, true},
      {"count 32, length 8168", 32, 3, 2, 8168, true},
      {"count 0", 0, 3, 2, 60, false},
      {"count 33", 33, 3, 2, 60, false},
      {"format 2", 1, 2, 2, 60, false},
      {"offset 13 is 1", 1, 3, 1, 60, false},
      {"offset 13 negative", 1, 3, 0x80, 60, false},
      {"length 19", 1, 3, 2, 19, false},
      {"length 20", 1, 3, 2, 20, true},
      {"length 8169", 1, 3, 2, 8169, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes b = Header(c.count);
    b[2] = static_cast<unsigned char>(c.format);
    b[13] = static_cast<unsigned char>(c.level);
    AppendString(b, u"a");
    // The length field is written last, over the 0 that Header left, and is independent of the
    // buffer's real 24-byte size.
    PutU16(b, 0, static_cast<unsigned>(c.lengthField));
    t_cloudResultParser parser(b.data(), static_cast<int>(b.size()));
    const t_cloudServerResultHeader* header = nullptr;
    EXPECT_EQ(parser.CheckServerResultHeader(header), c.valid);
    // Every case's 24-byte buffer exceeds the header, so header is set even when the check fails.
    EXPECT_EQ(static_cast<const void*>(header), static_cast<const void*>(b.data()));
  }
  // The header alone (20 bytes) is not checked: the argument stays as it was.
  const Bytes bare = Header(1);
  t_cloudResultParser parser(bare.data(), 20);
  const t_cloudServerResultHeader* header = nullptr;
  EXPECT_FALSE(parser.CheckServerResultHeader(header));
  EXPECT_EQ(header, nullptr);
}

TEST(CloudResultParser, TruncatedAndRandomPacketsStayInsideTheBuffer) {
  const Bytes whole = Packet({{u"第一", u"di yi", u"di'yi"}, {u"第二", u"di er", u"di'er"}, {u"三", u"san", u"san"}});
  ASSERT_EQ(Walk(whole), 3);
  int previous = 0;
  // Every cut shorter than the whole packet loses at least the third candidate's last byte, so
  // fewer than three candidates come back.
  for (size_t n = 0; n < whole.size(); ++n) {
    SCOPED_TRACE(n);
    const int got = Walk(Bytes(whole.begin(), whole.begin() + static_cast<long>(n)));
    EXPECT_LT(got, 3);
    EXPECT_GE(got, previous);  // a longer cut never loses a candidate
    previous = got;
  }

  // A fixed seed makes the random packets repeatable.
  std::mt19937 random(20261213);
  for (int round = 0; round < 2000; ++round) {
    // Sizes run from 20 to 219 bytes, so every packet has a whole header.
    Bytes b(20 + random() % 200);
    for (auto& byte : b) byte = static_cast<unsigned char>(random());
    // Small counts and prefixes make the walk go further than pure noise.
    PutU16(b, 18, random() % 40);
    // Prefixes below 140 straddle the 128-byte limit, so both accepted and rejected strings occur;
    // positions step by 2 to 13 bytes.
    for (size_t at = 20; at + 1 < b.size(); at += 2 + random() % 12) PutU16(b, at, random() % 140);
    // Only the bounds checks inside Walk matter here; the count is ignored.
    Walk(b);
  }
}

}  // namespace
