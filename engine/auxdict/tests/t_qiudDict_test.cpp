/*
 * Tests the block that records recently used quick-input items: a fixed-size memory image with a
 * header, a time-ordered record array, a content-ordered record array and a string store.
 * t_qiudDictOperator adds and lists records directly in an image. t_qiudRenewer loads a file and
 * refuses any damaged one. t_qiudDict wraps the block behind a shared-memory lock and handles
 * saving, restart, growth and moving bad files into Backup.
 */
#include "auxdict/t_qiudDict.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "aux_test_env.h"
#include "aux_test_files.h"
#include "auxdict/BinDict.h"
#include "auxdict/t_qiudDictOperator.h"
#include "auxdict/t_qiudHeader.h"
#include "base/lstring.h"

namespace t_qiudDict_test {
namespace {

using auxtest::L;
using auxtest::Text;

// Allocator handed to MakeEmptyDataMem. Image frees the block with std::free, so the allocation
// must come from malloc.
void* Malloc(std::size_t n) { return std::malloc(n); }

// Owns an empty block with room for 32 records; h() reads the block's start as its header.
struct Image {
  unsigned char* p = nullptr;
  unsigned long size = 0;
  Image() { t_qiudHeader::MakeEmptyDataMem(32, p, size, Malloc); }
  ~Image() { std::free(p); }
  t_qiudHeader& h() { return *reinterpret_cast<t_qiudHeader*>(p); }
};

// Adds one record through a temporary operator. Content and the optional first text are turned
// into length strings by L, a null text1 stores no text, and the second text is always null.
bool Use(t_qiudHeader& h, const std::u16string& content, int32_t time, int32_t type = e_quickSymbol,
         const char16_t* text1 = nullptr) {
  t_error err;
  const auto c = L(content);
  const auto t = L(text1 != nullptr ? text1 : u"");
  return t_qiudDictOperator(h).Add(err, type, 7, text1 != nullptr ? t.data() : nullptr, nullptr, c.data(), time);
}

// Contents of the latest uses, newest first.
std::vector<std::u16string> Latest(t_qiudHeader& h, bool onlyArt, int max = 10) {
  t_heap heap(4096);
  t_error err;
  t_quickInputEntry** out = nullptr;
  int count = -1;
  // The entries are built on the local 4096-byte heap, and the loop reads only count of them.
  EXPECT_TRUE(t_qiudDictOperator(h).GetLastUsed(err, heap, onlyArt, out, max, count));
  std::vector<std::u16string> contents;
  for (int i = 0; i < count; ++i) contents.push_back(Text(out[i]->m_content));
  return contents;
}

TEST(QiudOperator, ReuseMovesToTheNewestPlaceAndKeepsItsTexts) {
  Image image;
  t_qiudHeader& h = image.h();
  EXPECT_EQ(image.size, 4376u);
  ASSERT_TRUE(Use(h, u"★", 100, e_quickSymbol, u"星"));
  ASSERT_TRUE(Use(h, u"→", 200));
  ASSERT_TRUE(Use(h, u"○", 300));
  // Saved so the test can show that reusing an existing content stores no new string.
  const int32_t used = h.m_strUsed;
  EXPECT_EQ(Latest(h, false), (std::vector<std::u16string>{u"○", u"→", u"★"}));

  // Re-adding ★ at a later time makes it the newest record instead of adding a fourth.
  ASSERT_TRUE(Use(h, u"★", 400));
  EXPECT_EQ(h.m_count, 3);
  EXPECT_EQ(h.m_strUsed, used);  // nothing stored again
  EXPECT_EQ(Latest(h, false), (std::vector<std::u16string>{u"★", u"○", u"→"}));
  // The record keeps its first text and counts two uses.
  EXPECT_EQ(Text(h.Store() + h.Times()[2].m_text1), u"星");
  int uses = 0;
  // Items() is ordered by content, not by time, so the test searches for ★ instead of using a
  // fixed index.
  for (int i = 0; i < h.m_count; ++i)
    if (Text(h.Store() + h.Items()[i].m_content) == u"★") uses = h.Items()[i].m_uses;
  EXPECT_EQ(uses, 2);

  // A second use within one second is ignored.
  ASSERT_TRUE(Use(h, u"◎", 400));
  EXPECT_EQ(h.m_count, 3);
  EXPECT_TRUE(h.CheckRecords());
  // The earlier adds left m_changed set.
  EXPECT_EQ(h.m_changed, 1);
}

TEST(QiudOperator, ListingSeparatesCharacterArtAndStopsAtTheMaximum) {
  Image image;
  t_qiudHeader& h = image.h();
  ASSERT_TRUE(Use(h, u"art1", 1, e_quickArt));
  ASSERT_TRUE(Use(h, u"sym", 2, e_quickSymbol));
  ASSERT_TRUE(Use(h, u"art2", 3, e_quickArt));
  ASSERT_TRUE(Use(h, u"emo", 4, e_quickEmoticon));
  // Art records are listed only when onlyArt is set; the symbol and the emoticon are listed
  // together when it is not.
  EXPECT_EQ(Latest(h, true), (std::vector<std::u16string>{u"art2", u"art1"}));
  EXPECT_EQ(Latest(h, false), (std::vector<std::u16string>{u"emo", u"sym"}));
  // With a maximum of 1, only the newest non-art record is returned.
  EXPECT_EQ(Latest(h, false, 1), (std::vector<std::u16string>{u"emo"}));
}

TEST(QiudOperator, RefusesAMissingContentAndAFullTable) {
  Image image;
  t_qiudHeader& h = image.h();
  t_error err;
  // Both a null content and an empty one are refused, and neither is counted.
  EXPECT_FALSE(t_qiudDictOperator(h).Add(err, e_quickSymbol, 0, nullptr, nullptr, nullptr, 5));
  EXPECT_FALSE(Use(h, u"", 6));
  EXPECT_EQ(h.m_count, 0);
  // Fewer than 1,201 free string bytes count as full.
  ASSERT_TRUE(Use(h, std::u16string(1000, u'x'), 7));
  EXPECT_TRUE(h.IsFull());
  // Once IsFull reports true, even a one-unit content is refused.
  EXPECT_FALSE(Use(h, u"y", 8));
  EXPECT_TRUE(h.CheckRecords());
}

// Each test gets its own temporary folder; Load reads the file back through t_qiudRenewer.
class QiudFile : public testing::Test {
 protected:
  std::string dir = jxtest::MakeTempDir("qiud");
  std::string file = dir + "/ruzu_qiud.bin";
  t_path Path() const { return t_path(auxtest::U16(file).c_str()); }
  bool Load(unsigned char*& p, unsigned long& size) {
    t_error err;
    t_qiudRenewer renewer;
    return renewer.Load(err, Path(), p, size);
  }
};

TEST_F(QiudFile, DamagedFilesAreRefused) {
  Image good;
  ASSERT_TRUE(Use(good.h(), u"a", 1, e_quickSymbol, u"甲"));
  ASSERT_TRUE(Use(good.h(), u"b", 2));
  // Each case damages one field of a copy of a valid two-record image, to show that the loader
  // refuses it.
  struct Case {
    const char* name;
    void (*damage)(t_qiudHeader&);
  };
  const Case cases[] = {
      {"magic", [](t_qiudHeader& h) { h.m_magic = 1; }},
      {"count above capacity", [](t_qiudHeader& h) { h.m_count = 33; }},
      {"huge capacity", [](t_qiudHeader& h) { h.m_capacity = 0x7FFFFFF; }},
      {"used above capacity", [](t_qiudHeader& h) { h.m_strUsed = h.m_strCapa + 1; }},
      {"content outside used", [](t_qiudHeader& h) { h.Items()[0].m_content = h.m_strUsed - 1; }},
      {"text outside used", [](t_qiudHeader& h) { h.Times()[0].m_text1 = h.m_strUsed; }},
      {"negative offset", [](t_qiudHeader& h) { h.Times()[1].m_content = -4; }},
      {"times out of order", [](t_qiudHeader& h) { std::swap(h.Times()[0], h.Times()[1]); }},
      {"contents out of order", [](t_qiudHeader& h) { std::swap(h.Items()[0], h.Items()[1]); }},
  };
  // Every case starts from a fresh copy of the good bytes, so damage never builds up. A refused
  // load must also leave p null.
  for (const Case& c : cases) {
    std::vector<unsigned char> bytes(good.p, good.p + good.size);
    c.damage(*reinterpret_cast<t_qiudHeader*>(bytes.data()));
    t_fileBufferWrite out;
    t_error err;
    ASSERT_TRUE(out.Write(err, bytes.data(), bytes.size()) && out.Close(err, Path()));
    unsigned char* p = nullptr;
    unsigned long size = 0;
    EXPECT_FALSE(Load(p, size)) << c.name;
    EXPECT_EQ(p, nullptr) << c.name;
  }
  // Random bytes and a file shorter than its header describes.
  std::mt19937 random(11);
  // The lengths 3, 24 and 300 are filled with random bytes. good.size - 4 keeps the real bytes but
  // drops the last four, so the header describes more than the file holds.
  for (unsigned long length : {3ul, 24ul, 300ul, good.size - 4}) {
    std::vector<unsigned char> bytes(good.p, good.p + good.size);
    bytes.resize(length);
    if (length < good.size - 4)
      for (auto& b : bytes) b = static_cast<unsigned char>(random());
    t_fileBufferWrite out;
    t_error err;
    ASSERT_TRUE(out.Write(err, bytes.data(), bytes.size()) && out.Close(err, Path()));
    unsigned char* p = nullptr;
    unsigned long size = 0;
    EXPECT_FALSE(Load(p, size)) << length;
  }
}

class QiudDictTest : public testing::Test {
 protected:
  // Uses the engine's user folder and removes the file and Backup, so each dictionary starts
  // empty.
  void SetUp() override {
    const auxtest::Folders& f = auxtest::SetUpEngine();
    file = f.user + "/ruzu_qiud.bin";
    std::remove(file.c_str());
    std::filesystem::remove_all(f.user + "/Backup");
  }
  void TearDown() override { std::remove(file.c_str()); }

  // Locks and then adds, always with 0 in the argument after type and no texts.
  static bool Add(t_qiudDict& dict, const std::u16string& content, int32_t time, int32_t type = e_quickSymbol) {
    t_error err;
    t_lockerMemSharable lock;
    return lock.Lock(err) && dict.Add(err, lock, type, 0, nullptr, nullptr, L(content).data(), time);
  }
  // When keep is given, the raw entry array is returned too. It lives on the fixture's heap, so it
  // stays readable after later calls.
  std::vector<std::u16string> Latest(t_qiudDict& dict, t_quickInputEntry*** keep = nullptr) {
    t_error err;
    t_lockerMemSharable lock;
    t_quickInputEntry** out = nullptr;
    int count = 0;
    EXPECT_TRUE(lock.Lock(err) && dict.GetLastUsed(err, lock, heap, false, out, 8, count));
    if (keep != nullptr) *keep = out;
    std::vector<std::u16string> contents;
    for (int i = 0; i < count; ++i) contents.push_back(Text(out[i]->m_content));
    return contents;
  }

  std::string file;
  t_heap heap{4096};
};

TEST_F(QiudDictTest, RecordsSurviveARestartAndEverySaveWrites) {
  {
    t_qiudDict dict;
    EXPECT_TRUE(Latest(dict).empty());
    t_error err;
    ASSERT_TRUE(dict.Save(err));
    EXPECT_FALSE(auxtest::Exists(file));  // nothing recorded, nothing written
    ASSERT_TRUE(Add(dict, u"☆", 10));
    // The date-time type is accepted but not recorded, as the restart check below shows.
    ASSERT_TRUE(Add(dict, u"template", 11, e_quickDateTime));  // not recorded
    t_lockerMemSharable lock;
    // An add through the system dictionary with index -1 still succeeds; the restart shows that it
    // recorded nothing.
    ASSERT_TRUE(lock.Lock(err) && dict.AddBySysDict(err, lock, -1, 12));
    lock.Unlock();
    ASSERT_TRUE(dict.Save(err));
    ASSERT_TRUE(auxtest::Exists(file));
    // The block keeps its changed mark: the next save writes again.
    std::remove(file.c_str());
    ASSERT_TRUE(dict.Save(err));
    ASSERT_TRUE(auxtest::Exists(file));
  }
  // A fresh dictionary reads the file saved above, and only ☆ comes back.
  t_qiudDict restarted;
  EXPECT_EQ(Latest(restarted), (std::vector<std::u16string>{u"☆"}));
}

TEST_F(QiudDictTest, GrowthKeepsRecordsAndEarlierResults) {
  t_qiudDict dict;
  ASSERT_TRUE(Add(dict, u"first", 1));
  t_quickInputEntry** earlier = nullptr;
  ASSERT_EQ(Latest(dict, &earlier).size(), 1u);
  // Uses 2 to 119 at distinct times fill the 32-record image past its size, so the block must grow
  // while keeping every record.
  for (int i = 2; i < 120; ++i) ASSERT_TRUE(Add(dict, u"use " + auxtest::U16(std::to_string(i)), i)) << i;
  // The earlier result owns copies on the caller's heap.
  EXPECT_EQ(Text(earlier[0]->m_content), u"first");
  const auto latest = Latest(dict);
  ASSERT_EQ(latest.size(), 8u);
  EXPECT_EQ(latest[0], u"use 119");
  // "first" survives the growth, and adding it again makes it the newest.
  ASSERT_TRUE(Add(dict, u"first", 200));
  EXPECT_EQ(Latest(dict)[0], u"first");
}

TEST_F(QiudDictTest, DamagedUserFileGoesToBackup) {
  // 100 bytes of 0x55 is not a valid block, so the dictionary starts empty.
  auxtest::WriteBytes(file, std::string(100, '\x55'));
  {
    t_qiudDict dict;
    EXPECT_TRUE(Latest(dict).empty());
    EXPECT_TRUE(Add(dict, u"☆", 1));
  }
  // After the dictionary is gone, the damaged file is no longer in place and a Backup folder
  // exists.
  EXPECT_FALSE(auxtest::Exists(file));
  EXPECT_TRUE(std::filesystem::exists(auxtest::SetUpEngine().user + "/Backup"));
}

}  // namespace

}  // namespace t_qiudDict_test
