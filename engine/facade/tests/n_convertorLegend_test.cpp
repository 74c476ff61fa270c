// Association and candidate utilities: the head of a candidate page, the
// unit order, digit-key selections, segmented pinyin and association
// candidates over a started engine.
#include "facade/n_convertorLegend.h"

#include <string>
#include <vector>

#include "base/lstring.h"
#include "dict/t_candEntry.h"
#include "facade/tests/facade_engine_fixture.h"
#include "facade/tests/facade_test_util.h"

namespace {

using facadetest::LstrUtf8;

// Ten entries with words "0" .. "9" on a private arena.
class ChangeTopTest : public ::testing::Test {
 protected:
  // Each entry holds a one-unit word, the digit i, allocated on m_heap so it lives as long as the
  // fixture.
  void SetUp() override {
    for (int i = 0; i < 10; ++i) {
      const char16_t unit = static_cast<char16_t>(u'0' + i);
      m_entries[i] = m_heap.New<t_candEntry>();
      m_entries[i]->m_lstrCand = m_heap.DupStrToLstr(&unit, 1);
    }
  }
  // Concatenates the first n words as UTF-8 so a page order reads as one string, e.g. "0123456789"
  // after SetUp.
  std::string Words(int n) const {
    std::string out;
    for (int i = 0; i < n; ++i) out += LstrUtf8(m_entries[i]->m_lstrCand);
    return out;
  }
  t_heap m_heap{0x1FFF8};
  t_candEntry* m_entries[10] = {};
};

TEST_F(ChangeTopTest, AHeldWordMovesToTheHead) {
  // "3" is already on the page, so it moves from slot 3 to the head, 0..2 shift down one, and 4..9
  // stay; the page count does not grow, so the call returns 0.
  EXPECT_EQ(n_convertor::ChangeTop(m_entries, 10, u"3", nullptr, nullptr, nullptr, 1), 0);
  EXPECT_EQ(Words(10), "3012456789");
}

TEST_F(ChangeTopTest, ANewWordGoesFirstAndTheTenthFallsOffAFullPage) {
  // "新词" is new: it takes slot 0 and the other nine shift down, so "9" falls off the ten-slot page
  // and the count stays at 10, returning 0.
  EXPECT_EQ(n_convertor::ChangeTop(m_entries, 10, u"新词", u"show", nullptr, nullptr, 4), 0);
  EXPECT_EQ(Words(10), "新词012345678");
  EXPECT_EQ(m_entries[0]->m_fixPos, 1);
  EXPECT_TRUE(m_entries[0]->m_bWord);
  EXPECT_EQ(LstrUtf8(m_entries[0]->m_lstrShow), "show");
  // With room left nothing falls off.
  EXPECT_EQ(n_convertor::ChangeTop(m_entries, 3, u"x", nullptr, nullptr, nullptr, 1), 1);
  // With three entries counted, x goes first and 新词, 0 and 1 shift into slots 1..3; the count
  // grows from 3 to 4, hence the 1.
  EXPECT_EQ(Words(4), "x新词01");
}

// Units compare one by one, so "b" > "abc" because 'b' > 'a' at the first unit, and a prefix sorts
// before the longer string.
TEST(TcharCompareTest, OrdersByUnitsAndPrefixesFirst) {
  EXPECT_LT(n_convertor::TCHAR_Compare(u"ab", u"abc"), 0);
  EXPECT_GT(n_convertor::TCHAR_Compare(u"b", u"abc"), 0);
  EXPECT_EQ(n_convertor::TCHAR_Compare(u"abc", u"abc"), 0);
}

TEST(PySelectTest, CompositionsOtherThanDigitsOneToNineAreRefused) {
  std::vector<std::u16string> out{u"kept"};
  // Empty text, a 0 digit, an apostrophe and letters are each refused with 0, and out keeps its
  // earlier content.
  for (const char16_t* comp : {u"", u"120", u"12'3", u"abc"}) {
    EXPECT_EQ(n_convertor::PYSelect(comp, out), 0) << facadetest::Utf8(comp);
    EXPECT_EQ(out, std::vector<std::u16string>{u"kept"});
  }
}

class LegendTest : public facadetest::EngineTest {
 protected:
  t_candEntry* First(const char16_t* input) {
    std::u16string buffer = input;
    // Called before each conversion so that one case's conversion is not carried into the next.
    py_clear_last_cand();
    // The input is copied into a buffer because py_convert_any takes a mutable pointer; nullptr
    // stands for no candidate at all.
    return py_convert_any(buffer.data(), m_entries, 10, nullptr, nullptr, false, false) > 0 ? m_entries[0] : nullptr;
  }
  t_candEntry* m_entries[10] = {};
};

TEST_F(LegendTest, SegmentedPinyinFollowsTheTypedApostrophes) {
  InEngine([&] {
    struct Case {
      const char16_t* input;
      const char* expected;
    };
    for (const Case& c : {Case{u"nihao", "ni'hao"}, Case{u"xi'an", "xi'an"}, Case{u"beijing", "bei'jing"}}) {
      t_candEntry* entry = First(c.input);
      ASSERT_NE(entry, nullptr);
      // The typed apostrophe in xi'an is kept, and unsegmented input is split at its syllables,
      // e.g. beijing → bei'jing.
      EXPECT_EQ(facadetest::Utf8(n_convertor::GetSegString(entry, c.input)), c.expected) << c.expected;
    }
    // A null entry gives a null result rather than a string.
    EXPECT_EQ(n_convertor::GetSegString(nullptr, u"x"), nullptr);
  });
}

TEST_F(LegendTest, ACommittedWordGetsItsAssociations) {
  InEngine([&] {
    t_candEntry* entry = First(u"beijing");
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(LstrUtf8(entry->m_lstrCand), "北京");
    t_candEntry* legend[n_convertor::c_legendMax] = {};
    // Fills at most c_legendMax associations from the committed word's text and its pinyin ids,
    // and returns how many were written.
    const int n = n_convertor::LegendWord(legend, entry->m_lstrCand, entry->m_lstrPys, n_convertor::c_legendMax);
    ASSERT_GT(n, 0);
    for (int i = 0; i < n; ++i) {
      ASSERT_NE(legend[i], nullptr);
      EXPECT_GT(n_lstring::GetTcharLen(legend[i]->m_lstrCand), 0);
      // A word's pinyin holds the committed word's ids before its own.
      if (legend[i]->m_bWord) {
        // Here that is 2 + length: two ids for 北京, then one per character of the association.
        EXPECT_EQ(n_lstring::GetTcharLen(legend[i]->m_lstrPys), 2 + n_lstring::GetTcharLen(legend[i]->m_lstrCand));
      }
    }
  });
}

TEST_F(LegendTest, PinyinJoinsSyllablesWithApostrophes) {
  InEngine([&] {
    t_candEntry* entry = First(u"beijing");
    ASSERT_NE(entry, nullptr);
    t_str text;
    // Writes the entry's syllables into text with an apostrophe between them.
    n_convertor::MakePysToString(text, entry->m_lstrPys);
    EXPECT_EQ(facadetest::Utf8(text.sz()), "bei'jing");
  });
}

}  // namespace
