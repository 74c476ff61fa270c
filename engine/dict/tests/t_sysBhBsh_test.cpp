#include "dict/t_sysBhBsh.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/lstring.h"
#include "base/n_byteCoding.h"
#include "bhBshTestData.h"
#include "dict/t_candEntry.h"

namespace t_sysBhBsh_test {
namespace {

std::u16string Text(const unsigned char* lstr) {
  std::u16string out;
  for (int i = 0; i < n_lstring::GetTcharLen(lstr); ++i) out += n_lstring::UnitAt(lstr, i);
  return out;
}

std::vector<unsigned char> Lstr(const std::u16string& text) {
  std::vector<unsigned char> out(2 + 2 * text.size());
  n_lstring::Make(out.data(), static_cast<int>(out.size()), text.data(), static_cast<int>(text.size()));
  return out;
}

class SysBhBshTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    bhbshtest::AttachTables();
    ASSERT_FALSE(bhbshtest::BuiltImage().empty());
  }
  void SetUp() override {
    const std::string& image = bhbshtest::BuiltImage();
    t_error err;
    ASSERT_TRUE(table().AttachMemory(err, image.data(), image.size(), u"ruzu_annex.bin"));
    table().ClearBhBshFilter();
    table().SetZiFilter(nullptr);
  }
  static t_sysBhBsh& table() { return t_sysBhBsh::Instance(); }

  // The display texts of a stroke conversion.
  std::vector<std::u16string> Convert(const char16_t* comp, int start, int max) {
    std::vector<t_candEntry*> out(static_cast<size_t>(max > 0 ? max : 1));
    const int n = table().ConvertBh(heap, comp, out.data(), start, max);
    std::vector<std::u16string> shown;
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(out[i]->m_freqType, t_candEntry::e_freqNone);
      EXPECT_EQ(Text(out[i]->m_lstrCand).size(), 1u);
      shown.push_back(Text(out[i]->m_lstrShow));
    }
    return shown;
  }
  bool Matches(const std::u16string& word) { return table().Match_Wildcard(Lstr(word).data()); }

  t_heap heap{131064};
};

TEST_F(SysBhBshTest, StrokeInputListsTheExactGroupThenItsExtensions) {
  using V = std::vector<std::u16string>;
  struct Case {
    const char16_t* comp;
    int start;
    int max;
    V shown;
  };
  const Case cases[] = {
      // 丁 has no reading and is shown bare; @ is never offered.
      {u"hs", 0, 10, V{u"丁", u"十(shí)", u"土(tǔ)", u"木(mù)", u"林(lín)"}},
      {u"12", 0, 10, V{u"丁", u"十(shí)", u"土(tǔ)", u"木(mù)", u"林(lín)"}},
      {u"hs", 0, 2, V{u"丁", u"十(shí)"}},
      {u"hs", 2, 2, V{u"土(tǔ)", u"木(mù)"}},
      {u"hs", 4, 5, V{u"林(lín)"}},
      {u"znhzsh", 0, 5, V{u"好(hǎo,hào)"}},
      {u"szhs", 0, 5, V{u"中(zhōng,zhòng)"}},
      {u"hh", 0, 5, V{u"干(gān,gàn)"}},
      // A wildcard, a key outside the table and an unknown sequence match nothing.
      {u"h?", 0, 5, V{}},
      {u"hx", 0, 5, V{}},
      {u"pp", 0, 5, V{}},
      {u"hspnhspnh", 0, 5, V{}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(jxtest::Utf8(c.comp));
    EXPECT_EQ(Convert(c.comp, c.start, c.max), c.shown);
  }
}

TEST_F(SysBhBshTest, LookUpsByCharacter) {
  uint8_t strokes[t_bhBshCommon::c_lstrBytes];
  ASSERT_EQ(table().HzToLstrBh(u'中', strokes), 4);
  EXPECT_EQ(std::memcmp(n_lstring::GetBase(strokes), "\x02\x05\x01\x02", 4), 0);
  // 婪 is only a component: no strokes, no readings, but a split record.
  EXPECT_EQ(table().HzToLstrBh(u'婪', strokes), 0);
  EXPECT_EQ(table().HzToLstrBh(u'龍', strokes), 0);
  t_str readings;
  EXPECT_EQ(table().GetHzPyWithTone(u'干', readings), 2);
  EXPECT_TRUE(readings.Equals(u"gān,gàn"));
  t_str none;
  EXPECT_EQ(table().GetHzPyWithTone(u'婪', none), 0);
  int32_t count = 0;
  const uint8_t* units = nullptr;
  ASSERT_TRUE(table().GetPartsForZi(u'中', count, units));
  ASSERT_EQ(count, 2);
  EXPECT_EQ(n_byteCoding::Get16(units), u'口');
  EXPECT_EQ(n_byteCoding::Get16(units + 2), 2);
  EXPECT_FALSE(table().GetPartsForZi(u'干', count, units));
  EXPECT_EQ(table().GetVersion(), 20101217);
}

TEST_F(SysBhBshTest, ComponentFilter) {
  struct Case {
    const char16_t* keys;
    const char16_t* word;
    bool match;
  };
  const Case cases[] = {
      {u"nz", u"好", true},                              // 女 n, 子 z
      {u"n", u"好", true},                               // the key may end inside the character
      {u"?z", u"好", true},       {u"zn", u"好", true},  // the strokes of 女, ending inside it
      {u"znhz", u"好", true},                            // 女 by strokes, then 子 by its letter
      {u"nn", u"好", false},      {u"ks", u"中", true},  // 口, then the vertical stroke of 丨
      {u"k?", u"中", true},       {u"kh", u"中", false},   {u"ln", u"婪", true},  // 林 by its letter
      {u"mmn", u"婪", true},                                                      // 林 split into 木 木
      {u"ml", u"森", true},                                 // parts of 森 that may not be split further
      {u"mmm", u"森", false},     {u"nzm", u"好林", true},  // on into the next character
      {u"nzmmx", u"好林", false}, {u"nz", u"子好", false},  // the first character has no split record
      {u"tz", u"好", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(jxtest::Utf8(c.keys));
    table().SetBhBshFilter(c.keys);
    EXPECT_TRUE(table().IsBshFilterOk());
    EXPECT_EQ(table().MatchZiCodes_Wildcard(Lstr(c.word).data()), c.match);
  }
}

TEST_F(SysBhBshTest, StrokeFilterOnTheFirstCharacter) {
  table().SetBhBshFilter(u"h?s");
  ASSERT_TRUE(table().IsBhFilterOk());
  EXPECT_TRUE(Matches(u"干"));  // h h s
  EXPECT_TRUE(Matches(u"干子"));
  EXPECT_FALSE(Matches(u"土"));  // h s h: third stroke differs
  EXPECT_FALSE(Matches(u"十"));  // only two strokes
  EXPECT_FALSE(Matches(u"龍"));  // no strokes known
  // Keys that are not strokes set the component filter only.
  table().SetBhBshFilter(u"ks");
  EXPECT_FALSE(table().IsBhFilterOk());
  EXPECT_TRUE(Matches(u"中"));
  EXPECT_FALSE(Matches(u"干"));
  // A non-stroke key anywhere, even past the 38 that make the filter.
  const std::u16string longKeys = std::u16string(40, u'h') + u"k";
  table().SetBhBshFilter(longKeys.c_str());
  EXPECT_FALSE(table().IsBhFilterOk());
  table().SetBhBshFilter(u"");
  EXPECT_FALSE(table().IsBshFilterOk());
  EXPECT_TRUE(Matches(u"干"));
}

TEST_F(SysBhBshTest, ComponentKeysUpTo63) {
  const std::u16string keys63(63, u'n');
  EXPECT_EQ(table().SetSplitCodes(keys63.c_str()), 63);
  EXPECT_TRUE(table().IsBshFilterOk());
  const std::u16string keys64(64, u'n');
  EXPECT_EQ(table().SetSplitCodes(keys64.c_str()), 0);
  EXPECT_FALSE(table().IsBshFilterOk());
  EXPECT_EQ(table().SetSplitCodes(u""), 0);
}

// A table an interrupted or damaged write could leave: every such image is
// refused, leaves the table empty, and is never read past its end (the
// copies are exactly sized).
class SysBhBshDamageTest : public SysBhBshTest {
 protected:
  bool AttachCopy(const std::string& image, size_t length) {
    std::vector<unsigned char> copy(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(length));
    t_error err;
    const bool ok = table().AttachMemory(err, copy.data(), copy.size(), u"ruzu_annex.bin");
    EXPECT_EQ(ok, table().HzBhCount() > 0);
    table().Detach();
    return ok;
  }
  static t_bhBshBinHeader Header(const std::string& image) {
    t_bhBshBinHeader h;
    std::memcpy(&h, image.data(), sizeof(h));
    return h;
  }
  template <typename T>
  static std::string Patched(std::string image, size_t offset, T value) {
    unsigned char bytes[sizeof(T)];
    n_byteCoding::SetLe(bytes, static_cast<std::make_unsigned_t<T>>(value));
    image.replace(offset, sizeof bytes, reinterpret_cast<const char*>(bytes), sizeof bytes);
    return image;
  }
};

TEST_F(SysBhBshDamageTest, TruncatedImagesAreRefused) {
  const std::string& image = bhbshtest::BuiltImage();
  EXPECT_TRUE(AttachCopy(image, image.size()));
  for (size_t length : {image.size() - 1, image.size() / 2, size_t{32}, size_t{31}, size_t{0}}) {
    SCOPED_TRACE(length);
    EXPECT_FALSE(AttachCopy(image, length));
  }
}

TEST_F(SysBhBshDamageTest, DamagedStructureIsRefused) {
  const std::string& image = bhbshtest::BuiltImage();
  const t_bhBshBinHeader h = Header(image);
  const size_t items = 32;
  const size_t offsets = items + 16 * static_cast<size_t>(h.hzCount);
  const size_t groups = offsets + 4 * static_cast<size_t>(h.bhCount);
  struct Case {
    const char* what;
    std::string image;
  };
  const Case cases[] = {
      {"total length", Patched(image, 28, h.totalLen + 1)},
      {"no characters", Patched(image, 4, int32_t{0})},
      {"negative block", Patched(image, 12, int32_t{-4})},
      {"group offset past the block", Patched(image, offsets, h.bhBytes)},
      {"groups out of order", Patched(image, offsets, int32_t{-1}) /* replaced below */},
      {"stroke code out of range", Patched(image, groups + 2, uint8_t{9})},
      {"empty group", Patched(image, groups + 2 + static_cast<size_t>(image[groups]), uint8_t{0})},
      {"items out of order", Patched(image, items, uint16_t{0xFFFF})},
      {"stroke offset past the block", Patched(image, items + 8, h.bhBytes)},
      {"parts offset past the block", Patched(image, items + 4, h.partsBytes)},
      {"reading index past the arrays", Patched(Patched(image, items + 12, int16_t{0}), items + 14, uint8_t{200})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (std::strcmp(c.what, "groups out of order") == 0) {
      // The first two offsets swapped.
      const auto* bytes = reinterpret_cast<const unsigned char*>(image.data());
      const int32_t first = n_byteCoding::GetS32(bytes + offsets);
      const int32_t second = n_byteCoding::GetS32(bytes + offsets + 4);
      EXPECT_FALSE(AttachCopy(Patched(Patched(image, offsets, second), offsets + 4, first), image.size()));
      continue;
    }
    EXPECT_FALSE(AttachCopy(c.image, c.image.size()));
  }
}

TEST_F(SysBhBshDamageTest, AnEmptyTableAnswersNothing) {
  table().Detach();
  EXPECT_EQ(table().GetVersion(), 0);
  EXPECT_EQ(Convert(u"hs", 0, 5), std::vector<std::u16string>{});
  uint8_t strokes[t_bhBshCommon::c_lstrBytes];
  EXPECT_EQ(table().HzToLstrBh(u'中', strokes), 0);
  // A filter that is set passes no word; no filter passes all.
  table().SetBhBshFilter(u"hs");
  EXPECT_FALSE(Matches(u"十"));
  table().ClearBhBshFilter();
  EXPECT_TRUE(Matches(u"十"));
}

TEST_F(SysBhBshDamageTest, AttachesFromAFile) {
  bhbshtest::t_sources sources("annexfile");
  ASSERT_TRUE(sources.Build());
  t_lockerMemSharable lock;
  t_error err;
  ASSERT_TRUE(table().Attach(err, lock, dicttest::U16(sources.out).c_str()));
  EXPECT_EQ(Convert(u"szhs", 0, 5), std::vector<std::u16string>{u"中(zhōng,zhòng)"});
  dicttest::WriteFile(sources.out, bhbshtest::BuiltImage().substr(0, 100));
  EXPECT_FALSE(table().Attach(err, lock, dicttest::U16(sources.out).c_str()));
  EXPECT_EQ(table().HzBhCount(), 0);
}

}  // namespace

}  // namespace t_sysBhBsh_test
