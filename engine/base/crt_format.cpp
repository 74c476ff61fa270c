// The engine's wide printf (a state machine over the format, one conversion
// at a time) and its conversions between numbers and 16-bit text.
#include "base/crt_format.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/ZVos.h"
#include "base/crt.h"

namespace {

// Parser states for one pass over the format. kNormal writes the unit as text, and kType finishes
// a field. The order is the column order of kNext, so it must not change without reordering the
// table.
enum State : uint8_t { kNormal, kPercent, kFlag, kWidth, kDot, kPrecision, kSize, kType };
// The order is the row order of kNext. ClassOf's results index the table directly.
enum Class : uint8_t { kOther, kPercentSign, kDotSign, kStar, kZero, kDigit, kFlagChar, kSizeChar, kTypeChar };

// Next state by the class of the unit (rows) and the current state (columns).
constexpr State kNext[9][8] = {
    /* other */ {kNormal, kNormal, kNormal, kNormal, kNormal, kNormal, kNormal, kNormal},
    /* %     */ {kPercent, kNormal, kNormal, kNormal, kNormal, kNormal, kNormal, kPercent},
    /* .     */ {kNormal, kDot, kDot, kDot, kNormal, kNormal, kNormal, kNormal},
    /* *     */ {kNormal, kWidth, kWidth, kNormal, kPrecision, kNormal, kNormal, kNormal},
    /* 0     */ {kNormal, kFlag, kFlag, kWidth, kPrecision, kPrecision, kNormal, kNormal},
    /* 1-9   */ {kNormal, kWidth, kWidth, kWidth, kPrecision, kPrecision, kNormal, kNormal},
    /* flag  */ {kNormal, kFlag, kFlag, kNormal, kNormal, kNormal, kNormal, kNormal},
    /* size  */ {kNormal, kSize, kSize, kSize, kSize, kSize, kSize, kNormal},
    /* type  */ {kNormal, kType, kType, kType, kType, kType, kType, kNormal},
};

// Any unit below the space or above 'x' is kOther before any narrow test runs. Wide units
// therefore never match a letter list. The cast to char also never yields 0, which strchr would
// match as the terminator.
Class ClassOf(char16_t u) {
  if (u < 0x20 || u > 0x78) return kOther;
  if (u == u'%') return kPercentSign;
  if (u == u'.') return kDotSign;
  if (u == u'*') return kStar;
  if (u == u'0') return kZero;
  if (u >= u'1' && u <= u'9') return kDigit;
  if (u == u' ' || u == u'#' || u == u'+' || u == u'-') return kFlagChar;
  if (std::strchr("FILNhlw", static_cast<char>(u)) != nullptr) return kSizeChar;
  if (std::strchr("ACEGSXZacdefginopsux", static_cast<char>(u)) != nullptr) return kTypeChar;
  return kOther;
}

// Caps integer and floating precision. numberBuf is sized from this cap so the longest zero-padded
// digit run still fits.
constexpr int kMaxPrecision = 512;

// The conversion state of one % field.
struct Field {
  bool sign = false, space = false, left = false, zeroPad = false, alt = false;
  bool isShort = false, isLong = false, is64 = false, isWide = false;
  int width = 0;
  // -1 means no precision was given. A bare '.' sets it to 0.
  int precision = -1;
};

// The text one conversion produces: wide units, or narrow bytes decoded as
// GBK when written.
struct ConvText {
  const char16_t* wide = nullptr;
  const char* narrow = nullptr;
  int length = 0;        // units, or narrow characters
  // With counted text, NarrowCharBytes must not look past narrowBytes, because the text need not
  // be terminated.
  int narrowBytes = -1;  // bytes of counted narrow text; -1: terminated
  bool negative = false;
  bool signedValue = false;
  // Applies only when signedValue is false. For signed values Conversion replaces it with the
  // sign.
  const char* prefix = "";
};

// Length of a narrow GBK character at p: a byte with its high bit set takes
// the byte after it, when one is left (`left` < 0: up to the terminator).
int NarrowCharBytes(const char* p, int left) {
  bool lead = (static_cast<unsigned char>(*p) & 0x80) != 0;
  // A lead byte pairs only when a second byte exists. A lead byte just before the terminator, or
  // as the last counted byte, counts as a 1-byte character.
  return lead && (left < 0 ? p[1] != 0 : left >= 2) ? 2 : 1;
}

// Characters of narrow text of `bytes` bytes (or up to its terminator when
// bytes < 0), at most `max`.
int NarrowLength(const char* s, int bytes, int max) {
  int chars = 0;
  int i = 0;
  // Stops at max characters or at the end of the text, whichever comes first. The result is a
  // character count, not a byte count.
  while (chars < max && (bytes < 0 ? s[i] != 0 : i < bytes)) {
    i += NarrowCharBytes(s + i, bytes < 0 ? -1 : bytes - i);
    ++chars;
  }
  return chars;
}

// Counts the units written. The first failed store sets the count to -1, and from then on every
// write does nothing, so Count reports the failure.
class Output {
 public:
  explicit Output(crt_FILE* f) : m_f(f) {}

  int Count() const { return m_count; }
  bool Failed() const { return m_count < 0; }

  void Unit(char16_t u) {
    if (m_count < 0) return;
    if (crt__putwc_nolock(u, m_f) < 0) {
      m_count = -1;
    } else {
      ++m_count;
    }
  }

  // A fill of zero or less writes nothing. Text wider than the field is therefore never padded.
  void Repeat(char16_t u, int n) {
    for (; n > 0 && m_count >= 0; --n) Unit(u);
  }

  // Widens each byte to a unit without decoding, so it is only fit for the ASCII prefixes.
  void Narrow(const char* s) {
    while (*s != 0 && m_count >= 0) Unit(static_cast<unsigned char>(*s++));
  }

  // Writes `chars` narrow characters of text of `bytes` bytes (< 0: up to
  // its terminator), decoding each from GBK; a character that does not
  // decode fails the output.
  void NarrowText(const char* s, int bytes, int chars) {
    const char* begin = s;
    for (int i = 0; i < chars && m_count >= 0; ++i) {
      int n = NarrowCharBytes(s, bytes < 0 ? -1 : bytes - static_cast<int>(s - begin));
      char16_t u = 0;
      // ASCII bytes pass through directly. Any other character of 1 or 2 bytes must decode from
      // GBK to exactly one unit.
      if (n == 1 && static_cast<unsigned char>(*s) < 0x80) {
        u = static_cast<unsigned char>(*s);
      } else {
        char16_t decoded[2] = {0, 0};
        if (ZVMultiByteToWideChar(ZV_CP_GBK, 0, s, n, decoded, 2) != 1) {
          m_count = -1;
          return;
        }
        u = decoded[0];
      }
      Unit(u);
      s += n;
    }
  }

  // Pads, prefixes and writes one converted text.
  void Conversion(const Field& field, const ConvText& text) {
    const char* prefix = text.prefix;
    // A negative value takes precedence over the '+' flag, which takes precedence over the ' '
    // flag.
    if (text.signedValue) {
      if (text.negative) {
        prefix = "-";
      } else if (field.sign) {
        prefix = "+";
      } else if (field.space) {
        prefix = " ";
      }
    }
    // Width 6 with text "42" and prefix "-" gives fill 3, which prints "   -42", or "-00042" with
    // the '0' flag.
    int fill = field.width - text.length - static_cast<int>(std::strlen(prefix));
    if (!field.left && !field.zeroPad) Repeat(u' ', fill);
    Narrow(prefix);
    // Zeros go after the prefix, so the sign or "0x" comes before the padding zeros.
    if (field.zeroPad && !field.left) Repeat(u'0', fill);
    if (text.wide != nullptr) {
      for (int i = 0; i < text.length && m_count >= 0; ++i) Unit(text.wide[i]);
    } else if (text.narrow != nullptr) {
      NarrowText(text.narrow, text.narrowBytes, text.length);
    }
    // Left alignment pads after the text and overrides the '0' flag, since both pad branches above
    // test for it.
    if (field.left) Repeat(u' ', fill);
  }

 private:
  crt_FILE* m_f;
  int m_count = 0;
};

// Digits of an integer conversion into buf (filled from its end); returns
// the first digit.
char* IntegerDigits(uint64_t value, unsigned radix, bool upper, int precision, char* bufEnd) {
  char* p = bufEnd;
  const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  // Writes at least `precision` digits and keeps going while value is nonzero. Value 255, radix
  // 16, precision 1 gives "ff"; precision 4 gives "00ff"; value 0 with precision 0 gives no
  // digits.
  while (precision-- > 0 || value != 0) {
    *--p = digits[value % radix];
    value /= radix;
  }
  return p;
}

// Converts one floating value with the C library; a leading '-' moves to
// the sign. The text stays in `out`.
void FloatingText(double value, char type, const Field& field, int precision, std::string& out, ConvText& text) {
  // Builds "%.*" followed by the type letter. The first snprintf measures the text and the second
  // writes it.
  char pattern[8] = {'%', '.', '*', type, 0};
  int n = std::snprintf(nullptr, 0, pattern, precision, value);
  // One extra byte for snprintf's terminator. The resize below drops it, and a negative result
  // leaves the text empty.
  out.assign(static_cast<size_t>(n > 0 ? n : 0) + 1, '\0');
  std::snprintf(out.data(), out.size(), pattern, precision, value);
  out.resize(static_cast<size_t>(n > 0 ? n : 0));
  // The '#' flag forces a point even at precision 0, placed before any exponent. "%#.0e" of 5
  // gives "5e+00", which becomes "5.e+00".
  if (field.alt && precision == 0 && out.find('.') == std::string::npos) {
    size_t exp = out.find_first_of("eEpP");
    out.insert(exp == std::string::npos ? out.size() : exp, 1, '.');
  }
  text.signedValue = true;
  // The '-' is taken off so that Conversion places the sign, and any zero padding falls between
  // the sign and the digits.
  if (!out.empty() && out[0] == '-') {
    text.negative = true;
    out.erase(0, 1);
  }
  text.narrow = out.c_str();
  text.length = static_cast<int>(out.size());
}

}  // namespace

int crt__putwc_nolock(char16_t unit, crt_FILE* f) {
  // room counts bytes and is reduced before the test, so after one failure every later store fails
  // too. A null start only counts.
  f->room -= 2;
  if (f->room < 0) return -1;
  if (f->start != nullptr) *f->pos++ = unit;
  return unit;
}

int crt_output_s(crt_FILE* f, const char16_t* format, va_list args) {
  Output out(f);
  State state = kNormal;
  Field field;
  // Up to kMaxPrecision digits plus an octal '0' and spare room. IntegerDigits fills it from its
  // end.
  char numberBuf[kMaxPrecision + 32];
  std::string floatBuf;
  static const char16_t kNullWide[] = u"(null)";

  for (const char16_t* p = format; *p != 0 && !out.Failed(); ++p) {
    char16_t u = *p;
    // For "%-5d", '%' leads to kPercent, '-' to kFlag, '5' to kWidth, and 'd' to kType. A second
    // '%' straight after kPercent returns to kNormal and prints one '%'. An unknown letter inside
    // a field returns to kNormal and is printed, and the field's earlier units are dropped.
    state = kNext[ClassOf(u)][state];
    switch (state) {
      case kNormal:
        out.Unit(u);
        break;
      case kPercent:
        field = Field();
        break;
      case kFlag:
        if (u == u'+') field.sign = true;
        if (u == u' ') field.space = true;
        if (u == u'-') field.left = true;
        // '0' reaches kFlag only before any width digit; after one, kNext makes it a width digit.
        if (u == u'0') field.zeroPad = true;
        if (u == u'#') field.alt = true;
        break;
      case kWidth:
        if (u == u'*') {
          // A negative '*' width means left alignment. INT_MIN becomes INT_MAX because negating it
          // would overflow.
          field.width = va_arg(args, int);
          if (field.width < 0) {
            field.left = true;
            field.width = field.width == INT_MIN ? INT_MAX : -field.width;
          }
        } else if (field.width < INT_MAX / 10) {
          field.width = field.width * 10 + (u - u'0');
        }
        break;
      case kDot:
        field.precision = 0;
        break;
      case kPrecision:
        if (u == u'*') {
          field.precision = va_arg(args, int);
          // A negative '*' precision counts as no precision at all.
          if (field.precision < 0) field.precision = -1;
        } else if (field.precision < INT_MAX / 10) {
          field.precision = field.precision * 10 + (u - u'0');
        }
        break;
      case kSize:
        if (u == u'l') {
          // Looks ahead for "ll". Without this, the second 'l' would pass through kSize again and
          // only set isLong.
          if (p[1] == u'l') {
            ++p;
            field.is64 = true;
          } else {
            field.isLong = true;
          }
        } else if (u == u'h') {
          field.isShort = true;
        } else if (u == u'w') {
          field.isWide = true;
        } else if (u == u'I') {
          // Looks ahead for I64 and I32. Digits seen in kSize lead to kNormal and would otherwise
          // be printed as text.
          if (p[1] == u'6' && p[2] == u'4') {
            p += 2;
            field.is64 = true;
          } else if (p[1] == u'3' && p[2] == u'2') {
            p += 2;
            field.is64 = false;
          } else if (p[1] == 0 || std::strchr("diouxX", static_cast<char>(p[1] < 0x80 ? p[1] : 1)) == nullptr) {
            out.Unit(u);
            state = kNormal;
          }
        }
        break;
      case kType: {
        ConvText text;
        char* numEnd = numberBuf + sizeof(numberBuf);
        char narrowChar[2] = {0, 0};
        char16_t wideChar = 0;
        // %C and %S read narrow text unless 'l' or 'w' is given. %c and %s read 16-bit text unless
        // 'h' is given.
        bool wideForm = field.isLong || field.isWide;
        bool output = true;
        switch (u) {
          case u'c':
          case u'C':
            if ((u == u'c' && !field.isShort) || (u == u'C' && wideForm)) {
              wideChar = static_cast<char16_t>(va_arg(args, int));
              text.wide = &wideChar;
              text.length = 1;
            } else {
              narrowChar[0] = static_cast<char>(va_arg(args, int));
              char16_t decoded[2] = {0, 0};
              // A narrow byte that does not decode gets length 0. No character is written, but the
              // field is still padded to its width.
              bool ok = static_cast<unsigned char>(narrowChar[0]) < 0x80 ||
                        ZVMultiByteToWideChar(ZV_CP_GBK, 0, narrowChar, 1, decoded, 2) == 1;
              text.narrow = narrowChar;
              text.length = ok ? 1 : 0;
            }
            break;
          case u's':
          case u'S': {
            int max = field.precision < 0 ? INT_MAX : field.precision;
            if ((u == u's' && !field.isShort) || (u == u'S' && wideForm)) {
              const char16_t* s = va_arg(args, const char16_t*);
              text.wide = s != nullptr ? s : kNullWide;
              text.length = static_cast<int>(s_strnlen16(text.wide, static_cast<size_t>(max)));
            } else {
              const char* s = va_arg(args, const char*);
              text.narrow = s != nullptr ? s : "(null)";
              text.length = NarrowLength(text.narrow, -1, max);
            }
            break;
          }
          case u'Z': {
            // length counts bytes. The 16-bit form halves it, and the narrow form counts its
            // characters within those bytes.
            auto* counted = va_arg(args, const crt_countedString*);
            if (counted == nullptr || counted->text == nullptr) {
              text.narrow = "(null)";
              text.length = 6;
            } else if (field.isWide) {
              text.wide = static_cast<const char16_t*>(counted->text);
              text.length = counted->length / 2;
            } else {
              text.narrow = static_cast<const char*>(counted->text);
              text.narrowBytes = counted->length;
              text.length = NarrowLength(text.narrow, counted->length, INT_MAX);
            }
            break;
          }
          case u'd':
          case u'i':
          case u'u':
          case u'o':
          case u'x':
          case u'X':
          case u'p': {
            bool isSigned = u == u'd' || u == u'i';
            uint64_t value = 0;
            if (u == u'p') {
              value = reinterpret_cast<uintptr_t>(va_arg(args, void*));
              // %p always gets at least 8 uppercase hex digits. Bits above 32 still print, because
              // IntegerDigits continues while value is nonzero.
              field.precision = 8;
            } else if (field.is64) {
              value = va_arg(args, uint64_t);
              if (isSigned && static_cast<int64_t>(value) < 0) {
                text.negative = true;
                // Negation in unsigned arithmetic gives the magnitude even for the lowest 64-bit
                // value, whose bit pattern is its own magnitude.
                value = 0 - value;
              }
            } else {
              // Narrower arguments arrive promoted to int. For %hd, 0x18000 is masked to 0x8000,
              // read as int16 -32768, and printed as magnitude 32768 with a '-'. %hu prints 32768.
              auto bits = static_cast<uint32_t>(va_arg(args, int));
              if (field.isShort) bits &= 0xFFFF;
              int64_t signedValue = field.isShort ? static_cast<int16_t>(bits) : static_cast<int32_t>(bits);
              if (isSigned && signedValue < 0) {
                text.negative = true;
                // Negated as int64, so the magnitude of the lowest int32 fits.
                value = static_cast<uint64_t>(-signedValue);
              } else {
                value = bits;
              }
            }
            text.signedValue = isSigned;
            unsigned radix = (u == u'o') ? 8 : (u == u'x' || u == u'X' || u == u'p') ? 16 : 10;
            bool upper = u == u'X' || u == u'p';
            // With no precision, at least one digit is written, so 0 prints "0". An explicit
            // precision cancels the '0' flag, and "%.0d" of 0 prints nothing.
            if (field.precision < 0) {
              field.precision = 1;
            } else {
              field.zeroPad = false;
              if (field.precision > kMaxPrecision) field.precision = kMaxPrecision;
            }
            if (field.alt && value != 0 && radix == 16) text.prefix = upper ? "0X" : "0x";
            char* digits = IntegerDigits(value, radix, upper, field.precision, numEnd);
            // '#' octal adds a leading '0' unless the digits already begin with one. An empty
            // digit run from precision 0 becomes "0".
            if (field.alt && radix == 8 && (digits == numEnd || *digits != '0')) *--digits = '0';
            text.narrow = digits;
            text.length = static_cast<int>(numEnd - digits);
            break;
          }
          case u'e':
          case u'E':
          case u'f':
          case u'g':
          case u'G':
          case u'a':
          case u'A': {
            double value = va_arg(args, double);
            int precision = field.precision < 0 ? 6 : field.precision;
            // Precision 0 for %g and %G means one significant digit.
            if (precision == 0 && (u == u'g' || u == u'G')) precision = 1;
            if (precision > kMaxPrecision) precision = kMaxPrecision;
            FloatingText(value, static_cast<char>(u), field, precision, floatBuf, text);
            break;
          }
          case u'n':
            (void)va_arg(args, void*);
            output = false;
            break;
          default:
            output = false;
            break;
        }
        // A field with output false writes nothing, padding included.
        if (output) out.Conversion(field, text);
        break;
      }
    }
  }
  return out.Count();
}

int s_vswprintf(char16_t* buffer, size_t units, const char16_t* format, va_list args) {
  crt_FILE f;
  f.start = f.pos = buffer;
  // room is in bytes. A null buffer, or a count whose doubling would overflow int, gets INT_MAX so
  // the formatter only counts.
  f.room = (buffer == nullptr || units >= 0x40000000) ? INT_MAX : static_cast<int>(units * 2);
  int n = crt_output_s(&f, format, args);
  if (buffer == nullptr) return n;
  // The terminator needs its own 2 bytes, so n units fit only when units is at least n + 1.
  if (n >= 0 && crt__putwc_nolock(0, &f) >= 0) return n;
  // The text did not fit or did not convert: keep what was stored, cut so
  // that the terminator fits.
  if (units > 0) {
    auto stored = static_cast<size_t>(f.pos - buffer);
    // With units 4 and text "abcdef", "abcd" is stored before the fifth unit fails. stored is 4,
    // so buffer[3] is cleared and "abc" remains.
    buffer[stored < units ? stored : units - 1] = 0;
  }
  return -1;
}

int crt_vswprintf(char16_t* buffer, size_t units, const char16_t* format, va_list args) {
  return s_vswprintf(buffer, units, format, args);
}

int crt_swprintf(char16_t* buffer, size_t units, const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  int n = s_vswprintf(buffer, units, format, args);
  va_end(args);
  return n;
}

int crt__vscwprintf(const char16_t* format, va_list args) { return s_vswprintf(nullptr, 0, format, args); }

namespace {
constexpr size_t kConsoleUnits = 1024;
}

int crt_wprintf(const char16_t* format, ...) {
  char16_t text[kConsoleUnits] = {};
  va_list args;
  va_start(args, format);
  // Text of 1024 units or more makes n -1, but the cut text is still printed.
  int n = s_vswprintf(text, kConsoleUnits, format, args);
  va_end(args);
  // If the UTF-8 conversion fails, nothing is printed.
  std::unique_ptr<char, decltype(&std::free)> narrow(crt_wcstr2cstr(text), &std::free);
  if (narrow) std::printf("%s", narrow.get());
  return n;
}

int crt_fwprintf(FILE* stream, const char16_t* format, ...) {
  char16_t text[kConsoleUnits] = {};
  va_list args;
  va_start(args, format);
  int n = s_vswprintf(text, kConsoleUnits, format, args);
  va_end(args);
  if (stream != nullptr && stream != stdout && stream != stderr) {
    // Raw UTF-16LE units, the engine's text-file encoding.
    size_t len = crt_wcslen(text);
    for (size_t i = 0; i < len; ++i) {
      // Low byte first, so the file is little-endian on any host.
      unsigned char bytes[2] = {static_cast<unsigned char>(text[i] & 0xFF), static_cast<unsigned char>(text[i] >> 8)};
      std::fwrite(bytes, 1, 2, stream);
    }
  }
  return n;
}

// radix must be from 2 to 36. Digits come out least significant first and are then reversed in
// place.
char16_t* crt_xtow(uint32_t value, char16_t* out, unsigned radix, bool negative) {
  char16_t* p = out;
  if (negative) *p++ = u'-';
  // Reversal starts after the '-', so the sign stays at the front. -42 is first stored as "-24"
  // and then becomes "-42".
  char16_t* first = p;
  do {
    unsigned d = value % radix;
    value /= radix;
    *p++ = static_cast<char16_t>(d < 10 ? u'0' + d : u'a' + d - 10);
  } while (value != 0);
  *p-- = 0;
  while (first < p) {
    char16_t t = *first;
    *first++ = *p;
    *p-- = t;
  }
  return out;
}

char16_t* crt_itow(int32_t value, char16_t* out, int radix) {
  // Only radix 10 prints a sign. -1 in radix 16 prints "ffffffff". 0u - bits gives the magnitude
  // even for INT32_MIN.
  bool negative = radix == 10 && value < 0;
  auto bits = static_cast<uint32_t>(value);
  return crt_xtow(negative ? 0u - bits : bits, out, static_cast<unsigned>(radix), negative);
}

char16_t* crt_ultow(uint32_t value, char16_t* out, int radix) {
  return crt_xtow(value, out, static_cast<unsigned>(radix), false);
}

namespace {

// Formats through `convert` into a private buffer and copies the digits
// when they fit in `size` units with their terminator.
template <typename Convert>
int SizedDigits(char16_t* out, size_t size, Convert convert) {
  // Radix 2 gives 32 digits; with a sign and a terminator that is 34 units, so 40 always suffices.
  char16_t digits[40];
  convert(digits);
  if (out == nullptr || size == 0) return EINVAL;
  // size 3 with "123" needs 4 units, so out is emptied and ERANGE is returned.
  if (crt_wcslen(digits) + 1 > size) {
    out[0] = 0;
    return ERANGE;
  }
  crt_wcscpy_s(out, size, digits);
  return 0;
}

}  // namespace

int crt__itow_s(int32_t value, char16_t* out, int radix) {
  crt_itow(value, out, radix);
  return 0;
}

int crt__itow_s(int32_t value, char16_t* out, size_t size, int radix) {
  return SizedDigits(out, size, [&](char16_t* d) { crt_itow(value, d, radix); });
}

int crt__ultow_s(uint32_t value, char16_t* out, int radix) {
  crt_ultow(value, out, radix);
  return 0;
}

int crt__ultow_s(uint32_t value, char16_t* out, size_t size, int radix) {
  return SizedDigits(out, size, [&](char16_t* d) { crt_ultow(value, d, radix); });
}

int crt__gcvt_s(char* out, size_t size, double value, int digits) {
  if (out == nullptr || size == 0) return -1;
  // Precision is capped at 17 significant digits, which is enough to restore any double. A result
  // of n >= size means snprintf cut the text.
  int n = std::snprintf(out, size, "%.*g", digits < 17 ? digits : 17, value);
  if (n < 0 || static_cast<size_t>(n) >= size) {
    out[0] = 0;
    return -1;
  }
  return 0;
}

int crt__gcvt_s(char* out, double value, int digits) { return crt__gcvt_s(out, 32, value, digits); }

uint32_t crt_wcstoxl(const char16_t* s, const char16_t** end, int base, bool isSigned) {
  const char16_t* p = s;
  if (end != nullptr) *end = s;
  while (*p < 256 && (*p == u' ' || (*p >= u'\t' && *p <= u'\r'))) ++p;
  bool negative = *p == u'-';
  if (*p == u'-' || *p == u'+') ++p;
  // With base 0, "0x1A" reads as hexadecimal, "017" as octal, and "17" as decimal.
  if (base == 0) base = *p != u'0' ? 10 : (p[1] == u'x' || p[1] == u'X') ? 16 : 8;
  // The prefix is skipped even when no digit follows. "0x" alone then finds no digits, returns 0
  // and leaves *end at s.
  if (base == 16 && *p == u'0' && (p[1] == u'x' || p[1] == u'X')) p += 2;
  auto digitOf = [](char16_t u) -> unsigned {
    if (u >= u'0' && u <= u'9') return u - u'0';
    if (u >= u'a' && u <= u'z') return u - u'a' + 10;
    if (u >= u'A' && u <= u'Z') return u - u'A' + 10;
    // 99 is above every valid radix, so it ends the digit run.
    return 99;
  };
  auto radix = static_cast<unsigned>(base);
  uint32_t value = 0;
  bool overflow = false;
  const char16_t* digits = p;
  for (unsigned d; (d = digitOf(*p)) < radix; ++p) {
    if (overflow) continue;
    // Tests value * radix + d > 0xFFFFFFFF without overflowing. In radix 10, value 429496729 with
    // d 6 overflows, while d 5 gives exactly 4294967295.
    if (value > (0xFFFFFFFFu - d) / radix) {
      overflow = true;
      // When end is wanted, the remaining digits are still consumed so that *end lands after the
      // whole number.
      if (end == nullptr) break;
    } else {
      value = value * radix + d;
    }
  }
  // No digits gives 0 with *end still at s, and errno is left untouched.
  if (p == digits) return 0;
  if (end != nullptr) *end = p;
  // A negative signed value may reach 0x80000000, the magnitude of INT32_MIN. The positive limit
  // is one less.
  if (overflow || (isSigned && (negative ? value > 0x80000000u : value > 0x7FFFFFFFu))) {
    errno = ERANGE;
    if (!isSigned) return 0xFFFFFFFFu;
    return negative ? 0x80000000u : 0x7FFFFFFFu;
  }
  // For unsigned parsing a '-' wraps the result, so "-1" gives 0xFFFFFFFF.
  return negative ? 0u - value : value;
}

int32_t crt__wtoi(const char16_t* s) { return static_cast<int32_t>(crt_wcstoxl(s, nullptr, 10, true)); }
int32_t crt__wtol(const char16_t* s) { return crt__wtoi(s); }

uint32_t crt_wcstoul(const char16_t* s, const char16_t** end, int base) { return crt_wcstoxl(s, end, base, false); }

uint32_t crt_wcstoul(char16_t* s, char16_t** end, int base) {
  const char16_t* constEnd = nullptr;
  uint32_t value = crt_wcstoxl(s, &constEnd, base, false);
  if (end != nullptr) *end = const_cast<char16_t*>(constEnd);
  return value;
}

double crt__wtof(const char16_t* s) {
  if (s == nullptr) return 0.0;
  while (*s == u' ' || (*s >= u'\t' && *s <= u'\r')) ++s;
  std::string narrow;
  // Copies at most 400 ASCII units and stops at the first other unit. from_chars then parses only
  // the number at the start.
  for (; *s > 0 && *s < 0x80 && narrow.size() < 400; ++s) narrow += static_cast<char>(*s);
  const char* begin = narrow.c_str();
  // from_chars does not accept a '+' sign.
  if (*begin == '+') ++begin;
  double value = 0.0;
  auto result = std::from_chars(begin, narrow.c_str() + narrow.size(), value);
  // Text with no number, or out of range, gives 0.0.
  return result.ec == std::errc() ? value : 0.0;
}
