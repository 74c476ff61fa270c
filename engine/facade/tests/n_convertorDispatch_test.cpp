// The conversion dispatch over a started engine: digit strings and
// calculator expressions, their fall-backs, and stroke conversion.
#include "facade/n_convertorDispatch.h"

#include <string>
#include <vector>

#include "dict/t_candEntry.h"
#include "facade/tests/facade_engine_fixture.h"
#include "facade/tests/facade_test_util.h"
#include "users/t_env.h"

namespace n_convertorDispatch_test {
namespace {

using Words = std::vector<std::string>;

class DispatchTest : public facadetest::EngineTest {
 protected:
  Words Run(n_convertor::e_convertType kind, const char16_t* comp, int capacity = 10) {
    n_convertor::t_convertInput in;
    in.comp = comp;
    in.codes = comp;
    in.capacity = capacity;
    in.flag = true;
    n_convertor::t_convertOutput out;
    t_error err;
    t_candLast last;
    EXPECT_TRUE(n_convertor::Convert(err, g_env, last, kind, in, out));
    m_digitResults = out.digitResults;
    Words words;
    for (int i = 0; i < out.count; ++i) words.push_back(facadetest::LstrUtf8(out.entries[i]->m_lstrCand));
    return words;
  }
  int m_digitResults = 0;
};

bool Has(const Words& words, const std::string& w) {
  for (const auto& x : words) {
    if (x == w) return true;
  }
  return false;
}

TEST_F(DispatchTest, DigitStringsGiveTheirForms) {
  InEngine([&] {
    struct Case {
      const char16_t* comp;
      Words expected;  // each must be offered
    };
    const Case cases[] = {
        {u"5", {"五", "伍"}},
        {u"12.5", {"一十二元五角", "壹拾贰元伍角"}},
        {u"2012-2-29", {"2012年2月29日(星期三)"}},
    };
    for (const Case& c : cases) {
      const Words words = Run(n_convertor::e_convertDigital, c.comp);
      for (const auto& w : c.expected) EXPECT_TRUE(Has(words, w)) << facadetest::Utf8(c.comp) << " lacks " << w;
    }
  });
}

TEST_F(DispatchTest, ExpressionsGiveTheValueThenTheEquation) {
  InEngine([&] {
    struct Case {
      const char16_t* comp;
      Words expected;  // the whole list, in order
    };
    const Case cases[] = {
        {u"12+30", {"42", "12+30=42"}},
        {u"12+30=", {"42", "12+30=42"}},
        {u"2^3^2", {"64", "2^3^2=64"}},
        {u"0-1234.5", {"-1234.5", "0-1234.5=-1234.5", "-1,234.5"}},
    };
    for (const Case& c : cases) {
      EXPECT_EQ(Run(n_convertor::e_convertDigital, c.comp), c.expected) << facadetest::Utf8(c.comp);
      EXPECT_EQ(m_digitResults, 0);
    }
  });
}

TEST_F(DispatchTest, ResultsAreCutToTheRequestedPage) {
  InEngine([&] {
    EXPECT_EQ(Run(n_convertor::e_convertDigital, u"12+30", 1), Words{"42"});
    // A request beyond the output's places is cut to them.
    EXPECT_LE(Run(n_convertor::e_convertDigital, u"5", 50).size(), size_t{10});
  });
}

TEST_F(DispatchTest, NothingFoundFallsBackByTheComposition) {
  InEngine([&] {
    // A single unit without a digit form stops; pinyin letters convert as pinyin.
    EXPECT_TRUE(Run(n_convertor::e_convertDigital, u"+").empty());
    const Words pinyin = Run(n_convertor::e_convertDigital, u"beijing");
    ASSERT_FALSE(pinyin.empty());
    EXPECT_EQ(pinyin[0], "北京");
    // A digit composition that is no expression goes to string completion,
    // which knows nothing of it.
    EXPECT_TRUE(Run(n_convertor::e_convertDigital, u"1+*").empty());
  });
}

TEST_F(DispatchTest, StrokeLettersGiveCharactersOfThoseStrokes) {
  InEngine([&] {
    const Words words = Run(n_convertor::e_convertBh, u"hs");
    ASSERT_FALSE(words.empty());
    EXPECT_TRUE(Has(words, "十")) << words[0];
  });
}

}  // namespace

}  // namespace n_convertorDispatch_test
