/*
 * Exercises t_calculator through calcSzResult, which parses a UTF-16 expression and writes either
 * the formatted value or an error message into the caller's buffer, returning whether evaluation
 * succeeded. Calc runs each expression on a fresh calculator, so no state carries over between
 * cases. The PercentForm test instead reuses one calculator to show that the percent state is
 * replaced by every later call. The tables cover precedence, functions, output formatting, error
 * messages, the item limit and oversized or empty input.
 */
#include "facade/t_calculator.h"

#include <gtest/gtest.h>

#include <string>

#include "facade/tests/facade_test_util.h"

namespace {

using facadetest::Utf8;

// ok is calcSzResult's return value, and text is whatever the buffer holds afterwards, converted
// to UTF-8.
struct Outcome {
  bool ok;
  std::string text;
};

Outcome Calc(const std::u16string& expression) {
  t_calculator calc;
  // The buffer is seeded with "x". A case that expects an empty text therefore proves that the
  // calculator overwrote the buffer, rather than leaving it untouched.
  char16_t out[64] = {u'x', 0};
  const bool ok = calc.calcSzResult(expression.c_str(), out, 64);
  return {ok, Utf8(out)};
}

// The table fixes the grammar. 2^3^2 is 64, so ^ groups left. -2^2 is 4, so unary minus binds
// tighter than ^. 2^3! is 2^6 = 64, so ! binds tighter still. mod is case-insensitive and takes
// the dividend's sign. Values keep ten significant digits, so 1/3 prints as 0.3333333333. A value
// switches to e+ notation only when it cannot be shown plainly: 123456789000 becomes
// 1.23456789e+11, but 1234500 stays as it is. A trailing = is ignored, and "1e" is refused.
TEST(CalculatorTest, ValuesFollowPrecedenceAndAssociativity) {
  const struct {
    const char16_t* expression;
    const char* value;
  } cases[] = {
      {u"12+30", "42"},
      {u"1+2*3", "7"},
      {u"1-2-3", "-4"},
      {u"2^3^2", "64"},
      {u"-2^2", "4"},
      {u"2*-3", "-6"},
      {u"2^10", "1024"},
      {u"(1+2)*3", "9"},
      {u"10/4", "2.5"},
      {u"7mod3", "1"},
      {u"-7MOD3", "-1"},
      {u"5.5mod2", "1.5"},
      {u"3!", "6"},
      {u"0!", "1"},
      {u"2^3!", "64"},
      {u"3!+1", "7"},
      {u"sqrt2", "1.414213562"},
      {u"sqrt(16)+1", "5"},
      {u"sin2+1", "1.909297427"},
      {u"sin(pi/6)", "0.5"},
      {u"sin(pi)", "0"},
      {u"tan(pi/2)", "+∞"},
      {u"cos0", "1"},
      {u"log1000", "3"},
      {u"ln1", "0"},
      {u"exp1", "2.718281828"},
      {u"arctan1*4", "3.141592654"},
      {u"PI*2", "6.283185307"},
      {u"min(3,1,2)", "1"},
      {u"max(3,1,2)+1", "4"},
      {u"avg(1,2,3,4)", "2.5"},
      {u"var(1,2,3,4)", "1.25"},
      {u"stdev(2,4,4,4,5,5,7,9)", "2"},
      {u"min(1+2,(4))", "3"},
      {u"1+2=", "3"},
      {u".5+1.", "1.5"},
      {u"1e", ""},
      {u"2^0.5", "1.414213562"},
      {u"123456789*1000", "1.23456789e+11"},
      {u"12345*100", "1234500"},
      {u"99999999999*99999", "9.9999e+15"},
      {u"0000000000000000000000000000000000000000000000005*2", "10"},
      {u"1/3", "0.3333333333"},
  };
  for (const auto& c : cases) {
    const Outcome got = Calc(c.expression);
    // An empty expected value marks a case that must fail; its message is not checked here.
    if (c.value[0] == 0) {
      EXPECT_FALSE(got.ok) << Utf8(c.expression);
      continue;
    }
    EXPECT_TRUE(got.ok) << Utf8(c.expression) << ": " << got.text;
    EXPECT_EQ(got.text, c.value) << Utf8(c.expression);
  }
}

// Rows with an empty message still fail, but with the buffer cleared of its "x" seed. A lone
// number such as "5" is one of these rows.
TEST(CalculatorTest, ErrorsGiveTheirMessages) {
  const struct {
    const char16_t* expression;
    const char* message;
  } cases[] = {
      {u"5", ""},
      {u"1 2", "错误：含有不可识别的字符(串)"},
      {u"1+a", "错误：含有不可识别的字符(串)"},
      {u"(1+2", "算式错误：左右括号不匹配"},
      {u"1+2)", "算式错误：左右括号不匹配"},
      {u"1)+(2", "算式错误：缺少左括号"},
      {u"pi2", "格式错误：数字不能紧邻"},
      {u"*2", "算式错误：缺少左运算数"},
      {u"2sqrt4", "算式错误：缺少运算符"},
      {u"2(3)", "算式错误：缺少运算符"},
      {u"!3", "算式错误：阶乘缺少运算数"},
      {u"1/0", "错误：除数为零"},
      {u"5mod0", "错误：模数为零"},
      {u"10^400", "幂运算正溢出"},
      {u"-10^401", "幂运算负溢出"},
      {u"log0", "错误：log运算数必须大于零"},
      {u"ln0", "错误：ln运算数必须大于零"},
      {u"arccos2", "错误：arccos运算数应该在[-1,+1]之间"},
      {u"arcsin-2", "错误：arcsin运算数应该在[-1,+1]之间"},
      {u"sqrt(-1)", "错误：开方数必须大于或等于零"},
      {u"exp1000", "自然指数幂运算溢出"},
      {u"150!", "错误：阶乘运算超出范围"},
      {u"-1!", "错误：阶乘运算超出范围"},
      {u"2.5!", "错误：阶乘不支持小数"},
      {u"min()", ""},
      {u"()+1", ""},
      {u"1,2", ""},
      {u"1+", ""},
  };
  for (const auto& c : cases) {
    const Outcome got = Calc(c.expression);
    EXPECT_FALSE(got.ok) << Utf8(c.expression);
    EXPECT_EQ(got.text, c.message) << Utf8(c.expression);
  }
}

TEST(CalculatorTest, ArgumentListsFillTheItemLimit) {
  // 49 arguments with their separators and parentheses are 99 items, the
  // most an expression can hold; one more argument is cut off and leaves
  // the parentheses unbalanced.
  std::u16string list = u"max(1";
  // i % 10 keeps each argument to a single digit, so the list runs 1, 2 … 9, 0, 1 … up to 9 for i
  // = 49, and its maximum is 9.
  for (int i = 2; i <= 49; ++i) list += u"," + std::u16string(1, static_cast<char16_t>(u'0' + i % 10));
  EXPECT_EQ(Calc(list + u")").text, "9");
  EXPECT_EQ(Calc(list + u",1)").text, "算式错误：左右括号不匹配");
}

// After 1/4 (0.25) the percent form exists and reads "25.00%". It does not exist after 10/4 (2.5),
// after a product (0.5*3), after a negative quotient (-1/4), or after a failed calculation.
// getSzPercent returns false whenever isPercent is false.
TEST(CalculatorTest, PercentFormOnlyForQuotientsBelowTwo) {
  t_calculator calc;
  char16_t out[64];
  char16_t percent[64];
  ASSERT_TRUE(calc.calcSzResult(u"1/4", out, 64));
  EXPECT_TRUE(calc.isPercent());
  ASSERT_TRUE(calc.getSzPercent(percent, 64));
  EXPECT_EQ(Utf8(percent), "25.00%");
  EXPECT_DOUBLE_EQ(calc.getValueResult(), 0.25);

  ASSERT_TRUE(calc.calcSzResult(u"10/4", out, 64));
  EXPECT_FALSE(calc.isPercent());
  EXPECT_FALSE(calc.getSzPercent(percent, 64));
  ASSERT_TRUE(calc.calcSzResult(u"0.5*3", out, 64));
  EXPECT_FALSE(calc.isPercent());
  ASSERT_TRUE(calc.calcSzResult(u"-1/4", out, 64));
  EXPECT_FALSE(calc.isPercent());
  EXPECT_FALSE(calc.calcSzResult(u"1/4+1/0", out, 64));
  EXPECT_FALSE(calc.isPercent());
}

// Very deep nesting (200 parentheses) and 300 unary minuses are refused. A 400-digit number
// overflows to "+∞", and a long fraction underflows to "0". ∞ minus ∞ fails. Factorial is accepted
// up to 149. "1e308" is not a recognised number. Null or empty input fails.
TEST(CalculatorTest, HostileInputsEndInAValueOrARefusal) {
  std::u16string deep(200, u'(');
  deep += u"1" + std::u16string(200, u')');
  EXPECT_FALSE(Calc(deep).ok);
  std::u16string minuses(300, u'-');
  EXPECT_FALSE(Calc(minuses + u"1").ok);
  std::u16string chain = u"1";
  for (int i = 0; i < 500; ++i) chain += u"^2";
  EXPECT_TRUE(Calc(chain).ok);  // cut after 99 items, 1^2^... is 1
  EXPECT_EQ(Calc(std::u16string(400, u'9') + u"+1").text, "+∞");
  EXPECT_EQ(Calc(u"0." + std::u16string(400, u'0') + u"1+0").text, "0");
  EXPECT_FALSE(Calc(std::u16string(400, u'9') + u"-" + std::u16string(400, u'9')).ok);
  EXPECT_EQ(Calc(u"170!").text, "错误：阶乘运算超出范围");
  EXPECT_TRUE(Calc(u"149!").ok);
  EXPECT_EQ(Calc(u"1e308*10").text, "错误：含有不可识别的字符(串)");
  t_calculator calc;
  EXPECT_FALSE(calc.calcSzResult(u"", nullptr, 0));
  EXPECT_FALSE(calc.calcSzResult(nullptr, nullptr, 0));
  // A 2-unit buffer cannot hold "42" and its terminator, so the call fails and leaves just one
  // character and the terminator.
  char16_t tiny[2];
  EXPECT_FALSE(calc.calcSzResult(u"12+30", tiny, 2));
  EXPECT_EQ(Utf8(tiny), "字");
}

// roundZeroDouble works in place. It zeroes a value of magnitude 1e-16 but keeps 1e-15, so its
// threshold lies between the two.
TEST(CalculatorTest, RoundZeroDouble) {
  const double cases[][2] = {{1e-16, 0.0}, {-1e-16, 0.0}, {1e-15, 1e-15}, {0.5, 0.5}};
  for (const auto& c : cases) {
    double v = c[0];
    roundZeroDouble(v);
    EXPECT_EQ(v, c[1]);
  }
}

}  // namespace
