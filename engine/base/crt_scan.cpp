// crt_swscanf_s: the engine's scanner of 16-bit text, used by its text-file
// loaders. Buffer targets (%s, %c, %[) come with a size in units, and the
// scanner never writes past it.
#include <charconv>
#include <cstdarg>
#include <cstdint>
#include <string>

#include "base/crt.h"

namespace {

bool IsSpace(char16_t u) { return u == u' ' || (u >= u'\t' && u <= u'\r'); }

int DigitValue(char16_t u) {
  if (u >= u'0' && u <= u'9') return u - u'0';
  if (u >= u'a' && u <= u'z') return u - u'a' + 10;
  if (u >= u'A' && u <= u'Z') return u - u'A' + 10;
  return 99;
}

enum class Size { Short, Default, Long, LongLong };

// One scan set of %[...]: the units between the brackets with ranges a-z
// and an optional leading ^.
struct ScanSet {
  const char16_t* begin = nullptr;
  const char16_t* end = nullptr;  // the closing bracket
  bool negate = false;

  // A '-' between two units makes a range. A '-' next to the closing bracket is a literal. With
  // the set "a-c_", 'b' matches through the range and '_' as a unit. negate inverts the result.
  bool Contains(char16_t u) const {
    bool found = false;
    for (const char16_t* p = begin; p < end && !found; ++p) {
      if (p + 2 < end && p[1] == u'-') {
        found = u >= p[0] && u <= p[2];
        p += 2;
      } else {
        found = u == *p;
      }
    }
    return found != negate;
  }
};

// Holds a reference to the caller's va_list, so each va_arg here advances the arguments of
// crt_swscanf_s.
class Scanner {
 public:
  Scanner(const char16_t* text, va_list& args) : m_text(text), m_pos(text), m_args(args) {}

  int Run(const char16_t* f) {
    while (*f != 0 && !m_atEnd) {
      // A run of white space in the format matches any white space in the input, including none.
      if (IsSpace(*f)) {
        while (IsSpace(*f)) ++f;
        SkipSpace();
        continue;
      }
      // Literal units, and "%%" as a single '%', must match the input exactly. Any mismatch ends
      // the scan.
      if (*f != u'%' || f[1] == u'%') {
        if (*f == u'%') ++f;
        if (AtInputEnd() || *m_pos != *f) break;
        ++m_pos, ++f;
        continue;
      }
      ++f;
      if (!Conversion(f)) break;
    }
    // -1 only when the input ran out before any field converted. Otherwise the result is the
    // number of targets assigned.
    return m_atEnd && !m_converted ? -1 : m_assigned;
  }

 private:
  void SkipSpace() {
    while (IsSpace(*m_pos)) ++m_pos;
  }

  // Handles one % field, starting after the %; false ends the scan.
  bool Conversion(const char16_t*& f) {
    // '*' converts and consumes input but takes no argument.
    bool suppress = *f == u'*';
    if (suppress) ++f;
    size_t width = 0;
    while (*f >= u'0' && *f <= u'9') width = width * 10 + static_cast<size_t>(*f++ - u'0');
    Size size = Size::Default;
    // h selects 16-bit storage; ll and I64 select 64-bit; l and L select 32-bit integers or
    // double. I32 is read and left at the default.
    if (*f == u'h') {
      size = Size::Short, ++f;
    } else if (*f == u'l' && f[1] == u'l') {
      size = Size::LongLong, f += 2;
    } else if (*f == u'l' || *f == u'L') {
      size = Size::Long, ++f;
    } else if (*f == u'I' && f[1] == u'6' && f[2] == u'4') {
      size = Size::LongLong, f += 3;
    } else if (*f == u'I' && f[1] == u'3' && f[2] == u'2') {
      f += 3;
    }
    char16_t type = *f++;
    switch (type) {
      // %d and %u both read base 10, and both accept a sign.
      case u'd':
        return Integer(10, width, size, suppress);
      case u'i':
        return Integer(0, width, size, suppress);
      case u'u':
        return Integer(10, width, size, suppress);
      case u'x':
      case u'X':
        return Integer(16, width, size, suppress);
      case u'o':
        return Integer(8, width, size, suppress);
      case u'e':
      case u'E':
      case u'f':
      case u'g':
      case u'G':
      case u'a':
        return Floating(width, size, suppress);
      case u's':
        return Text(nullptr, width, suppress);
      case u'c':
        return Chars(width == 0 ? 1 : width, suppress);
      case u'[': {
        ScanSet set;
        set.negate = *f == u'^';
        if (set.negate) ++f;
        set.begin = f;
        // A ']' right after '[' or '^' is a member of the set, not its end.
        if (*f == u']') ++f;  // a leading ] belongs to the set
        while (*f != 0 && *f != u']') ++f;
        // A set with no closing bracket ends the scan.
        if (*f == 0) return false;
        set.end = f++;
        return Text(&set, width, suppress);
      }
      case u'n':
        // Stores the number of units consumed so far. It counts as neither an assignment nor a
        // conversion.
        if (!suppress) *va_arg(m_args, int*) = static_cast<int>(m_pos - m_text);
        return true;
      default:
        return false;
    }
  }

  // True (and remembered) when the input is used up before a field.
  bool AtInputEnd() {
    if (*m_pos == 0) m_atEnd = true;
    return m_atEnd;
  }

  bool Integer(int base, size_t width, Size size, bool suppress) {
    SkipSpace();
    if (AtInputEnd()) return false;
    // The width covers the sign and the "0x" prefix as well as the digits.
    size_t limit = width == 0 ? SIZE_MAX : width;
    const char16_t* p = m_pos;
    auto room = [&]() { return static_cast<size_t>(p - m_pos) < limit; };
    bool negative = false;
    if (room() && (*p == u'-' || *p == u'+')) negative = *p++ == u'-';
    if (base == 0) {
      base = 10;
      if (room() && *p == u'0') {
        base = 8;
        if (p[1] == u'x' || p[1] == u'X') base = 16;
      }
    }
    // The prefix is skipped only when a hex digit follows it and it fits within the width. "0xg"
    // reads 0 and stops at 'x'.
    bool hexPrefix = *p == u'0' && (p[1] == u'x' || p[1] == u'X') && DigitValue(p[2]) < 16;
    if (base == 16 && hexPrefix && static_cast<size_t>(p + 2 - m_pos) < limit) p += 2;
    uint64_t value = 0;
    const char16_t* digits = p;
    while (room() && DigitValue(*p) < base)
      value = value * static_cast<unsigned>(base) + static_cast<unsigned>(DigitValue(*p++));
    // With no digits the scan ends, and m_pos stays before any sign.
    if (p == digits) return false;
    m_pos = p;
    m_converted = true;
    if (negative) value = 0 - value;
    if (suppress) return true;
    switch (size) {
      case Size::Short:
        *va_arg(m_args, uint16_t*) = static_cast<uint16_t>(value);
        break;
      case Size::LongLong:
        *va_arg(m_args, uint64_t*) = value;
        break;
      default:
        *va_arg(m_args, uint32_t*) = static_cast<uint32_t>(value);
        break;
    }
    ++m_assigned;
    return true;
  }

  bool Floating(size_t width, Size size, bool suppress) {
    SkipSpace();
    if (AtInputEnd()) return false;
    size_t limit = width == 0 ? SIZE_MAX : width;
    std::string narrow;
    // Collects anything that could belong to a number, letters included. from_chars then takes the
    // longest valid prefix.
    for (const char16_t* p = m_pos; *p != 0 && *p < 0x80 && narrow.size() < limit; ++p) {
      char c = static_cast<char>(*p);
      bool part = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' || c == '+' ||
                  c == '-';
      if (!part) break;
      narrow += c;
    }
    const char* begin = narrow.data();
    if (!narrow.empty() && narrow[0] == '+') ++begin;  // from_chars refuses a plus sign
    double value = 0;
    auto [end, ec] = std::from_chars(begin, narrow.data() + narrow.size(), value);
    if (ec != std::errc() && ec != std::errc::result_out_of_range) return false;
    // Measured from narrow.data(), so a skipped '+' is consumed too. For "1.5e3x," m_pos advances
    // 5 and stops at 'x'.
    m_pos += end - narrow.data();
    m_converted = true;
    if (suppress) return true;
    if (size == Size::Long || size == Size::LongLong) {
      *va_arg(m_args, double*) = value;
    } else {
      *va_arg(m_args, float*) = static_cast<float>(value);
    }
    ++m_assigned;
    return true;
  }

  // %s (set null: a run of non-blank units) and %[set]. The target is
  // terminated; a field that does not fit empties it and ends the scan.
  bool Text(const ScanSet* set, size_t width, bool suppress) {
    // %s skips leading white space; %[ does not.
    if (set == nullptr) SkipSpace();
    if (AtInputEnd()) return false;
    size_t limit = width == 0 ? SIZE_MAX : width;
    const char16_t* p = m_pos;
    while (*p != 0 && static_cast<size_t>(p - m_pos) < limit && (set ? set->Contains(*p) : !IsSpace(*p))) ++p;
    if (p == m_pos) return false;
    size_t n = static_cast<size_t>(p - m_pos);
    if (!suppress) {
      char16_t* out = va_arg(m_args, char16_t*);
      // The size follows its pointer and is read as unsigned int.
      size_t units = va_arg(m_args, unsigned int);
      // Units 4 with "hello" needs 6, so the target is emptied, the input is not consumed, and the
      // scan ends.
      if (n + 1 > units) {
        if (out != nullptr && units > 0) out[0] = 0;
        return false;
      }
      for (size_t i = 0; i < n; ++i) out[i] = m_pos[i];
      out[n] = 0;
      ++m_assigned;
    }
    m_pos = p;
    m_converted = true;
    return true;
  }

  // %c: exactly width units, no terminator.
  bool Chars(size_t width, bool suppress) {
    // %c does not skip white space. Fewer than width units left fails the scan, and so does a
    // target smaller than width.
    if (AtInputEnd()) return false;
    size_t n = s_strnlen16(m_pos, width);
    if (n < width) return false;
    if (!suppress) {
      char16_t* out = va_arg(m_args, char16_t*);
      size_t units = va_arg(m_args, unsigned int);
      if (n > units) return false;
      for (size_t i = 0; i < n; ++i) out[i] = m_pos[i];
      ++m_assigned;
    }
    m_pos += n;
    m_converted = true;
    return true;
  }

  const char16_t* m_text;
  const char16_t* m_pos;
  va_list& m_args;
  int m_assigned = 0;
  // Set by any converted field, suppressed or not. Run uses it to choose -1 or the count.
  bool m_converted = false;
  bool m_atEnd = false;
};

}  // namespace

int crt_swscanf_s(const char16_t* text, const char16_t* format, ...) {
  // Null text or a null format gives -1 before any argument is read.
  if (text == nullptr || format == nullptr) return -1;
  va_list args;
  va_start(args, format);
  Scanner scanner(text, args);
  int result = scanner.Run(format);
  va_end(args);
  return result;
}
