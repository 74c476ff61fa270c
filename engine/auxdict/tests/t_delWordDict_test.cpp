/*
 * Tests of the deleted-word dictionary in two layers. DelWordFile drives t_delWordDictHeader's
 * loader and t_delWordDictOperator on a file in a temp directory: the empty image for a missing
 * file, round trips, refusal of damaged text, removal of an emptied file and conversion of the
 * 20080918 layout. DelWordDictTest drives t_delWordDict in the engine's user directory, each
 * helper locking a fresh t_lockerMemSharable for its one call. Query is answered only after
 * CheckVersion, and growth of the image is expected at the next access, not at the add.
 */
#include "auxdict/t_delWordDict.h"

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
#include "auxdict/t_delWordDictOperator.h"
#include "base/lstring.h"
#include "base/t_fileBuffer.h"

namespace t_delWordDict_test {
namespace {

using auxtest::L;
using auxtest::Text;

// An lstring of the text.
// The image's words in index order.
std::vector<std::u16string> Words(const t_delWordDictHeader& h) {
  // A null from EntryAt becomes "<bad>", so a broken index shows up as a mismatch in the
  // comparison instead of a null dereference.
  std::vector<std::u16string> out;
  for (int i = 0; i < h.count; ++i) out.push_back(h.EntryAt(i) != nullptr ? Text(h.EntryAt(i)) : u"<bad>");
  return out;
}

// Owns the buffer the loader hands back through p and releases it with std::free on leaving scope;
// h() reads the buffer's start as the header.
struct FreeImage {
  unsigned char* p = nullptr;
  ~FreeImage() { std::free(p); }
  t_delWordDictHeader& h() { return *reinterpret_cast<t_delWordDictHeader*>(p); }
};

class DelWordFile : public testing::Test {
 protected:
  std::string dir = jxtest::MakeTempDir("delword");
  std::string file = dir + "/ruzu_delWord.bin";
  t_path Path() const { return t_path(jxtest::U16(file).c_str()); }

  bool Load(FreeImage& image, unsigned long& size) {
    t_error err;
    return t_delWordDictHeader::TxtDictLoad(err, Path(), image.p, size);
  }
};

// With no file on disk the load still succeeds, and the figures fit 36 header bytes plus 4 per
// slot plus the data room: 36 + 32 × 4 = 164, and 164 + 512 = 676.
TEST_F(DelWordFile, MissingFileGivesTheEmptyImage) {
  FreeImage image;
  unsigned long size = 0;
  ASSERT_TRUE(Load(image, size));
  EXPECT_EQ(size, 676u);
  EXPECT_EQ(image.h().capacity, 32);
  EXPECT_EQ(image.h().dataSize, 512);
  EXPECT_EQ(image.h().dataOffset, 164);
  EXPECT_TRUE(image.h().Verify());
}

TEST_F(DelWordFile, SaveThenLoadKeepsTheEntries) {
  FreeImage image;
  unsigned long size = 0;
  ASSERT_TRUE(Load(image, size));
  t_error err;
  t_delWordDictOperator op(&image.h());
  for (const char16_t* w : {u"中文", u"abc", u"ab"}) ASSERT_TRUE(op.Add(err, L(w).data()));
  ASSERT_TRUE(op.Save(err, size, Path()));

  FreeImage back;
  unsigned long backSize = 0;
  ASSERT_TRUE(Load(back, backSize));
  // Index order sorts the words by their units: "ab" before "abc", the ASCII words before 中文; used
  // and the file size match what Save reported.
  EXPECT_EQ(Words(back.h()), (std::vector<std::u16string>{u"ab", u"abc", u"中文"}));
  EXPECT_EQ(back.h().used, image.h().used);
  EXPECT_EQ(backSize, size);

  // The word lines: four symbols a unit, keyed by the unit's place. The
  // letter a gives a a d b first; b (0x62) second gives b b c d.
  const std::string text = auxtest::ReadBytes(file);
  // substr(2) drops the first two bytes of Utf16File's output so the rest can be found inside the
  // saved file; "aadbbbcd" is the line of "ab", the first word in order.
  EXPECT_NE(text.find(auxtest::Utf16File(u"[data]\r\naadbbbcd\r\n").substr(2)), std::string::npos);
}

TEST_F(DelWordFile, DamagedFilesAreRefused) {
  // Count 2 and used 8 agree with the two data lines, which load as "a" and "b"; each case below
  // edits one spot of this text, and the loader must refuse the result.
  const std::u16string good =
      u"[header]\r\n20090122\r\n2\r\n32\r\n36\r\n8\r\n512\r\n164\r\n\r\n[data]\r\naadb\r\naadc\r\n";
  auxtest::WriteUtf16(file, good);
  FreeImage ok;
  unsigned long size = 0;
  ASSERT_TRUE(Load(ok, size));
  EXPECT_EQ(Words(ok.h()), (std::vector<std::u16string>{u"a", u"b"}));

  struct Case {
    const char* what;
    std::u16string from, to;
  };
  const Case cases[] = {
      {"count above the lines", u"\r\n2\r\n32", u"\r\n3\r\n32"},
      {"symbol outside a-z 0-5", u"aadc", u"aa#b"},
      {"used bytes disagree", u"\r\n8\r\n512", u"\r\n10\r\n512"},
      {"wrong format", u"20090122", u"20090123"},
      {"data offset off", u"164", u"168"},
      {"used past the data", u"\r\n8\r\n512", u"\r\n8\r\n4"},
      {"no data section", u"[data]", u"[date]"},
      {"header cut short", u"\r\n164\r\n\r\n[data]\r\naadb\r\naadc\r\n", u""},
      {"huge capacity", u"\r\n32\r\n36", u"\r\n2000000000\r\n36"},
  };
  for (const Case& c : cases) {
    std::u16string text = good;
    // Only the first match is replaced, so the two cases starting from "\r\n8\r\n512" set used to
    // 10 in one and the data size to 4 in the other.
    text.replace(text.find(c.from), c.from.size(), c.to);
    auxtest::WriteUtf16(file, text);
    FreeImage bad;
    EXPECT_FALSE(Load(bad, size)) << c.what;
  }
}

TEST_F(DelWordFile, SavingAnEmptiedImageRemovesTheFile) {
  FreeImage image;
  unsigned long size = 0;
  ASSERT_TRUE(Load(image, size));
  t_error err;
  t_delWordDictOperator op(&image.h());
  ASSERT_TRUE(op.Add(err, L(u"ab").data()));
  ASSERT_TRUE(op.Save(err, size, Path()));
  ASSERT_TRUE(auxtest::Exists(file));
  ASSERT_TRUE(op.Delete(err, L(u"ab").data()));
  ASSERT_TRUE(op.Save(err, size, Path()));
  EXPECT_FALSE(auxtest::Exists(file));
}

TEST_F(DelWordFile, Version40FileIsConverted) {
  // Capacity 10, slots of 8 bytes, entries out of order with a duplicate.
  const std::vector<std::u16string> words = {u"zz", u"ab", u"中", u"ab"};
  // The hand-built 20080918 image: 36 header bytes, ten slots of 8 bytes from offset 36 whose
  // second four bytes hold each word's offset into the data, then 64 bytes of data from 116.
  std::vector<unsigned char> image(36 + 80 + 64, 0);
  int32_t header[8] = {20080918, 4, 10, 36, 0, 64, 116, 0};
  int32_t used = 0;
  for (size_t i = 0; i < words.size(); ++i) {
    const auto l = L(words[i]);
    std::memcpy(image.data() + 116 + used, l.data(), l.size());
    std::memcpy(image.data() + 36 + 8 * i + 4, &used, 4);
    used += static_cast<int32_t>(l.size());
  }
  // header[4] holds the data bytes used, known only once the words are copied.
  header[4] = used;
  std::memcpy(image.data(), header, sizeof header);
  t_error err;
  t_fileBufferWrite out;
  ASSERT_TRUE(out.Write(err, image.data(), image.size()));
  ASSERT_TRUE(out.Close(err, Path()));

  FreeImage converted;
  unsigned long size = 0;
  // TxtDictLoad refuses this layout; LoadAndUpdateFromV40 reads it, giving capacity 20, a sorted
  // index without the second "ab", and the modified flag set.
  ASSERT_FALSE(Load(converted, size));
  ASSERT_TRUE(t_delWordDictHeader::LoadAndUpdateFromV40(err, Path(), converted.p, size));
  EXPECT_EQ(converted.h().capacity, 20);
  EXPECT_EQ(converted.h().dataOffset, 116);
  EXPECT_TRUE(converted.h().modified);
  EXPECT_TRUE(converted.h().Verify());
  EXPECT_EQ(Words(converted.h()), (std::vector<std::u16string>{u"ab", u"zz", u"中"}));
}

class DelWordDictTest : public testing::Test {
 protected:
  // Each test starts with no saved file in the engine's user directory, and TearDown removes what
  // it wrote.
  void SetUp() override {
    file = auxtest::SetUpEngine().user + "/ruzu_delWord.bin";
    std::remove(file.c_str());
  }
  void TearDown() override { std::remove(file.c_str()); }

  bool Add(const std::u16string& w) {
    t_error err;
    t_lockerMemSharable lock;
    return lock.Lock(err) && dict.Add(err, lock, nullptr, L(w).data());
  }
  bool Delete(const std::u16string& w) {
    t_error err;
    t_lockerMemSharable lock;
    return lock.Lock(err) && dict.Delete(err, lock, nullptr, L(w).data());
  }
  bool Check() {
    t_error err;
    t_lockerMemSharable lock;
    bool available = false;
    return lock.Lock(err) && dict.CheckVersion(err, lock, available) && available;
  }
  // Whether the word is reported deleted; "fail" when the query fails.
  std::string Query(const std::u16string& w) {
    t_error err;
    bool deleted = false;
    if (!dict.Query(err, L(w).data(), deleted)) return "fail";
    return deleted ? "deleted" : "kept";
  }
  const t_delWordDictHeader& Image() {
    t_error err;
    t_lockerMemSharable lock;
    unsigned char* image = nullptr;
    EXPECT_TRUE(lock.Lock(err) && dict.GetBasePtr(err, lock, image, 0) && image != nullptr);
    return *reinterpret_cast<const t_delWordDictHeader*>(image);
  }

  std::string file;
  t_delWordDict dict;
};

TEST_F(DelWordDictTest, QueriesFollowAddsAndDeletes) {
  EXPECT_EQ(Query(u"ab"), "fail");  // no check yet
  ASSERT_TRUE(Check());
  for (const char16_t* w : {u"中文", u"中", u"x", u"ab"}) ASSERT_TRUE(Add(w));
  // A second add of "ab" succeeds yet leaves the count at four.
  ASSERT_TRUE(Add(u"ab"));
  EXPECT_EQ(Image().count, 4);
  ASSERT_TRUE(Check());
  EXPECT_EQ(Query(u"中文"), "deleted");
  EXPECT_EQ(Query(u"中"), "kept");  // single Chinese characters cannot be deleted
  EXPECT_EQ(Query(u"x"), "deleted");
  EXPECT_EQ(Query(u"abc"), "kept");
  ASSERT_TRUE(Delete(u"ab"));
  // Deleting a word that was never added still succeeds.
  ASSERT_TRUE(Delete(u"absent"));
  EXPECT_EQ(Query(u"ab"), "kept");
}

// The add leaves the size at 676; Image() is the next access and finds it grown to 36 + 65 × 4 +
// 1056 = 1352.
TEST_F(DelWordDictTest, FirstAddGrowsTheImageAtTheNextAccess) {
  ASSERT_TRUE(Add(u"词语"));
  EXPECT_EQ(dict.GetSize(), 676);
  const t_delWordDictHeader& h = Image();
  EXPECT_EQ(dict.GetSize(), 1352);
  EXPECT_EQ(h.capacity, 65);
  EXPECT_EQ(h.dataSize, 1056);
  EXPECT_EQ(Words(h), std::vector<std::u16string>{u"词语"});
}

TEST_F(DelWordDictTest, SaveCompactsTheCopyOnly) {
  for (const char16_t* w : {u"a", u"b", u"c"}) ASSERT_TRUE(Add(w));
  ASSERT_TRUE(Delete(u"b"));
  t_error err;
  // After Save the in-memory image keeps its used bytes and deletion count, 12 bytes for the three
  // words added, while the file holds only the kept two in 8 bytes.
  ASSERT_TRUE(dict.Save(err));
  EXPECT_EQ(Image().used, 12);
  EXPECT_EQ(Image().deletions, 1);

  FreeImage saved;
  unsigned long size = 0;
  ASSERT_TRUE(t_delWordDictHeader::TxtDictLoad(err, t_path(auxtest::U16(file).c_str()), saved.p, size));
  EXPECT_EQ(Words(saved.h()), (std::vector<std::u16string>{u"a", u"c"}));
  EXPECT_EQ(saved.h().used, 8);

  // A restart reads the saved words.
  t_delWordDict other;
  // A second t_delWordDict loads the saved file through CheckVersion, so "c" is found without any
  // add in that instance.
  t_lockerMemSharable lock;
  bool available = false;
  ASSERT_TRUE(lock.Lock(err) && other.CheckVersion(err, lock, available));
  bool deleted = false;
  ASSERT_TRUE(other.Query(err, L(u"c").data(), deleted));
  EXPECT_TRUE(deleted);
}

TEST_F(DelWordDictTest, ResetEmptiesAndRemovesTheFile) {
  ASSERT_TRUE(Add(u"ab"));
  t_error err;
  ASSERT_TRUE(dict.Save(err));
  ASSERT_TRUE(auxtest::Exists(file));
  ASSERT_TRUE(dict.Reset(err));
  EXPECT_EQ(Image().count, 0);
  EXPECT_FALSE(auxtest::Exists(file));
}

TEST_F(DelWordDictTest, LongWordsAndGrowthKeepTheCheckedImageUsable) {
  ASSERT_TRUE(Check());
  // A word longer than the free data room asks for a larger block.
  const std::u16string longWord(500, u'长');
  ASSERT_TRUE(Add(longWord));
  // Many growths after the check; the kept image follows every move.
  for (int i = 0; i < 300; ++i) ASSERT_TRUE(Add(u"词" + auxtest::U16(std::to_string(i))));
  EXPECT_EQ(Query(longWord), "deleted");
  EXPECT_EQ(Query(u"词299"), "deleted");
  EXPECT_EQ(Query(u"词300"), "kept");
  EXPECT_EQ(Image().count, 301);
}

TEST_F(DelWordDictTest, DamagedFileIsMovedAsideForAnEmptyDictionary) {
  std::mt19937 random(11);
  for (int round = 0; round < 20; ++round) {
    // Each round writes up to 399 random bytes, on even rounds after a well-formed header whose
    // count of 9 has no lines behind it; CheckVersion must still succeed with an empty dictionary.
    std::string bytes(static_cast<size_t>(random() % 400), '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    if (round % 2 == 0)
      bytes = auxtest::Utf16File(u"[header]\r\n20090122\r\n9\r\n32\r\n36\r\n0\r\n512\r\n164\r\n") + bytes;
    auxtest::WriteBytes(file, bytes);
    t_delWordDict fresh;
    t_error err;
    t_lockerMemSharable lock;
    bool available = false;
    ASSERT_TRUE(lock.Lock(err) && fresh.CheckVersion(err, lock, available));
    ASSERT_TRUE(available);
    bool deleted = true;
    ASSERT_TRUE(fresh.Query(err, L(u"ab").data(), deleted));
    EXPECT_FALSE(deleted);
  }
  EXPECT_FALSE(auxtest::Exists(file));
}

}  // namespace

}  // namespace t_delWordDict_test
