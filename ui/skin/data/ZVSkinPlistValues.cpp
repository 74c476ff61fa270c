/*
 * Converts property-list values and their strings into integers, booleans, doubles and maps
 * without using the locale. The text readers scan characters by hand. The integer reader
 * accumulates in 64 bits and clamps. The decimal reader copies the accepted characters into an
 * ASCII buffer for std::from_chars. The QVariant readers dispatch on the stored type and fall back
 * to 0 or false.
 */
#include "ZVSkinPlistValues.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace {

// Only these ASCII blanks are skipped; any other space character stops the skip and so yields no
// number.
bool isBlank(QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v'; }
bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

qsizetype skipBlanks(QStringView text) {
  qsizetype i = 0;
  while (i < text.size() && isBlank(text[i])) ++i;
  return i;
}

// NaN gives 0 and values past either end clamp to it; the rest truncate toward zero, so 2.9 gives
// 2 and -2.9 gives -2.
int32_t clampToInt32(double v) {
  if (std::isnan(v)) return 0;
  if (v >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  if (v <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

int32_t clampToInt32(qint64 v) {
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

}  // namespace

double ZVSkinDoubleOfText(QStringView text) {
  qsizetype i = skipBlanks(text);
  // Only accepted characters enter this buffer, so from_chars never sees blanks or trailing text.
  // A '+' is dropped rather than copied because from_chars rejects a leading plus.
  std::string number;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
    if (text[i] == u'-') number.push_back('-');
    ++i;
  }
  bool digits = false;
  while (i < text.size() && isDigit(text[i])) number.push_back(static_cast<char>(text[i++].unicode())), digits = true;
  if (i < text.size() && text[i] == u'.') {
    number.push_back('.');
    ++i;
    while (i < text.size() && isDigit(text[i])) number.push_back(static_cast<char>(text[i++].unicode())), digits = true;
  }
  // A lone sign or dot gives 0, while digits on either side of the dot are enough, as in ".5" or
  // "5.".
  if (!digits) return 0;
  // An exponent counts only when digits follow it.
  if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
    // At most six exponent digits are taken, and a bare "e" or "e+" is left off, so "3e" reads as
    // 3.
    qsizetype j = i + 1;
    std::string exponent = "e";
    if (j < text.size() && (text[j] == u'+' || text[j] == u'-'))
      exponent.push_back(static_cast<char>(text[j++].unicode()));
    qsizetype start = j;
    while (j < text.size() && isDigit(text[j]) && j - start < 6)
      exponent.push_back(static_cast<char>(text[j++].unicode()));
    if (j > start) number += exponent;
  }
  double value = 0;
  const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
  // A number too large for a double, such as "1e999", gives infinity with the text's sign.
  if (result.ec == std::errc::result_out_of_range) return number.front() == '-' ? -HUGE_VAL : HUGE_VAL;
  if (result.ec != std::errc()) return 0;
  return value;
}

int32_t ZVSkinIntOfText(QStringView text) {
  qsizetype i = skipBlanks(text);
  bool negative = false;
  // A sign with no digits after it leaves value at 0.
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  qint64 value = 0;
  while (i < text.size() && isDigit(text[i])) {
    value = value * 10 + (text[i++].unicode() - u'0');
    // Capping at 2^32 keeps later digits from overflowing 64 bits. The cap still clamps, so
    // "99999999999" gives INT32_MAX and "-99999999999" gives INT32_MIN.
    if (value > qint64(1) << 32) value = qint64(1) << 32;  // past every 32-bit value; stays there
  }
  return clampToInt32(negative ? -value : value);
}

int32_t ZVSkinIntValue(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::QString:
      return ZVSkinIntOfText(value.toString());
    case QMetaType::Bool:
      return value.toBool() ? 1 : 0;
    case QMetaType::Double:
    case QMetaType::Float:
      return clampToInt32(value.toDouble());
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::Short:
      return clampToInt32(value.toLongLong());
    // Unsigned 64-bit values are compared before narrowing so large ones clamp to INT32_MAX
    // instead of wrapping negative.
    case QMetaType::ULongLong:
    case QMetaType::ULong:
      return value.toULongLong() > static_cast<qulonglong>(std::numeric_limits<int32_t>::max())
                 ? std::numeric_limits<int32_t>::max()
                 : static_cast<int32_t>(value.toULongLong());
    default:
      return 0;
  }
}

bool ZVSkinBoolValue(const QVariant& value) {
  if (value.typeId() == QMetaType::QString) {
    const QString text = value.toString();
    qsizetype i = skipBlanks(text);
    // Only the first non-blank character decides a letter answer, so "Yes", "true" and "t" read
    // true, while "no" falls to the digit scan and reads false.
    if (i < text.size() && (text[i] == u'Y' || text[i] == u'y' || text[i] == u'T' || text[i] == u't')) return true;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) ++i;
    while (i < text.size() && text[i] == u'0') ++i;
    return i < text.size() && text[i] >= u'1' && text[i] <= u'9';
  }
  // Floating values are tested against zero directly, so 0.5 is true here though ZVSkinIntValue
  // would truncate it to 0.
  if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) return value.toDouble() != 0;
  return ZVSkinIntValue(value) != 0;
}

double ZVSkinDoubleValue(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::QString:
      return ZVSkinDoubleOfText(value.toString());
    case QMetaType::Bool:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::ULongLong:
    case QMetaType::ULong:
      // A Bool stored value converts to 1.0 or 0.0.
      return value.toDouble();
    default:
      return 0;
  }
}

std::optional<QVariantMap> ZVSkinMapValue(const QVariant& value) {
  if (value.typeId() != QMetaType::QVariantMap) return std::nullopt;
  return value.toMap();
}
