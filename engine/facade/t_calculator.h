// The expression calculator behind number input: evaluates an arithmetic
// expression typed as the composition (1+2*3, 2^10, sqrt2, 5!, min(3,1,2),
// sin(pi/6)) and gives its value as text, or a short Chinese message when
// the expression is wrong. One object per evaluation, on the caller's stack;
// any thread. Every input ends in a value or a refusal: at most 99 items are
// read, recursion depth is bounded by them, and non-finite results are
// refused or shown as infinity.
#pragma once

class t_calculator {
 public:
  t_calculator();

  // The value as text ("%.10g"; "+∞" / "-∞" for infinities) and true, or
  // the message (possibly empty) and false. size is in units.
  bool calcSzResult(const char16_t* expression, char16_t* out, int size);
  // Whether the last expression divided and its value lies in (0, 2).
  bool isPercent() const { return m_percent; }
  // The value times 100 as "%.2f%%" when isPercent; false otherwise.
  bool getSzPercent(char16_t* out, int size) const;
  double getValueResult() const { return m_value; }

  static constexpr int c_maxItems = 99;
  static constexpr int c_maxArgs = 50;
  static constexpr int c_msgUnits = 64;

 private:
  enum t_itemType : int {
    c_number = 3,
    c_function = 4,
    c_binary = 5,
    c_multFunction = 6,
    c_factorial = 7,
    c_open = 8,
    c_close = 9,
    c_separator = 10,
  };
  struct t_item {
    int type;
    int opr;       // operator index, for every type but c_number
    double value;  // for c_number
  };

  bool lexicalExp(const char16_t* expression);
  // Evaluates from item `start` for the operator of index `levelIndex`; the
  // value and the first item not used.
  bool calcValue(int start, int levelIndex, double& value, int& next);
  bool calculateBi(int opr, double left, double right, double& value);
  bool calculateUni(int opr, double arg, double& value);
  bool factorialDouble(double x, double& value);
  bool calcMultOpr(int start, double& value, int& next);
  bool parseMultNum(int start, double* args, int& count, int& next);
  static double calculateSum(const double* args, int count);
  static double calculateVar(const double* args, int count);
  double cutTriValue(double x) const;
  bool _tgcvt_s(char16_t* out, int size, double value) const;
  bool Fail(const char16_t* message);

  static const char16_t* const s_szOprs[27];
  static const int s_items[27];
  static const int s_oprLevel[27];

  char16_t m_message[c_msgUnits + 1];
  t_item m_items[c_maxItems];
  int m_itemCount = 0;
  bool m_piUsed = false;
  double m_tiny = 1e-15;
  bool m_percent = false;
  double m_value = 0.0;
};

// Sets values strictly between -1e-15 and 1e-15 to 0.
void roundZeroDouble(double& value);
