/*
 * Tests the pinned-first dictionary at three levels. First, t_fixFirstSetter edits a malloc'd
 * t_fixFirstDataHeader image in place. Second, BinDictSave and BinDictLoad write and read that
 * image as a file, with each load also checked by CheckItems. Third, t_fixFirstDict serves pins
 * under a shared-memory lock as t_candEntry results on a caller heap. Image tests read pins back
 * through Items(), whose m_key and m_word offsets index Store(). The dictionary tests clear the
 * user file and its Backup folder before each case, so every case starts with no pins.
 */
#include "auxdict/t_fixFirstDict.h"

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
#include "auxdict/t_fixFirstDataHeader.h"
#include "auxdict/t_fixFirstSetter.h"
#include "base/lstring.h"
#include "dict/t_candEntry.h"

namespace t_fixFirstDict_test {
namespace {

using auxtest::L;
using auxtest::Text;

// Has the allocator signature that MakeEmptyDataMem and BinDictLoad take, so any image they
// allocate can be released by std::free in Image.
void* Malloc(std::size_t n) { return std::malloc(n); }

// A malloc'd image, freed at the end of the test.
struct Image {
  // Null until a make or load call fills it; freeing null in the destructor does nothing, so a
  // failed setup is still torn down without harm.
  unsigned char* p = nullptr;
  unsigned long size = 0;
  ~Image() { std::free(p); }
  // Only meaningful after p has been set by a successful MakeEmptyDataMem or BinDictLoad.
  t_fixFirstDataHeader& h() { return *reinterpret_cast<t_fixFirstDataHeader*>(p); }
};

// Pins as the setter sees them: key -> word, in key order.
std::vector<std::u16string> Pins(t_fixFirstDataHeader& h) {
  std::vector<std::u16string> out;
  // Keys are read as null-terminated char16_t strings and words through Text, so a pin prints as
  // e.g. "ab=阿布"; m_count bounds the walk, not capacity.
  for (int i = 0; i < h.m_count; ++i) {
    const t_fixFirstItemIndex& item = h.Items()[i];
    out.push_back(std::u16string(reinterpret_cast<const char16_t*>(h.Store() + item.m_key)) + u"=" +
                  Text(h.Store() + item.m_word));
  }
  return out;
}

bool Pin(t_fixFirstDataHeader& h, const std::u16string& key, const std::u16string& word) {
  // Pinyin and segments are the same fixed lstrings on every call, so only key and word differ
  // between pins; the result is the setter's own success.
  return t_fixFirstSetter(h).SetFix(key.c_str(), L(word).data(), L(u"\x01\x02").data(), L(u"\x02").data());
}

TEST(FixFirstSetter, PinsReplaceAndDeleteInKeyOrder) {
  Image image;
  ASSERT_TRUE(t_fixFirstDataHeader::MakeEmptyDataMem(32, image.p, image.size, Malloc));
  // Room for 32 items gives a 1692-byte image; the exact size fixes the layout that files must
  // match.
  EXPECT_EQ(image.size, 1692u);
  t_fixFirstDataHeader& h = image.h();
  ASSERT_TRUE(Pin(h, u"zhong", u"中"));
  ASSERT_TRUE(Pin(h, u"ab", u"阿布"));
  ASSERT_TRUE(Pin(h, u"nihao", u"你好"));
  // Pins inserted as zhong, ab, nihao come back sorted by key, the order CheckItems requires (see
  // the unsorted-keys case in DamagedFilesAreRefused).
  EXPECT_EQ(Pins(h), (std::vector<std::u16string>{u"ab=阿布", u"nihao=你好", u"zhong=中"}));

  // A shorter word is written in place; a longer one appends new strings
  // and leaves the old ones in the store.
  const int32_t used = h.m_strUsed;
  // 妮 is shorter than 你好, so the new word overwrites the old bytes and m_strUsed does not move.
  ASSERT_TRUE(Pin(h, u"nihao", u"妮"));
  EXPECT_EQ(h.m_strUsed, used);
  // 拟好了 is longer than 妮, so new strings are appended and m_strUsed grows; the old bytes stay
  // behind as unused space.
  ASSERT_TRUE(Pin(h, u"nihao", u"拟好了"));
  EXPECT_GT(h.m_strUsed, used);
  EXPECT_EQ(Pins(h), (std::vector<std::u16string>{u"ab=阿布", u"nihao=拟好了", u"zhong=中"}));
  EXPECT_TRUE(h.CheckItems());

  // Delete needs the pinned word itself.
  EXPECT_FALSE(t_fixFirstSetter(h).DeleteFix(u"nihao", L(u"你好").data()));
  EXPECT_FALSE(t_fixFirstSetter(h).DeleteFix(u"absent", L(u"你好").data()));
  EXPECT_TRUE(t_fixFirstSetter(h).DeleteFix(u"nihao", L(u"拟好了").data()));
  EXPECT_EQ(Pins(h), (std::vector<std::u16string>{u"ab=阿布", u"zhong=中"}));
  // An empty key is refused even with empty pinyin and segments.
  EXPECT_FALSE(t_fixFirstSetter(h).SetFix(u"", L(u"空").data(), L(u"").data(), L(u"").data()));
}

TEST(FixFirstSetter, APinThatDoesNotFitChangesNothing) {
  Image image;
  ASSERT_TRUE(t_fixFirstDataHeader::MakeEmptyDataMem(2, image.p, image.size, Malloc));
  // Two items, so the item table fills after two pins.
  t_fixFirstDataHeader& h = image.h();  // 64 string bytes
  ASSERT_TRUE(Pin(h, u"a", u"啊"));
  const std::vector<std::u16string> before = Pins(h);
  const int32_t used = h.m_strUsed;
  t_fixFirstSetter tooLong(h);
  // Forty 长 are 80 bytes of word alone, more than the 64-byte store, so the new pin fails and the
  // setter then reports itself full.
  EXPECT_FALSE(tooLong.SetFix(u"b", L(std::u16string(40, u'长')).data(), L(u"").data(), L(u"").data()));
  EXPECT_TRUE(tooLong.IsFull());
  // A failed insert leaves both the used string bytes and the item count as they were.
  EXPECT_EQ(h.m_strUsed, used);
  EXPECT_EQ(h.m_count, 1);
  // Replacing with a word that neither fits in place nor in the store
  // keeps the old pin whole.
  EXPECT_FALSE(t_fixFirstSetter(h).SetFix(u"a", L(std::u16string(40, u'长')).data(), L(u"").data(), L(u"").data()));
  EXPECT_EQ(Pins(h), before);
  ASSERT_TRUE(Pin(h, u"c", u"从"));
  // After a and c both item slots are taken, so d fails even though its strings are short.
  EXPECT_FALSE(Pin(h, u"d", u"的"));  // both items in use
  EXPECT_TRUE(h.CheckItems());
}

class FixFirstFile : public testing::Test {
 protected:
  // Each test gets its own temporary directory, so file cases do not see one another's files.
  std::string dir = jxtest::MakeTempDir("fixfirst");
  std::string file = dir + "/ruzu_fixFirst.bin";
  t_path Path() const { return t_path(auxtest::U16(file).c_str()); }
  bool Load(Image& image) {
    t_error err;
    // A load passes only if BinDictLoad accepts the file and the image then passes CheckItems; a
    // missing file still loads, as the empty table.
    return BinDictLoad<t_fixFirstDataHeader>(err, Path(), image.p, image.size, Malloc) && image.h().CheckItems();
  }
};

TEST_F(FixFirstFile, SaveThenLoadKeepsThePins) {
  Image image;
  ASSERT_TRUE(Load(image));  // missing file: the empty table
  // The empty table for a missing file has 32 items and 1024 string bytes.
  EXPECT_EQ(image.h().m_capacity, 32);
  EXPECT_EQ(image.h().m_strCapa, 1024);
  ASSERT_TRUE(Pin(image.h(), u"wo", u"我"));
  ASSERT_TRUE(Pin(image.h(), u"ni", u"你"));
  t_error err;
  ASSERT_TRUE(BinDictSave<t_fixFirstDataHeader>(err, image.p, image.size, Path()));
  Image back;
  ASSERT_TRUE(Load(back));
  EXPECT_EQ(back.size, image.size);
  EXPECT_EQ(Pins(back.h()), (std::vector<std::u16string>{u"ni=你", u"wo=我"}));
  // Saving with a size one byte short of the image is refused.
  EXPECT_FALSE(BinDictSave<t_fixFirstDataHeader>(err, image.p, image.size - 1, Path()));
}

TEST_F(FixFirstFile, DamagedFilesAreRefused) {
  Image good;
  ASSERT_TRUE(Load(good));
  ASSERT_TRUE(Pin(good.h(), u"ni", u"你"));
  ASSERT_TRUE(Pin(good.h(), u"wo", u"我"));
  struct Case {
    const char* name;
    void (*damage)(t_fixFirstDataHeader&);
  };
  // Capacity is 32, so a count of 33 is one above it; the other cases move offsets to or past
  // m_strUsed, below zero, or swap the two sorted items.
  const Case cases[] = {
      {"magic", [](t_fixFirstDataHeader& h) { h.m_magic = 20080814 + 1; }},
      {"count above capacity", [](t_fixFirstDataHeader& h) { h.m_count = 33; }},
      {"huge capacity", [](t_fixFirstDataHeader& h) { h.m_capacity = 0x7FFFFFF; }},
      {"used above capacity", [](t_fixFirstDataHeader& h) { h.m_strUsed = h.m_strCapa + 1; }},
      {"key outside store", [](t_fixFirstDataHeader& h) { h.Items()[1].m_key = h.m_strUsed; }},
      {"word runs past used", [](t_fixFirstDataHeader& h) { h.Items()[0].m_word = h.m_strUsed - 1; }},
      {"negative offset", [](t_fixFirstDataHeader& h) { h.Items()[0].m_segs = -2; }},
      {"unsorted keys", [](t_fixFirstDataHeader& h) { std::swap(h.Items()[0], h.Items()[1]); }},
  };
  for (const Case& c : cases) {
    // Each case damages a fresh copy of the good image, so only one fault is present at a time.
    std::vector<unsigned char> bytes(good.p, good.p + good.size);
    c.damage(*reinterpret_cast<t_fixFirstDataHeader*>(bytes.data()));
    t_fileBufferWrite out;
    t_error err;
    ASSERT_TRUE(out.Write(err, bytes.data(), bytes.size()) && out.Close(err, Path()));
    Image image;
    EXPECT_FALSE(Load(image)) << c.name;
  }
  // A header that describes more than the file holds.
  t_fileBufferWrite out;
  t_error err;
  ASSERT_TRUE(out.Write(err, good.p, good.size - 4) && out.Close(err, Path()));
  Image image;
  EXPECT_FALSE(Load(image));
}

class FixFirstDictTest : public testing::Test {
 protected:
  void SetUp() override {
    // Removing the file and Backup folder first lets DamagedUserFileGoesToBackup tell whether a
    // backup was made by this test.
    const auxtest::Folders& f = auxtest::SetUpEngine();
    file = f.user + "/ruzu_fixFirst.bin";
    std::remove(file.c_str());
    std::filesystem::remove_all(f.user + "/Backup");
  }
  void TearDown() override { std::remove(file.c_str()); }

  static bool Set(t_fixFirstDict& dict, const std::u16string& input, const std::u16string& word) {
    t_error err;
    t_lockerMemSharable lock;
    // Every pin gets the same fixed pinyin and segment bytes, so only input and word vary between
    // calls.
    const unsigned char pys[] = {6, 0, 4, 0, 7, 0, 9, 0};
    const unsigned char segs[] = {2, 0, 2, 0};
    return lock.Lock(err) && dict.Set(err, lock, input.c_str(), L(word).data(), pys, segs);
  }
  // The pinned word of input, "" for none, "fail" when Get fails.
  std::u16string Get(t_fixFirstDict& dict, const std::u16string& input, t_candEntry** out = nullptr) {
    t_error err;
    t_lockerMemSharable lock;
    t_candEntry* entry = nullptr;
    // Lock failure and Get failure both give "fail", distinct from "" for no pin, since entry
    // stays null when input has no pin.
    if (!lock.Lock(err) || !dict.Get(err, lock, heap, input.c_str(), entry)) return u"fail";
    if (out != nullptr) *out = entry;
    return entry == nullptr ? u"" : Text(entry->m_lstrCand);
  }
  int Capacity(t_fixFirstDict& dict) {
    t_error err;
    t_lockerMemSharable lock;
    unsigned char* image = nullptr;
    EXPECT_TRUE(lock.Lock(err) && dict.GetBasePtr(err, lock, image, 0) && image != nullptr);
    // GetBasePtr with 0 gives the image the dictionary currently uses, read here as a header to
    // see how far the table has grown.
    return reinterpret_cast<t_fixFirstDataHeader*>(image)->m_capacity;
  }

  std::string file;
  // Get copies its results onto this heap, so an entry stays readable after the dictionary image
  // grows or is replaced.
  t_heap heap{4096};
};

TEST_F(FixFirstDictTest, PinIsFirstForItsInputAndSurvivesARestart) {
  {
    t_fixFirstDict dict;
    EXPECT_EQ(Get(dict, u"nihao"), u"");  // no file anywhere
    ASSERT_TRUE(Set(dict, u"nihao", u"拟好"));
    // The second Set for the same input replaces the first word.
    ASSERT_TRUE(Set(dict, u"nihao", u"你好"));
    t_candEntry* entry = nullptr;
    EXPECT_EQ(Get(dict, u"nihao", &entry), u"你好");
    ASSERT_NE(entry, nullptr);
    // The result is marked as fixed at position 1, with the candidate fields the dictionary fills
    // for every pin.
    EXPECT_EQ(entry->m_fixPos, 1);
    EXPECT_EQ(entry->m_freqType, t_candEntry::e_freqFixPos);
    EXPECT_EQ(entry->m_realType, 10);
    EXPECT_EQ(entry->m_sysFreq, 30002);
    EXPECT_EQ(entry->m_cComp, 5);
    EXPECT_TRUE(entry->m_bWord);
    EXPECT_EQ(n_lstring::GetTcharLen(entry->m_lstrPys), 3);
    EXPECT_EQ(entry->m_szScript, nullptr);
    // Empty input and niha, a prefix of a pinned key, both find nothing: lookup is by the whole
    // input.
    EXPECT_EQ(Get(dict, u""), u"");
    EXPECT_EQ(Get(dict, u"niha"), u"");
    bool deleted = true;
    t_error err;
    t_lockerMemSharable lock;
    ASSERT_TRUE(lock.Lock(err) && dict.Delete(err, lock, u"nihao", L(u"拟好").data(), deleted));
    // The call succeeds but deleted comes back false, because 拟好 was replaced and is not the
    // pinned word.
    EXPECT_FALSE(deleted);
    lock.Unlock();
    ASSERT_TRUE(dict.Save(err));
  }
  // Save wrote the user file, and a new dictionary object reads it and finds the pin.
  ASSERT_TRUE(auxtest::Exists(file));
  t_fixFirstDict restarted;
  EXPECT_EQ(Get(restarted, u"nihao"), u"你好");
}

TEST_F(FixFirstDictTest, GrowthKeepsPinsAndEarlierResults) {
  t_fixFirstDict dict;
  ASSERT_TRUE(Set(dict, u"a000", u"首"));
  t_candEntry* first = nullptr;
  ASSERT_EQ(Get(dict, u"a000", &first), u"首");
  // Enough pins for several growths; the earlier result stays readable
  // (it owns copies on the caller's heap).
  for (int i = 1; i < 200; ++i) {
    char key[8];
    std::snprintf(key, sizeof key, "a%03d", i);
    ASSERT_TRUE(Set(dict, auxtest::U16(key), u"词" + auxtest::U16(std::to_string(i)))) << i;
  }
  EXPECT_GE(Capacity(dict), 200);
  // The entry fetched before any growth still reads 首, because it lives on the test's heap.
  EXPECT_EQ(Text(first->m_lstrCand), u"首");
  EXPECT_EQ(Get(dict, u"a000"), u"首");
  EXPECT_EQ(Get(dict, u"a137"), u"词137");
  EXPECT_EQ(Get(dict, u"a199"), u"词199");
}

TEST_F(FixFirstDictTest, DamagedUserFileGoesToBackup) {
  // The fixed seed gives the same 300 junk bytes on every run.
  std::mt19937 random(7);
  std::string junk(300, '\0');
  for (char& c : junk) c = static_cast<char>(random());
  auxtest::WriteBytes(file, junk);
  {
    t_fixFirstDict dict;
    // The damaged file reads as an empty dictionary, and a new pin can still be set.
    EXPECT_EQ(Get(dict, u"nihao"), u"");
    EXPECT_TRUE(Set(dict, u"nihao", u"你好"));
  }
  // The damaged file has left the user folder and a Backup folder now exists there.
  EXPECT_FALSE(auxtest::Exists(file));
  EXPECT_TRUE(std::filesystem::exists(auxtest::SetUpEngine().user + "/Backup"));
}

}  // namespace

}  // namespace t_fixFirstDict_test
