// The edit checks of the preferences program's text fields. Each check
// answers an edit as it is typed: accept it, refuse it (the field keeps its
// text), or refuse it and put a replacement in its place.
#pragma once

#include <QString>
#include <QValidator>

#include <functional>
#include <optional>

struct ZVEditCheck {
  bool accepted = false;
  std::optional<QString> replacement;  // with a refusal: the text to show instead
};

// The typed symbol of a substitution: one character from U+0020 to U+00FF
// that is no letter, digit, space or line feed (an upper-case form is
// replaced by its lower case).
class ZVSymbolSubTextFieldFormatter {
 public:
  int maxLength = 1;
  ZVEditCheck check(const QString& text) const;
};

// The replacement of a substitution: anything but a single space.
class ZVSymbolSubValueFormatter {
 public:
  int maxLength = 1;
  ZVEditCheck check(const QString& text) const;
};

// An abbreviation: only the letters a to z (and line feeds).
class CustomTextFieldFormatter {
 public:
  int maxLength = 21;
  ZVEditCheck check(const QString& text) const;
};

// Digits only, at most 14; the empty text too.
class JXNumberFormatter {
 public:
  ZVEditCheck check(const QString& text) const;
};

// A field validator running one of the checks; `accepted` is called on
// every accepted edit (the sheet clears its messages).
template <typename Formatter>
class ZVFormatterValidator : public QValidator {
 public:
  explicit ZVFormatterValidator(std::function<void()> accepted = {}, QObject* parent = nullptr)
      : QValidator(parent), m_accepted(std::move(accepted)) {}
  Formatter formatter;

  State validate(QString& input, int& pos) const override {
    const ZVEditCheck r = formatter.check(input);
    if (r.accepted) {
      if (m_accepted) m_accepted();
      return Acceptable;
    }
    if (r.replacement) {
      input = *r.replacement;
      pos = static_cast<int>(input.size());
      return formatter.check(input).accepted ? Acceptable : Invalid;
    }
    return Invalid;
  }

 private:
  std::function<void()> m_accepted;
};
