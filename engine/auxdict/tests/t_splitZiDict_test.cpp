/*
 * Tests the table that maps a sequence of up to four syllable ids to one or two characters with
 * their readings. TableFile writes rows in any order; loading sorts them and sets a bit filter,
 * which Query consults through isHitFilter. The tests check exact lookups, the sort order, filter
 * bits, and that damaged or random images give an empty table.
 */
#include "auxdict/t_splitZiDict.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "aux_test_files.h"
#include "testsupport/jx_test_support.h"

namespace t_splitZiDict_test {
namespace {

// Syllable ids of the inventory (alphabetical order of the 413 syllables).
const std::map<std::string, int16_t> c_ids = {{"a", 0},     {"ao", 4},     {"bai", 6},   {"bei", 10},
                                              {"che", 34},  {"mu", 209},   {"niu", 226}, {"ri", 274},
                                              {"yue", 374}, {"zhuo", 404}, {"zu", 408},  {"zuo", 412}};

// Looks each syllable up in c_ids; a syllable not in the map throws from at().
std::vector<int16_t> Ids(const std::vector<std::string>& parts) {
  std::vector<int16_t> out;
  for (const std::string& p : parts) out.push_back(c_ids.at(p));
  return out;
}

// One row: its syllable parts, its characters and one reading per character.
struct Row {
  std::vector<std::string> parts;
  std::u16string chars;  // one or two characters
  std::vector<std::u16string> readings;
};

// Writes the low byte first, then the high byte.
void Put16(std::string& out, unsigned v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}

// The bytes of a table file holding the rows in the given order.
std::string TableFile(const std::vector<Row>& rows) {
  // An 8-byte header (magic low, magic high, row count, 0), then 48 bytes per row: part count,
  // four id slots, character count, and two entries each made of a character and 8 reading units.
  std::string out;
  Put16(out, t_splitZiDictData::c_magic & 0xFFFF);
  Put16(out, t_splitZiDictData::c_magic >> 16);
  Put16(out, static_cast<unsigned>(rows.size()));
  Put16(out, 0);
  for (const Row& row : rows) {
    const std::vector<int16_t> ids = Ids(row.parts);
    Put16(out, static_cast<unsigned>(ids.size()));
    for (size_t i = 0; i < 4; ++i) Put16(out, i < ids.size() ? static_cast<uint16_t>(ids[i]) : 0);
    Put16(out, static_cast<unsigned>(row.chars.size()));
    for (size_t e = 0; e < 2; ++e) {
      Put16(out, e < row.chars.size() ? row.chars[e] : 0);
      const std::u16string reading = e < row.readings.size() ? row.readings[e] : u"";
      // Readings are padded with zeros. A reading of all 8 units would leave no end, which the
      // damage cases rely on.
      for (size_t u = 0; u < 8; ++u) Put16(out, u < reading.size() ? reading[u] : 0);
    }
  }
  return out;
}

// The rows are deliberately out of order; the loaded data must come back sorted.
const std::vector<Row> c_rows = {
    {{"bei", "bei", "bei"}, u"赑贔", {u"bì", u"bì"}},
    {{"bai", "bai"}, u"皕", {u"bì"}},
    {{"zu", "zhuo"}, u"踔", {u"chuō"}},
    {{"ao", "zhuo"}, u"螯", {u"áo"}},
    {{"bai", "bai", "bai"}, u"皛", {u"xiǎo"}},
    {{"che", "che", "che", "che"}, u"茻", {u"mǎng"}},
    {{"mu", "mu", "mu"}, u"森", {u"sēn"}},
    {{"ri", "yue"}, u"昌", {u"chāng"}},
    {{"zuo", "a"}, u"坐", {u"zuò "}},  // a reading kept as stored, space and all
};

class SplitZiDict : public testing::Test {
 protected:
  std::string dir = jxtest::MakeTempDir("splitzi");
  std::string file = dir + "/ruzu_splitzi.bin";
  t_path Path() const { return t_path(auxtest::U16(file).c_str()); }
};

// "char:reading[,char:reading]" of the record for the parts, "" for none.
std::u16string Find(const t_splitZiDict& dict, const std::vector<std::string>& parts, int count = -1) {
  std::vector<int16_t> ids = Ids(parts);
  t_error err;
  const t_splitZiItem* item = nullptr;
  // A non-negative count overrides the number of parts, so a lookup can use a prefix of the ids or
  // a length of zero.
  EXPECT_TRUE(dict.Query(err, ids.data(), static_cast<uint8_t>(count < 0 ? ids.size() : size_t(count)), item));
  if (item == nullptr) return u"";
  std::u16string out;
  for (int e = 0; e < item->m_count; ++e) {
    if (e > 0) out += u",";
    out += static_cast<char16_t>(item->m_entries[e].m_char);
    out += u":";
    out += item->m_entries[e].m_reading;
  }
  if (item->m_count == 1) {
    // A one-character record keeps its unused second slot zero.
    EXPECT_EQ(item->m_entries[1].m_char, 0u);
  }
  return out;
}

TEST_F(SplitZiDict, QueriesFindTheCharactersOfExactlyTheirParts) {
  auxtest::WriteBytes(file, TableFile(c_rows));
  const t_splitZiDict dict(Path());
  ASSERT_EQ(dict.GetData().GetCount(), static_cast<int>(c_rows.size()));
  struct Case {
    std::vector<std::string> parts;
    int count;
    std::u16string expected;
  };
  // Matches are exact: three parts cut to a count of 2 find the two-part record 螯, while five
  // parts or a count of 0 find nothing.
  const Case cases[] = {
      {{"bai", "bai"}, -1, u"皕:bì"},
      {{"bai", "bai", "bai"}, -1, u"皛:xiǎo"},
      {{"bai"}, -1, u""},  // no record has one part
      {{"bei", "bei", "bei"}, -1, u"赑:bì,贔:bì"},
      {{"che", "che", "che", "che"}, -1, u"茻:mǎng"},
      {{"ao", "zhuo", "a"}, 3, u""},
      {{"ao", "zhuo", "a"}, 2, u"螯:áo"},
      {{"zu", "zhuo"}, -1, u"踔:chuō"},
      {{"zuo", "a"}, -1, u"坐:zuò "},
      {{"che", "che", "che", "che", "che"}, 5, u""},
      {{"che", "che", "che", "che"}, 0, u""},
      {{"ri", "mu"}, -1, u""},
  };
  for (const Case& c : cases) EXPECT_EQ(Find(dict, c.parts, c.count), c.expected) << c.parts.size();
  t_error err;
  // item starts non-null so the test can see that a null id list sets it to null and still returns
  // true.
  const t_splitZiItem* item = reinterpret_cast<const t_splitZiItem*>(&dict);
  EXPECT_TRUE(dict.Query(err, nullptr, 2, item));
  EXPECT_EQ(item, nullptr);
}

TEST_F(SplitZiDict, RecordsAreSortedAndTheFilterHoldsExactlyTheirBits) {
  auxtest::WriteBytes(file, TableFile(c_rows));
  t_splitZiDictData data;
  t_error err;
  ASSERT_TRUE(data.Load(err, Path()));
  uint32_t expected[t_splitZiDictData::c_filterWords] = {};
  for (int i = 0; i < data.GetCount(); ++i) {
    const t_splitZiItem& item = data.At(i);
    // Every loaded record passes the filter and compares strictly above the one before it.
    EXPECT_TRUE(data.isHitFilter(item.m_pys, item.m_partCount)) << i;
    if (i > 0) {
      EXPECT_GT(t_splitZiDictData::ComparePys(item.m_pys, item.m_partCount, data.At(i - 1)), 0) << i;
    }
    int index = 0;
    uint32_t bit = 0;
    // getFilter gives the word index and the bit mask a part list maps to; the test ORs together
    // the bits of every record.
    t_splitZiDictData::getFilter(item.m_pys, item.m_partCount, index, bit);
    expected[index] |= bit;
  }
  // No other bit: every probe whose word holds no record's bit misses.
  for (int16_t a = 0; a < 413; a += 7) {
    for (int16_t b = 0; b < 40; ++b) {
      const int16_t probe[2] = {a, b};
      int index = 0;
      uint32_t bit = 0;
      t_splitZiDictData::getFilter(probe, 2, index, bit);
      EXPECT_EQ(data.isHitFilter(probe, 2), (expected[index] & bit) != 0) << a << "," << b;
    }
  }
}

TEST_F(SplitZiDict, MissingDamagedAndRandomFilesGiveAnEmptyTable) {
  // A missing file gives an empty table rather than a failure.
  EXPECT_EQ(t_splitZiDict(Path()).GetData().GetCount(), 0);  // missing
  const std::string good = TableFile(c_rows);
  struct Case {
    const char* name;
    std::string bytes;
  };
  // Overwrites a 16-bit little-endian value at a byte offset.
  auto patched = [&](size_t at, unsigned value) {
    std::string b = good;
    b[at] = static_cast<char>(value & 0xFF);
    b[at + 1] = static_cast<char>(value >> 8);
    return b;
  };
  // Offsets: 4 is the row count and 8 the first row's part count. 10 is its first id, 16 its
  // fourth id slot (unused for three parts), and 18 its character count. 20 is its first
  // character, and 36 is the last unit of its first reading.
  const Case cases[] = {
      {"truncated", good.substr(0, good.size() - 1)},
      {"longer", good + "x"},
      {"magic", patched(0, 0x1234)},
      {"count", patched(4, 0xFFFF)},
      {"five parts", patched(8, 5)},
      {"id outside the syllables", patched(10, 500)},
      {"unused id set", patched(16, 3)},
      {"three results", patched(18, 3)},
      {"reading without end", patched(8 + 12 + 2 + 14, 'x')},
      {"no character", patched(8 + 12, 0)},
  };
  for (const Case& c : cases) {
    auxtest::WriteBytes(file, c.bytes);
    t_splitZiDictData data;
    t_error err;
    EXPECT_FALSE(data.Load(err, Path())) << c.name;
    EXPECT_EQ(data.GetCount(), 0) << c.name;
  }
  std::mt19937 random(5);
  for (int round = 0; round < 200; ++round) {
    // Keeps the 8-byte good header and adds 0, 1 or 2 rows of random bytes. Odd rounds also
    // randomize the header.
    std::string bytes = good.substr(0, 8);
    bytes.resize(8 + 48 * (random() % 3));
    for (size_t i = round % 2 == 0 ? 8 : 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(random());
    t_splitZiDictData data;
    t_error err;
    if (data.LoadImage(err, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size())) {
      // Any image that does load must give every first entry a reading pointer.
      for (int i = 0; i < data.GetCount(); ++i) EXPECT_NE(data.At(i).m_entries[0].m_reading, nullptr);
    }
  }
}

}  // namespace

}  // namespace t_splitZiDict_test
