/*
 * Tests t_predictBigram against prediction files built in memory. PredFile lays out a header, four
 * record tables sorted by word length and an area of predictions that the records point into.
 * Attach writes those bytes to a temporary file and attaches it under a shared-memory lock. A
 * lookup must match both the left word and its pinyin ids, and a damaged file is either refused or
 * read without crashing.
 */
#include "auxdict/t_predictBigram.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "aux_test_env.h"
#include "base/lstring.h"

namespace t_predictBigram_test {
namespace {

// Little-endian writes; Put32 is two of them, low half first.
void Put16(std::vector<unsigned char>& out, uint32_t v) {
  out.push_back(static_cast<unsigned char>(v));
  out.push_back(static_cast<unsigned char>(v >> 8));
}
void Put32(std::vector<unsigned char>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

struct Record {
  std::u16string word;
  std::vector<uint16_t> py;
  int predictions;  // single characters U+4E00 + i
};

// A file with the records (sorted by ids, then units) of table 1 or 2 and,
// for every record, its single-character predictions.
std::vector<unsigned char> PredFile(const std::vector<Record>& records) {
  // tables[k-1] holds records for words of k units: k units, k pinyin ids, a 3-byte offset into
  // area and a 1-byte count, 4k+4 bytes in all, e.g. 12 for 中国.
  std::vector<unsigned char> tables[4];
  std::vector<unsigned char> area;
  for (const Record& r : records) {
    const size_t k = r.word.size();
    auto& t = tables[k - 1];
    for (char16_t u : r.word) Put16(t, u);
    for (uint16_t id : r.py) Put16(t, id);
    const uint32_t offset = static_cast<uint32_t>(area.size());
    t.push_back(static_cast<unsigned char>(offset));
    t.push_back(static_cast<unsigned char>(offset >> 8));
    t.push_back(static_cast<unsigned char>(offset >> 16));
    t.push_back(static_cast<unsigned char>(r.predictions));
    for (int i = 0; i < r.predictions; ++i) {
      // Even predictions are single characters, U+4E00+i headed by 0x8000|i; odd ones are 甲乙 with
      // two pinyin ids, headed by (2<<11)|i, whose low bits come back as value.
      if (i % 2 == 0) {
        Put16(area, 0x8000 | static_cast<uint32_t>(i));
        Put16(area, 0x4E00 + static_cast<uint32_t>(i));
      } else {
        Put16(area, (2u << 11) | static_cast<uint32_t>(i));  // a two-character word
        Put16(area, u'甲');
        Put16(area, u'乙');
        Put16(area, 7);
        Put16(area, 8);
      }
    }
  }
  std::vector<unsigned char> out;
  // The first value, 44, is this header's own size in bytes (2+2+4+4*8+4);
  // BadHeadersAndDamagedFilesAreSafe shows 43 is refused.
  Put16(out, 44);
  Put16(out, 1);
  Put32(out, 0);
  for (int k = 0; k < 4; ++k) {
    // Each table is given as a record count (bytes divided by record size) and its record size; a
    // closing 0 ends the header, then the tables and area follow in order.
    Put32(out, static_cast<uint32_t>(tables[k].size() / (4 * (k + 1) + 4)));
    Put32(out, static_cast<uint32_t>(4 * (k + 1) + 4));
  }
  Put32(out, 0);
  for (const auto& t : tables) out.insert(out.end(), t.begin(), t.end());
  out.insert(out.end(), area.begin(), area.end());
  return out;
}

std::vector<unsigned char> PyLstr(std::vector<uint16_t> ids) {
  std::vector<unsigned char> out;
  // An lstring of pinyin ids: a 16-bit byte length then the ids, so {5, 9} is 4, 5, 9.
  Put16(out, static_cast<uint32_t>(2 * ids.size()));
  for (uint16_t id : ids) Put16(out, id);
  return out;
}

class PredictTest : public ::testing::Test {
 protected:
  bool Attach(const std::vector<unsigned char>& bytes) {
    const std::string path = jxtest::MakeTempDir("pred") + "/ruzu_pred.bin";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    auxtest::SetUpEngine();
    t_error err;
    t_lockerMemSharable lock;
    EXPECT_TRUE(lock.Lock(err));
    const std::u16string p = jxtest::U16(path);
    return dict.Attach(err, lock, t_path(p.c_str()), false);
  }
  t_predictBigram dict;
};

TEST_F(PredictTest, FindsPredictionsOfTheExactLeftWord) {
  ASSERT_TRUE(Attach(PredFile({{u"好", {3}, 2}, {u"中国", {5, 9}, 12}, {u"钟国", {5, 9}, 1}})));
  t_preBigInfo out[10];
  // 中国 has 12 predictions but only 10 fit in out.
  ASSERT_EQ(dict.FindBigramPredict(PyLstr({5, 9}).data(), u"中国", out, 10), 10) << "a maximum of 10";
  EXPECT_TRUE(out[0].single);
  EXPECT_EQ(out[0].hz, 0x4E00);
  // The second prediction is the two-character word 甲乙, with a 4-byte pinyin lstring and value 1
  // taken from its index.
  EXPECT_FALSE(out[1].single);
  EXPECT_EQ(std::u16string(out[1].word), u"甲乙");
  EXPECT_EQ(n_lstring::GetLen(out[1].py), 4);
  EXPECT_EQ(out[1].value, 1);
  // 钟国 has the same pinyin as 中国 but is a different record with one prediction.
  EXPECT_EQ(dict.FindBigramPredict(PyLstr({5, 9}).data(), u"钟国", out, 10), 1) << "told apart by the word";
  EXPECT_EQ(dict.FindBigramPredict(PyLstr({3}).data(), u"好", out, 10), 2);
  // Three units against two ids match no record.
  EXPECT_EQ(dict.FindBigramPredict(PyLstr({5, 9}).data(), u"中国人", out, 10), 0) << "pinyin of the wrong length";
  // Five units are beyond the four tables PredFile builds.
  EXPECT_EQ(dict.FindBigramPredict(PyLstr({5, 9, 1, 1, 1}).data(), u"中国人民们", out, 10), 0);
}

TEST_F(PredictTest, BadHeadersAndDamagedFilesAreSafe) {
  auto good = PredFile({{u"中国", {5, 9}, 12}});
  auto bad = good;
  bad[0] = 43;
  // With the first header value changed to 43 Attach fails, and lookups then return nothing.
  EXPECT_FALSE(Attach(bad));
  t_preBigInfo out[10];
  EXPECT_EQ(dict.FindBigramPredict(PyLstr({5, 9}).data(), u"中国", out, 10), 0);
  std::mt19937 rng(11);
  // The seeded generator makes 100 repeatable rounds of five random byte changes and a cut of up
  // to 15 bytes; lookups run only when Attach accepts the damaged bytes.
  for (int round = 0; round < 100; ++round) {
    auto bytes = good;
    for (int k = 0; k < 5; ++k) bytes[rng() % bytes.size()] = static_cast<unsigned char>(rng());
    bytes.resize(bytes.size() - rng() % 16);
    if (Attach(bytes)) dict.FindBigramPredict(PyLstr({5, 9}).data(), u"中国", out, 10);
  }
}

}  // namespace

}  // namespace t_predictBigram_test
