/*
 * Tests pinyin tips and the injector that puts them on candidates. A tip file is a header (magic,
 * 3, item count, tip-block size), then fixed-size records sorted by reading, then a block of
 * length-prefixed tip texts. Each record holds a reading, a word and an offset into that block.
 * t_pyTipRenewer loads and checks the file, t_pyTip looks tips up by reading and word under the
 * shared lock, and t_pyInjector rewrites candidates' shown text with fuzzy or table tips. Lstr and
 * Pys build length-prefixed strings: a 2-byte byte count, then UTF-16 units or syllable ids.
 */
#include "pinyin/t_pyTip.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "base/lstring.h"
#include "base/t_shareMem.h"
#include "base/t_versionReg.h"
#include "dict/t_sysCopusPy.h"
#include "pinyin/t_pyInjector.h"
#include "pinyin/t_pyTipRenewer.h"
#include "pynet_fixture.h"
#include "testsupport/jx_test_support.h"

// Defined in the spellings tests; it reattaches the process's pinyin table so Id below resolves
// against the committed syllables.
void AttachProcessTable();

namespace t_pyTip_test {
namespace {

using t_bytes = std::vector<uint8_t>;

// The count is in bytes, not units: "知道" gives 4, so 6 bytes in all.
t_bytes Lstr(const std::u16string& text) {
  t_bytes out(2 + 2 * text.size());
  const auto cb = static_cast<uint16_t>(2 * text.size());
  std::memcpy(out.data(), &cb, 2);
  std::memcpy(out.data() + 2, text.data(), cb);
  return out;
}

// Each id becomes one UTF-16 unit, so a two-syllable reading is a 6-byte string.
t_bytes Pys(const std::vector<int16_t>& ids) {
  return Lstr(std::u16string(reinterpret_cast<const char16_t*>(ids.data()), ids.size()));
}

// A null string reads as "<null>", so a miss shows plainly in failure messages.
std::u16string Text(const uint8_t* lstr) {
  return lstr == nullptr ? u"<null>"
                         : std::u16string(reinterpret_cast<const char16_t*>(lstr + 2), n_lstring::GetCBLen(lstr) / 2);
}

struct t_item {
  t_bytes reading, word;
  std::u16string tip;
};

// A tip file of the items (given sorted) with the given magic.
t_bytes TipFile(const std::vector<t_item>& items, uint32_t magic = t_pyTipHeader::c_magic) {
  t_bytes tips;
  std::vector<t_pyTipItem> records;
  for (const t_item& i : items) {
    t_pyTipItem r{};
    std::memcpy(r.reading, i.reading.data(), i.reading.size());
    std::memcpy(r.word, i.word.data(), i.word.size());
    r.tipOffset = static_cast<int32_t>(tips.size());
    const t_bytes tip = Lstr(i.tip);
    tips.insert(tips.end(), tip.begin(), tip.end());
    records.push_back(r);
  }
  t_pyTipHeader h{magic, 3, static_cast<int32_t>(items.size()), static_cast<int32_t>(tips.size())};
  const size_t recordBytes = sizeof(t_pyTipItem) * records.size();
  t_bytes out(sizeof h + recordBytes + tips.size());
  std::memcpy(out.data(), &h, sizeof h);
  if (recordBytes != 0) std::memcpy(out.data() + sizeof h, records.data(), recordBytes);
  if (!tips.empty()) std::memcpy(out.data() + sizeof h + recordBytes, tips.data(), tips.size());
  return out;
}

std::string WriteFile(const t_bytes& bytes) {
  // Each call makes a new temporary directory, so the files of different cases never overwrite one
  // another.
  const std::string path = jxtest::MakeTempDir("pytip") + "/ruzu_pytip.bin";
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return path;
}

t_path U16Path(const std::string& s) { return t_path(jxtest::U16(s).c_str()); }

// A loader of the tip file at a path of the test's.
class t_fixtureRenewer : public t_pyTipRenewer {
 public:
  explicit t_fixtureRenewer(const std::string& path) : t_pyTipRenewer(u"pytip-test"), m_path(U16Path(path)) {}
  bool PrepareLoadPath(t_error&) override { return true; }
  using t_pyTipRenewer::Load;
  bool Load(t_error& err, unsigned char*& data, unsigned long& size) override {
    return t_pyTipRenewer::Load(err, m_path, data, size);
  }

 private:
  t_path m_path;
};

class PyTipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Shared memory and the version registry are set up once per process. The table is reattached
    // per test because tests run earlier may have attached another.
    static const bool ready = [] {
      t_error e;
      return t_memSharable_t<t_lockerMemSharable>::Init(e) && t_versionReg::Create(e);
    }();
    ASSERT_TRUE(ready);
    AttachProcessTable();
    // The lock is held for the whole test and handed to FindLstrTip and Inject; TearDown releases
    // it.
    ASSERT_TRUE(lock.Lock(err));
  }
  void TearDown() override { lock.Unlock(); }

  int16_t Id(const std::u16string& s) { return t_sysCopusPy::Instance().Id(s.c_str()); }

  t_lockerMemSharable lock;
  t_error err;
};

TEST_F(PyTipTest, EachReadingYieldsItsTipOnce) {
  const t_bytes zhidao = Pys({Id(u"zhi"), Id(u"dao")}), lvse = Pys({Id(u"lv"), Id(u"se")});
  const std::vector<t_item> items = {{zhidao, Lstr(u"知道"), u"知道(zhidao)"}, {lvse, Lstr(u"绿色"), u"绿色(lüse)"}};
  std::vector<t_item> sorted = items;
  std::sort(sorted.begin(), sorted.end(), [](const t_item& a, const t_item& b) {
    return n_lstring::Compare(a.reading.data(), b.reading.data()) < 0;
  });
  t_fixtureRenewer renewer(WriteFile(TipFile(sorted)));
  t_pyTip tips(&renewer);
  const t_bytes zhidaoWord = Lstr(u"知道"), other = Lstr(u"直到");

  // The same reading: a miss caches the item, the match then gives the tip
  // once, a third lookup nothing.
  EXPECT_EQ(tips.FindLstrTip(lock, zhidao.data(), other.data()), nullptr);
  // The miss above cached the item; the matching word now yields the tip, and asking again yields
  // nothing.
  EXPECT_EQ(Text(tips.FindLstrTip(lock, zhidao.data(), zhidaoWord.data())), u"知道(zhidao)");
  EXPECT_EQ(tips.FindLstrTip(lock, zhidao.data(), zhidaoWord.data()), nullptr);
  // Another reading, then back: found at once.
  EXPECT_EQ(Text(tips.FindLstrTip(lock, lvse.data(), Lstr(u"绿色").data())), u"绿色(lüse)");
  // Moving to another reading resets this, so zhidao's tip comes back at once.
  EXPECT_EQ(Text(tips.FindLstrTip(lock, zhidao.data(), zhidaoWord.data())), u"知道(zhidao)");
  tips.ClearCache();
  // After ClearCache the item is read again and the tip is still found.
  EXPECT_EQ(Text(tips.FindLstrTip(lock, zhidao.data(), zhidaoWord.data())), u"知道(zhidao)");
  EXPECT_EQ(tips.GetItemCount(), 2);

  // Readings of 8 ids are not looked up; 7 are.
  const t_bytes seven = Pys({1, 2, 3, 4, 5, 6, 7}), eight = Pys({1, 2, 3, 4, 5, 6, 7, 8});
  // Seven ids are looked up, miss, and leave the table valid; eight are refused before any lookup.
  EXPECT_EQ(tips.FindLstrTip(lock, seven.data(), zhidaoWord.data()), nullptr);
  EXPECT_TRUE(tips.IsTableValid());
  EXPECT_EQ(tips.FindLstrTip(lock, eight.data(), zhidaoWord.data()), nullptr);
}

TEST_F(PyTipTest, RefusesABadFile) {
  const t_bytes reading = Pys({Id(u"zhi")});
  struct {
    const char* what;
    t_bytes file;
  } cases[] = {
      {"wrong magic", TipFile({{reading, Lstr(u"只"), u"x"}}, 20081106)},
      {"shorter than its header says", TipFile({{reading, Lstr(u"只"), u"x"}})},
      {"tip outside the tip block", TipFile({{reading, Lstr(u"只"), u"x"}})},
  };
  // Dropping the last byte leaves the file shorter than header, records and tips together.
  cases[1].file.pop_back();
  // Per the case name, these four bytes after the 16-byte header now put the first record's tip
  // outside the tip block.
  std::memset(cases[2].file.data() + 16 + 32, 0x7F, 4);
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    unsigned char* data = nullptr;
    unsigned long size = 0;
    t_pyTipRenewer renewer(u"pytip-bad");
    EXPECT_FALSE(renewer.Load(err, U16Path(WriteFile(c.file)), data, size));
    // On failure no buffer is handed back.
    EXPECT_EQ(data, nullptr);
  }
  unsigned char* data = nullptr;
  unsigned long size = 0;
  t_pyTipRenewer renewer(u"pytip-good");
  t_bytes longer = TipFile({{reading, Lstr(u"只"), u"x"}});
  const size_t exact = longer.size();
  longer.push_back(0);
  // A trailing extra byte is tolerated; the size reported is the header's own total, one byte less
  // than the file.
  ASSERT_TRUE(renewer.Load(err, U16Path(WriteFile(longer)), data, size));
  EXPECT_EQ(size, exact);
  // The loaded buffer belongs to the caller, released here with std::free.
  std::free(data);
}

// A candidate with its reading, segment ends and display text.
struct t_fixtureCand {
  t_bytes word, pys, segs;
  t_candEntry entry;

  // entry points into these three vectors, so replacing one (as the long case does with segs)
  // needs its pointer reset too. m_lstrCand and m_lstrShow start on the same word.
  t_fixtureCand(const std::u16string& w, const std::vector<int16_t>& ids, const std::vector<int16_t>& ends)
      : word(Lstr(w)), pys(Pys(ids)), segs(Pys(ends)) {
    entry.m_lstrCand = entry.m_lstrShow = word.data();
    entry.m_lstrPys = pys.data();
    entry.m_lstrSegs = segs.data();
  }
};

TEST_F(PyTipTest, FuzzyTipFollowsEachFuzzilyTypedCharacter) {
  t_heap heap(1 << 14);
  const int zhi = Id(u"zhi"), shi = Id(u"shi"), ma = Id(u"ma");
  // zi reaches zhi and si reaches shi only through the fuzzy pairs.
  const auto fuzzy = [zhi, shi](const uint8_t* key, int id) {
    const std::u16string k = Text(key);
    return (k == u"zi" && id == zhi) || (k == u"si" && id == shi);
  };
  t_fixtureCand one(u"字", {static_cast<int16_t>(zhi)}, {2});
  // Segment "zi" ends at key 2 and became zhi fuzzily, so 字 is followed by its spelling.
  EXPECT_EQ(Text(t_pyInjector::MakeMohuTip(heap, u"zi", &one.entry, fuzzy)), u"字(zhi)");
  t_fixtureCand two(u"知识", {static_cast<int16_t>(zhi), static_cast<int16_t>(shi)}, {2, 4});
  EXPECT_EQ(Text(t_pyInjector::MakeMohuTip(heap, u"zisi", &two.entry, fuzzy)), u"知(zhi)识(shi)");
  t_fixtureCand late(u"妈知", {static_cast<int16_t>(ma), static_cast<int16_t>(zhi)}, {2, 4});
  // Only the fuzzily typed 知 is annotated; 妈 from "ma" stays bare.
  EXPECT_EQ(Text(t_pyInjector::MakeMohuTip(heap, u"mazi", &late.entry, fuzzy)), u"妈知(zhi)");
  t_fixtureCand plain(u"妈", {static_cast<int16_t>(ma)}, {2});
  // With no fuzzy segment there is no tip at all.
  EXPECT_EQ(t_pyInjector::MakeMohuTip(heap, u"ma", &plain.entry, fuzzy), nullptr);
  // A long run of letters reached with a fuzzy character never writes past
  // its buffer: the text is cut where the room ends.
  std::u16string letters(40, u'a');
  std::vector<int16_t> ids(1, static_cast<int16_t>(zhi));
  std::vector<int16_t> ends(1, 2);
  std::u16string comp = u"zi" + letters;
  t_fixtureCand mixed(u"字" + letters, ids, ends);
  // Each of the 40 letters becomes its own one-key segment, ending at keys 3 to 42.
  for (int i = 0; i < 40; ++i) ends.push_back(static_cast<int16_t>(3 + i));
  mixed.segs = Pys(ends);
  // segs was replaced, so the entry must point at the new bytes.
  mixed.entry.m_lstrSegs = mixed.segs.data();
  const uint8_t* text = t_pyInjector::MakeMohuTip(heap, comp.c_str(), &mixed.entry, fuzzy);
  ASSERT_NE(text, nullptr);
  // Only the annotated first character is checked, since the rest is cut where the room ends.
  EXPECT_EQ(Text(text).substr(0, 6), u"字(zhi)");
}

TEST_F(PyTipTest, InjectionMarksAtMostOneFuzzyCandidateOfTheList) {
  t_heap heap(1 << 14);
  const int zhi = Id(u"zhi");
  const auto fuzzy = [zhi](const uint8_t*, int id) { return id == zhi; };
  t_fixtureCand a(u"妈", {static_cast<int16_t>(Id(u"ma"))}, {2}), b(u"字", {static_cast<int16_t>(zhi)}, {2}),
      c(u"字", {static_cast<int16_t>(zhi)}, {2});
  t_candEntry* page[] = {&a.entry, &b.entry, &c.entry};
  t_convertPyParams params;
  params.m_szInput = u"zi";
  params.m_bFuzzyTip = true;
  // fuzzyPos carries across pages; after a mark it holds the marked candidate's absolute position.
  int fuzzyPos = 1000000;
  // Inject returns the page's candidate count.
  EXPECT_EQ(t_pyInjector().Inject(lock, heap, params, page, 3, 10, fuzzyPos, nullptr, fuzzy), 3);
  // b is index 1 of a page starting at 10, so 10 + 1 = 11. c is just as fuzzy but stays bare.
  EXPECT_EQ(fuzzyPos, 11);
  EXPECT_EQ(Text(b.entry.m_lstrShow), u"字(zhi)");
  EXPECT_EQ(c.entry.m_lstrShow, c.word.data());
  // The next page keeps its texts.
  t_fixtureCand d(u"字", {static_cast<int16_t>(zhi)}, {2});
  t_candEntry* next[] = {&d.entry};
  // A mark already exists, so this page at 20 gets none.
  t_pyInjector().Inject(lock, heap, params, next, 1, 20, fuzzyPos, nullptr, fuzzy);
  EXPECT_EQ(d.entry.m_lstrShow, d.word.data());
  EXPECT_EQ(fuzzyPos, 11);
}

TEST_F(PyTipTest, InjectionReplacesATippedCandidateByACopy) {
  t_heap heap(1 << 14);
  const t_bytes reading = Pys({Id(u"zhi"), Id(u"dao")});
  t_fixtureRenewer renewer(WriteFile(TipFile({{reading, Lstr(u"知道"), u"知道(zhidao)"}})));
  t_pyTip tips(&renewer);
  // Ends 3 and 6 split "zhidao" into zhi and dao.
  t_fixtureCand a(u"知道", {Id(u"zhi"), Id(u"dao")}, {3, 6});
  t_candEntry* page[] = {&a.entry};
  t_convertPyParams params;
  params.m_szInput = u"zhidao";
  params.m_bPyTip = true;
  int fuzzyPos = 1000000;
  t_pyInjector().Inject(lock, heap, params, page, 1, 0, fuzzyPos, &tips, [](const uint8_t*, int) { return false; });
  // The tipped candidate is a heap copy placed in the page slot; the original entry keeps its word
  // as shown text.
  ASSERT_NE(page[0], &a.entry);
  EXPECT_EQ(Text(page[0]->m_lstrShow), u"知道(zhidao)");
  // The copy still commits the same word; only its shown text carries the tip.
  EXPECT_EQ(page[0]->m_lstrCand, a.word.data());
  EXPECT_EQ(a.entry.m_lstrShow, a.word.data());
}

}  // namespace

}  // namespace t_pyTip_test
