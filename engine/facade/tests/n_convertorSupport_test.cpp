/*
 * Checks n_convertor's composition classifiers against a table of cases, and the
 * English-completion gate against a default environment and then two settings.
 */
#include "facade/n_convertorSupport.h"

#include <gtest/gtest.h>

#include "users/envKeys.h"
#include "users/t_env.h"

namespace {

TEST(ConvertorInputTests, LowerLetterAndSuperJianpinTests) {
  struct Case {
    const char16_t* text;
    bool lower;
    bool superJp;
  };
  // The two predicates split apart: "zh" is only lower letters but needs no super jianpin, while
  // "x'a" fails the first because of its apostrophe yet needs super jianpin.
  const Case cases[] = {
      {u"", true, false},    {u"zhang", true, true}, {u"zhi", true, false},
      {u"zh", true, false},  {u"zhU", false, false}, {u"ni3", false, false},
      {u"bcdo", true, true}, {u"lv", true, false},   {u"x'a", false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(n_convertor::IsOnlyLowerLetter(c.text), c.lower);
    EXPECT_EQ(n_convertor::NeedSuperJpForQuanpin(c.text), c.superJp);
  }
}

TEST(ConvertorInputTests, EnglishCompletionNeedsTwoUnitsNoSecondInputAndTheSettings) {
  t_env env;
  bool two = true;
  // Under two units completion is refused; the fourth argument is an out flag, set only when
  // exactly two units were typed (length 2 → true, lengths 1 and 5 → false).
  EXPECT_FALSE(n_convertor::NeedFillEnglish(env, 1, nullptr, two));
  EXPECT_FALSE(two);
  EXPECT_TRUE(n_convertor::NeedFillEnglish(env, 2, u"", two));
  EXPECT_TRUE(two);
  EXPECT_TRUE(n_convertor::NeedFillEnglish(env, 5, nullptr, two));
  EXPECT_FALSE(two);
  // A non-empty second input ("abc") refuses completion, while null and empty do not.
  EXPECT_FALSE(n_convertor::NeedFillEnglish(env, 5, u"abc", two));

  // Either setting alone switches completion off: ConvertStyle on, or EngFill off.
  env.SetValueBool(BOOL_ConvertStyle, true);
  EXPECT_FALSE(n_convertor::NeedFillEnglish(env, 5, nullptr, two));
  env.SetValueBool(BOOL_ConvertStyle, false);
  env.SetValueBool(BOOL_EngFill, false);
  EXPECT_FALSE(n_convertor::NeedFillEnglish(env, 5, nullptr, two));
}

}  // namespace
