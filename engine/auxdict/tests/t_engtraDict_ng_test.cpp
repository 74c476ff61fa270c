/*
 * Tests of t_engtraDict_ng against files built in memory. EngtraFile writes a 44-byte header with
 * the magic and three offsets, an index by first unit, a word table and length-prefixed records;
 * Install writes that to the engine's system directory, notifies the version registry and calls
 * CheckVersion. Lookup asks GetWordData for a word and joins its two texts. The tests cover exact
 * lookup, refused files that leave the earlier dictionary in use, and random damage that lookups
 * must survive.
 */
#include "auxdict/t_engtraDict_ng.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "aux_test_env.h"
#include "aux_test_files.h"
#include "base/lstring.h"
#include "base/n_byteCoding.h"
#include "base/t_shareMem.h"
#include "base/t_versionReg.h"

namespace t_engtraDict_ng_test {
namespace {

using auxtest::Text;

struct Entry {
  std::u16string word, first, second;
};

// The low width bytes (at most 8) of v, little-endian.
void Put(std::string& out, uint64_t v, int width) {
  unsigned char bytes[8];
  // Set64 fills all eight bytes and only the low width of them are appended, so higher bytes are
  // dropped.
  n_byteCoding::Set64(bytes, v);
  out.append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(width));
}

void PutLstr(std::string& out, const std::u16string& s) {
  // The length prefix counts bytes, two per unit, and takes two bytes itself.
  Put(out, 2 * s.size(), 2);
  for (char16_t u : s) Put(out, u, 2);
}

// A translation file: letter index for first units up to 'z', word table,
// records. Entries are sorted here.
std::string EngtraFile(std::vector<Entry> entries) {
  // Sorting by char16_t puts capitals first: kEntries becomes Book, app, apple, apply, book, zoo.
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.word < b.word; });
  std::map<char16_t, std::pair<int, int>> byUnit;
  std::string table, records;
  for (size_t i = 0; i < entries.size(); ++i) {
    // try_emplace keeps the index of a unit's first word and the count grows with each later one;
    // sorting keeps those words together, so 'a' gets (1, 3) here.
    auto& range = byUnit.try_emplace(entries[i].word[0], static_cast<int>(i), 0).first->second;
    ++range.second;
    // Table entries are 4-byte offsets counted from the start of the records block.
    Put(table, records.size(), 4);
    PutLstr(records, entries[i].word);
    PutLstr(records, entries[i].first);
    PutLstr(records, entries[i].second);
  }
  std::string letters;
  // One 6-byte slot, a 4-byte first index and a 2-byte count, for each unit from 0 to 'z': 123 × 6
  // = 738 bytes, zeros where no word starts.
  for (char16_t u = 0; u <= u'z'; ++u) {
    const auto it = byUnit.find(u);
    Put(letters, it == byUnit.end() ? 0 : static_cast<uint64_t>(it->second.first), 4);
    Put(letters, it == byUnit.end() ? 0 : static_cast<uint64_t>(it->second.second), 2);
  }
  // Bytes 16–19 hold the magic and bytes 32, 36 and 40 the offsets of index, table and records,
  // counted from the file start past the 44-byte header.
  std::string out(16, '\0');
  Put(out, t_engtraDict_ng::c_magic, 4);
  out += std::string(12, '\0');
  Put(out, 44, 4);
  Put(out, 44 + letters.size(), 4);
  Put(out, 44 + letters.size() + table.size(), 4);
  return out + letters + table + records;
}

// Fills a buffer of exactly 2 + 2 × length bytes through n_lstring::Make.
std::vector<unsigned char> L(const std::u16string& s) {
  std::vector<unsigned char> out(2 + 2 * s.size());
  n_lstring::Make(out.data(), static_cast<int>(out.size()), s.data(), static_cast<int>(s.size()));
  return out;
}

const std::vector<Entry> kEntries = {
    {u"apple", u"苹果", u"n."}, {u"apply", u"申请", u"v."}, {u"app", u"应用", u""},
    {u"book", u"书", u"n."},    {u"Book", u"预订", u""},    {u"zoo", u"动物园", u"n."},
};

class EngtraDict : public ::testing::Test {
 protected:
  void SetUp() override {
    m_path = auxtest::SetUpEngine().sys + "/ruzu_engtra.bin";
    t_lockerMemSharable lock;
    ASSERT_TRUE(lock.Lock(m_err));
    ASSERT_TRUE(Dict()->Create(m_err, lock));
  }
  static t_engtraDict_ng* Dict() { return t_engtraDict_ng::GetInstance(); }

  // Installs the file and loads it as a change of the serial would.
  bool Install(const std::string& bytes) {
    auxtest::WriteBytes(m_path, bytes);
    t_versionReg::Notify(t_versionReg::vrEngTranslation);
    return Dict()->CheckVersion(m_err, false);
  }

  // The first text, or "<none>" when the lookup fails.
  std::u16string Lookup(const std::u16string& word) {
    t_lockerMemSharable lock;
    EXPECT_TRUE(lock.Lock(m_err));
    t_heap heap(1024);
    unsigned char* first = nullptr;
    unsigned char* second = nullptr;
    if (!Dict()->GetWordData(m_err, lock, heap, L(word).data(), first, second)) return u"<none>";
    return Text(first) + u"|" + Text(second);
  }

  std::string m_path;
  t_error m_err;
};

TEST_F(EngtraDict, FindsWordsExactly) {
  ASSERT_TRUE(Install(EngtraFile(kEntries)));
  const struct {
    const char16_t* word;
    const char16_t* expected;
  } cases[] = {
      {u"apple", u"苹果|n."}, {u"app", u"应用|"},   {u"apply", u"申请|v."}, {u"book", u"书|n."},
      {u"Book", u"预订|"},    {u"BOOK", u"<none>"}, {u"appl", u"<none>"},   {u"zoo", u"动物园|n."},
      {u"cat", u"<none>"},    {u"", u"<none>"},     {u"中", u"<none>"},     {u"applesauce", u"<none>"},
  };
  for (const auto& c : cases) EXPECT_EQ(Lookup(c.word), c.expected) << auxtest::Utf8(c.word);
}

TEST_F(EngtraDict, EmptyFileLoadsAndBadFilesAreRefusedButKept) {
  std::string empty(44, '\0');
  // A 44-byte file whose three offsets all point at its end, so it holds no words but loads.
  empty[16] = 0x00, empty[17] = 0x2C, empty[18] = 0x33, empty[19] = 0x01;
  for (int at : {32, 36, 40}) empty[static_cast<size_t>(at)] = 44;
  ASSERT_TRUE(Install(empty));
  EXPECT_EQ(Lookup(u"apple"), u"<none>");

  // A good dictionary stays in use when a bad file replaces it, and the bad
  // file is not deleted.
  ASSERT_TRUE(Install(EngtraFile(kEntries)));
  std::string badMagic = empty;
  badMagic[19] = 0x02;
  std::string offsetPastEnd = empty;
  offsetPastEnd[36] = 45;
  // Cut to 43 bytes, a changed magic byte, an offset one past the end, and an empty file must each
  // fail while the bytes stay on disk and the earlier dictionary still answers.
  for (const std::string& bad : {empty.substr(0, 43), badMagic, offsetPastEnd, std::string()}) {
    EXPECT_FALSE(Install(bad));
    EXPECT_TRUE(auxtest::Exists(m_path));
    EXPECT_EQ(auxtest::ReadBytes(m_path), bad);
    EXPECT_EQ(Lookup(u"apple"), u"苹果|n.");
  }
  std::remove(m_path.c_str());
}

TEST_F(EngtraDict, DamagedTablesAreReadInBounds) {
  const std::string good = EngtraFile(kEntries);
  std::mt19937 rng(7);
  for (int round = 0; round < 300; ++round) {
    std::string bytes = good;
    // Keep the header valid most of the time so that the lookups run.
    for (int k = 0; k < 6; ++k) bytes[44 + rng() % (bytes.size() - 44)] = static_cast<char>(rng());
    if (round % 3 == 0) bytes.resize(44 + rng() % (bytes.size() - 44));
    if (round % 5 == 0) bytes[16 + rng() % 28] = static_cast<char>(rng());
    Install(bytes);
    for (const char16_t* word : {u"apple", u"app", u"Book", u"zoo", u"a"}) Lookup(word);
  }
  std::remove(m_path.c_str());
}

}  // namespace

}  // namespace t_engtraDict_ng_test
