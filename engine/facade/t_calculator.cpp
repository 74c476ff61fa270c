/*
 * Evaluates a typed arithmetic expression in two passes. lexicalExp turns the text into at most 99
 * items, matching operator names from s_szOprs case-insensitively. calcValue then evaluates the
 * items recursively, using s_oprLevel to decide where each operand ends. Unary functions go
 * through calculateUni, binary operators through calculateBi, and min/max/avg/var/stdev through
 * parseMultNum and calcMultOpr. Fail keeps only the first message, calcSzResult formats the value
 * through _tgcvt_s, and any division marks the result as a possible percentage.
 */
#include "facade/t_calculator.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "base/crt.h"

namespace {

// Operator indexes of the table.
enum : int {
  kTop = 0,
  kNegate = 1,
  kPlus = 2,
  kMinus = 3,
  kTimes = 4,
  kDivide = 5,
  kMod = 6,
  kPower = 7,
  kLog = 8,
  kLn = 9,
  kSin = 10,
  kCos = 11,
  kTan = 12,
  kArctan = 13,
  kSqrt = 14,
  kExp = 15,
  kArccos = 16,
  kArcsin = 17,
  kMin = 18,
  kMax = 19,
  kAvg = 20,
  kVar = 21,
  kStdev = 22,
  kFactorial = 23,
  kOpen = 24,
  kClose = 25,
  kSeparator = 26,
};

constexpr double kPi = 3.141592653589793;

// Copies ASCII text into 16-bit units; false when it does not fit.
bool WidenAscii(const char* text, std::size_t len, char16_t* out, int size) {
  if (size <= 0 || len + 1 > static_cast<std::size_t>(size)) return false;
  for (std::size_t i = 0; i < len; ++i) out[i] = static_cast<char16_t>(text[i]);
  out[len] = 0;
  return true;
}

// Reads digits, then optionally "." and digits, advancing p; .5 is 0.5 and
// 1. is 1. Parsed without the locale. Leading zeros are skipped; a whole
// part too long for a double is infinity, fraction digits past what a double
// can show are dropped.
double ReadNumber(const char16_t*& p) {
  // A double's largest finite value has 309 whole digits, so more than 320 significant whole
  // digits always yields infinity. kMaxText bounds the local buffer.
  constexpr std::size_t kMaxWhole = 320;
  constexpr std::size_t kMaxText = 720;
  char number[kMaxText + 2];
  std::size_t len = 0;
  bool wholeTooLong = false;
  for (; *p >= u'0' && *p <= u'9'; ++p) {
    // Leading zeros are skipped: "007" is read as "7", and a lone "0" becomes the '0' added below.
    if (len == 0 && *p == u'0') continue;
    if (len == kMaxWhole) {
      wholeTooLong = true;
    } else {
      number[len++] = static_cast<char>(*p);
    }
  }
  const bool hasWhole = len > 0;
  if (len == 0) number[len++] = '0';
  if (*p == u'.') {
    number[len++] = '.';
    for (++p; *p >= u'0' && *p <= u'9'; ++p) {
      if (len < kMaxText) number[len++] = static_cast<char>(*p);
    }
  }
  if (wholeTooLong) return HUGE_VAL;
  double value = 0.0;
  const auto res = std::from_chars(number, number + len, value, std::chars_format::fixed);
  // An overlong whole part gives infinity. A fraction-only value too small for a double, such as a
  // point followed by 400 zeros and a 1, gives 0.
  if (res.ec == std::errc::result_out_of_range) return hasWhole ? HUGE_VAL : 0.0;
  return value;
}

}  // namespace

// Indexes 0 and 1 have no text because only the lexer's scan from kPlus uses this table. Names are
// tried in index order, and the multi-argument names include their "(".
const char16_t* const t_calculator::s_szOprs[27] = {
    u"",     u"",     u"+",    u"-",    u"*",      u"/",    u"mod", u"^",      u"log",
    u"ln",   u"sin",  u"cos",  u"tan",  u"arctan", u"sqrt", u"exp", u"arccos", u"arcsin",
    u"min(", u"max(", u"avg(", u"var(", u"stdev(", u"!",    u"(",   u")",      u","};
const int t_calculator::s_items[27] = {0, 0, 5, 5, 5, 5, 5, 5, 4, 4, 4, 4, 4, 4,
                                       4, 4, 4, 4, 6, 6, 6, 6, 6, 7, 8, 9, 10};
// Precedence values. A binary operator evaluates its right side until an operator whose level is
// no higher than its own, so equal levels group to the left: 2^3^2 is (2^3)^2 = 64. Functions (30)
// take only what binds tighter than them, so sqrt4+1 is sqrt(4)+1 = 3.
const int t_calculator::s_oprLevel[27] = {0,  50, 10, 10, 20, 20, 18, 26, 30, 30, 30, 30, 30, 30,
                                          30, 30, 30, 30, 30, 30, 30, 30, 30, 28, 1,  1,  0};

t_calculator::t_calculator() : m_message{u'?', 0}, m_items{} {}

bool t_calculator::Fail(const char16_t* message) {
  // Later calls keep the first message, so the innermost reason reaches the caller.
  if (m_message[0] == 0) crt_wcscpy_s(m_message, c_msgUnits + 1, message);
  return false;
}

bool t_calculator::calcSzResult(const char16_t* expression, char16_t* out, int size) {
  m_percent = false;
  m_message[0] = 0;
  m_piUsed = false;
  m_tiny = 1e-15;
  auto failWithMessage = [&] {
    if (out != nullptr && size > 0) crt_wcscpy_s(out, static_cast<size_t>(size), m_message);
    return false;
  };
  if (!lexicalExp(expression)) return failWithMessage();
  double value = 0.0;
  int next = 0;
  if (!calcValue(0, kTop, value, next)) {
    m_percent = false;
    return failWithMessage();
  }
  m_value = value;
  if (m_percent && !(value > 0.0 && value < 2.0)) m_percent = false;
  // Items left over fail with whatever message was set, possibly none. For "1,2" the top call
  // stops at the separator after 1.
  if (next < m_itemCount) return failWithMessage();
  if (out == nullptr || size <= 0 || !_tgcvt_s(out, size, value)) {
    Fail(u"字符串转换失败");
    return failWithMessage();
  }
  return true;
}

bool t_calculator::getSzPercent(char16_t* out, int size) const {
  if (!m_percent || out == nullptr) return false;
  char text[64];
  // One byte is kept back for the '%': 0.25 becomes "25.00%".
  const auto res = std::to_chars(text, text + sizeof(text) - 1, m_value * 100.0, std::chars_format::fixed, 2);
  if (res.ec != std::errc()) return false;
  *res.ptr = '%';
  return WidenAscii(text, static_cast<std::size_t>(res.ptr - text) + 1, out, size);
}

bool t_calculator::lexicalExp(const char16_t* expression) {
  m_itemCount = 0;
  if (expression == nullptr || expression[0] == 0) return false;
  int balance = 0;
  const char16_t* p = expression;
  while (*p != 0 && m_itemCount < c_maxItems) {
    t_item& item = m_items[m_itemCount];
    if ((*p >= u'0' && *p <= u'9') || *p == u'.') {
      item = t_item{c_number, 0, ReadNumber(p)};
      ++m_itemCount;
      continue;
    }
    int opr = 0;
    // The first name in index order that prefixes the text wins, ignoring case.
    for (int i = kPlus; i <= kSeparator; ++i) {
      const std::size_t len = crt_wcslen(s_szOprs[i]);
      if (crt__wcsnicmp(p, s_szOprs[i], len) == 0) {
        opr = i;
        p += len;
        break;
      }
    }
    if (opr != 0) {
      item = t_item{s_items[opr], opr, 0.0};
      ++m_itemCount;
      // Only the total count is checked here. The order of "(" and ")" is checked by calcValue.
      if (opr == kOpen || s_items[opr] == c_multFunction) ++balance;
      if (opr == kClose) --balance;
      continue;
    }
    // A "=" is accepted only as the very last character.
    if (*p == u'=' && p[1] == 0) break;
    // Using pi makes every trigonometric result pass through cutTriValue, so sin(pi) comes out as
    // 0.
    if (crt__wcsnicmp(p, u"pi", 2) == 0) {
      item = t_item{c_number, 0, kPi};
      ++m_itemCount;
      m_piUsed = true;
      p += 2;
      continue;
    }
    return Fail(u"错误：含有不可识别的字符(串)");
  }
  if (balance != 0) return Fail(u"算式错误：左右括号不匹配");
  // A single item, such as "5" alone, is refused without a message.
  return m_itemCount >= 2;
}

bool t_calculator::calcValue(int start, int levelIndex, double& value, int& next) {
  const int callerLevel = s_oprLevel[levelIndex];
  bool held = false;
  double operand = 0.0;
  int i = start;
  while (i < m_itemCount) {
    const t_item& item = m_items[i];
    switch (item.type) {
      case c_number:
        if (held) return Fail(u"格式错误：数字不能紧邻");
        operand = item.value;
        held = true;
        ++i;
        break;
      case c_binary: {
        if (!held) {
          if (item.opr != kMinus) return Fail(u"算式错误：缺少左运算数");
          double arg = 0.0;
          // A leading minus negates only what binds tighter than level 50: 2*-3 gives -6.
          if (!calcValue(i + 1, kNegate, arg, i)) return false;
          operand = -arg;
          held = true;
          break;
        }
        // When the caller's operator binds at least as tightly, the operand is handed back. The
        // caller then applies its own operator before this one.
        if (callerLevel >= s_oprLevel[item.opr]) {
          value = operand;
          next = i;
          return true;
        }
        double right = 0.0;
        const int opr = item.opr;
        if (!calcValue(i + 1, opr, right, i)) return false;
        if (!calculateBi(opr, operand, right, operand)) return false;
        break;
      }
      case c_function: {
        if (held) return Fail(u"算式错误：缺少运算符");
        double arg = 0.0;
        const int opr = item.opr;
        if (!calcValue(i + 1, opr, arg, i)) return false;
        if (!calculateUni(opr, arg, operand)) return false;
        held = true;
        break;
      }
      case c_factorial:
        if (!held) return Fail(u"算式错误：阶乘缺少运算数");
        // Factorial (28) binds looser than functions, so sqrt9! is sqrt(9)! = 6.
        if (s_oprLevel[kFactorial] < callerLevel) {
          value = operand;
          next = i;
          return true;
        }
        if (!factorialDouble(operand, operand)) return false;
        ++i;
        break;
      case c_open:
        if (held) return Fail(u"算式错误：缺少运算符");
        if (!calcValue(i + 1, kOpen, operand, i)) return false;
        held = true;
        break;
      case c_multFunction:
        if (held) return Fail(u"算式错误：缺少运算符");
        if (!calcMultOpr(i, operand, i)) return false;
        held = true;
        break;
      case c_close:
        if (levelIndex == kTop) return Fail(u"算式错误：缺少左括号");
        // Only the call made for "(" consumes the ")". Deeper calls return at it and leave it for
        // that call.
        if (levelIndex == kOpen) ++i;
        value = operand;
        next = i;
        return held;
      default:  // the argument separator
        value = operand;
        next = i;
        return held;
    }
  }
  value = operand;
  next = i;
  return held;
}

bool t_calculator::calculateBi(int opr, double left, double right, double& value) {
  switch (opr) {
    case kPlus:
      value = left + right;
      return true;
    case kMinus:
      value = left - right;
      return true;
    case kTimes:
      value = left * right;
      return true;
    case kDivide:
      if (right == 0.0) return Fail(u"错误：除数为零");
      // Any division anywhere in the expression sets the flag, even a nested one.
      m_percent = true;
      value = left / right;
      return true;
    case kMod:
      if (right == 0.0) return Fail(u"错误：模数为零");
      // fmod keeps the sign of the left side: -7 mod 3 gives -1.
      value = std::fmod(left, right);
      return true;
    default: {  // power
      const double result = std::pow(left, right);
      if (!std::isfinite(result)) return Fail(result > 0.0 ? u"幂运算正溢出" : u"幂运算负溢出");
      value = result;
      return true;
    }
  }
}

bool t_calculator::calculateUni(int opr, double arg, double& value) {
  switch (opr) {
    case kLog:
      if (arg <= 0.0) return Fail(u"错误：log运算数必须大于零");
      value = std::log10(arg);
      return true;
    case kLn:
      if (arg <= 0.0) return Fail(u"错误：ln运算数必须大于零");
      value = std::log(arg);
      return true;
    case kSqrt:
      if (arg < 0.0) return Fail(u"错误：开方数必须大于或等于零");
      value = std::sqrt(arg);
      return true;
    case kExp:
      value = std::exp(arg);
      if (!std::isfinite(value)) return Fail(u"自然指数幂运算溢出");
      return true;
    case kTan:
      // tan is always cut, whether or not pi was used. tan(pi/2) is about 1.633e16, above 5.44e15,
      // so it becomes +∞; tan(-pi/2) is below -1.6e16, so it becomes -∞.
      value = cutTriValue(std::tan(arg));
      return true;
    case kArccos:
    case kArcsin:
      if (arg < -1.0 || arg > 1.0) {
        return Fail(opr == kArccos ? u"错误：arccos运算数应该在[-1,+1]之间" : u"错误：arcsin运算数应该在[-1,+1]之间");
      }
      value = opr == kArccos ? std::acos(arg) : std::asin(arg);
      break;
    case kSin:
      value = std::sin(arg);
      break;
    case kCos:
      value = std::cos(arg);
      break;
    default:  // arc tangent
      value = std::atan(arg);
      break;
  }
  if (m_piUsed) value = cutTriValue(value);
  return true;
}

bool t_calculator::factorialDouble(double x, double& value) {
  // The negated test also refuses NaN. 149! is about 3.8e260, so every accepted product stays
  // finite.
  if (!(x >= 0.0 && x < 150.0)) return Fail(u"错误：阶乘运算超出范围");
  if (x != std::floor(x)) return Fail(u"错误：阶乘不支持小数");
  double product = 1.0;
  for (int k = static_cast<int>(x); k > 1; --k) product *= k;
  value = product;
  return true;
}

bool t_calculator::calcMultOpr(int start, double& value, int& next) {
  double args[c_maxArgs];
  int count = 0;
  if (!parseMultNum(start, args, count, next)) return false;
  switch (m_items[start].opr) {
    case kMin:
    case kMax: {
      double best = args[0];
      for (int i = 1; i < count; ++i) {
        if (m_items[start].opr == kMin ? args[i] < best : args[i] > best) best = args[i];
      }
      value = best;
      return true;
    }
    case kAvg:
      // parseMultNum succeeds only after reading at least one argument, so count is never 0 here.
      value = calculateSum(args, count) / count;
      return true;
    case kVar:
      value = calculateVar(args, count);
      return true;
    default:  // standard deviation
      value = std::sqrt(calculateVar(args, count));
      return true;
  }
}

bool t_calculator::parseMultNum(int start, double* args, int& count, int& next) {
  count = 0;
  int i = start;  // at the function or at a separator
  for (;;) {
    if (count == c_maxArgs) return Fail(u"错误：多元运算的运算数过多");
    // Each argument is evaluated at the separator's level 0. It stops at "," or at ")", and its
    // own parentheses nest through the c_open case: max(1,2+3) reads 1 and 5.
    if (!calcValue(i + 1, kSeparator, args[count], i)) return false;
    ++count;
    if (i >= m_itemCount) return Fail(u"错误：多元运算格式错误");
    if (m_items[i].type == c_close) {
      next = i + 1;
      return true;
    }
    // calcValue at the separator's level stops only at "," or ")".
  }
}

double t_calculator::calculateSum(const double* args, int count) {
  double sum = 0.0;
  for (int i = 0; i < count; ++i) sum += args[i];
  return sum;
}

double t_calculator::calculateVar(const double* args, int count) {
  // This is the population variance: var(1,3) has mean 2 and squares 2, and 2 / 2 = 1.
  const double mean = calculateSum(args, count) / count;
  double squares = 0.0;
  for (int i = 0; i < count; ++i) squares += (args[i] - mean) * (args[i] - mean);
  return squares / count;
}

double t_calculator::cutTriValue(double x) const {
  if (x > 5.44e15) return HUGE_VAL;
  if (x < -1.6e16) return -HUGE_VAL;
  if (x > -m_tiny && x < m_tiny) return 0.0;
  return x;
}

bool t_calculator::_tgcvt_s(char16_t* out, int size, double value) const {
  // A value that is no number at all (infinity minus infinity, the sine of
  // infinity) has no text.
  if (std::isnan(value)) return false;
  if (std::isinf(value)) {
    const char16_t* text = value > 0 ? u"+∞" : u"-∞";
    if (static_cast<int>(crt_wcslen(text)) + 1 > size) return false;
    crt_wcscpy_s(out, static_cast<size_t>(size), text);
    return true;
  }
  char text[64];
  // Ten significant digits: 1/3 prints as "0.3333333333".
  const auto res = std::to_chars(text, text + sizeof(text), value, std::chars_format::general, 10);
  if (res.ec != std::errc()) return false;
  return WidenAscii(text, static_cast<std::size_t>(res.ptr - text), out, size);
}

void roundZeroDouble(double& value) {
  if (value > -1e-15 && value < 1e-15) value = 0.0;
}
