/*
 * Checks text typed into the pane's edit fields. Each check either refuses, with a
 * value-initialised ZVEditCheck, or accepts, with true and no replacement. lowerCase turns text
 * containing upper-case letters into a refusal that carries the lower-cased text to use instead.
 */
#include "ZVFormatters.h"

namespace {

bool isAsciiLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

ZVEditCheck refuse() { return {}; }
ZVEditCheck accept() { return {true, std::nullopt}; }

// A text that differs from its lower case is refused with the lower case.
std::optional<ZVEditCheck> lowerCase(const QString& text) {
  const QString lower = text.toLower();
  if (lower != text) return ZVEditCheck{false, lower};
  return std::nullopt;
}

}  // namespace

ZVEditCheck ZVSymbolSubTextFieldFormatter::check(const QString& text) const {
  for (QChar c : text) {
    const ushort u = c.unicode();
    // ASCII letters, digits, space, newline and the CJK range U+4E00 to U+9FA4 are all refused
    // first.
    if (isAsciiLetter(c) || isDigit(c) || c == u' ' || c == u'\n' || (u >= 0x4E00 && u <= 0x9FA4)) return refuse();
  }
  // Whatever remains must lie in U+0020 to U+00FF. Since ASCII letters are already gone, lowerCase
  // here can only catch Latin-1 capitals such as À.
  for (QChar c : text)
    if (c.unicode() < 0x20 || c.unicode() > 0xFF) return refuse();
  if (text.size() > maxLength) return refuse();
  if (auto r = lowerCase(text)) return *r;
  return accept();
}

ZVEditCheck ZVSymbolSubValueFormatter::check(const QString& text) const {
  // Only a lone space is refused; longer text made of spaces passes.
  if (text == QLatin1String(" ")) return refuse();
  if (text.size() > maxLength) return refuse();
  if (auto r = lowerCase(text)) return *r;
  return accept();
}

ZVEditCheck CustomTextFieldFormatter::check(const QString& text) const {
  for (QChar c : text)
    if (!((c >= u'a' && c <= u'z') || c == u'\n')) return refuse();
  if (text.size() > maxLength) return refuse();
  if (auto r = lowerCase(text)) return *r;
  return accept();
}

ZVEditCheck JXNumberFormatter::check(const QString& text) const {
  for (QChar c : text)
    if (!isDigit(c)) return refuse();
  // Up to 14 digits are accepted, and the empty text is accepted as well.
  return text.size() < 15 ? accept() : refuse();
}
