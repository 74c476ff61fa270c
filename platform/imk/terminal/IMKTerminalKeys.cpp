#include "IMKTerminalKeys.h"

#include <cctype>

namespace {

// Virtual key codes of the printable ASCII keys on a US layout, and
// whether the character needs Shift.
struct KeyOf {
  quint16 code;
  bool shift;
};

bool keyOf(char c, KeyOf& out) {
  static const char* const kRows[] = {
      // index = key code; "\0" where a code has no character of its own
      "asdfhgzxcv\0bqweryt123465=97-80]ou[ip\0lj'k;\\,/nm.\0\0`",
  };
  static const char kShifted[] = "~!@#$%^&*()_+{}|:\"<>?";
  static const char kBase[] = "`1234567890-=[]\\;',./";
  const char* row = kRows[0];
  const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (quint16 i = 0; i < 51; ++i)
    if (row[i] == lower && lower != '\0') {
      out = {i, std::isupper(static_cast<unsigned char>(c)) != 0};
      return true;
    }
  for (int i = 0; kShifted[i]; ++i)
    if (kShifted[i] == c) {
      KeyOf base{};
      if (!keyOf(kBase[i], base)) return false;
      out = {base.code, true};
      return true;
    }
  return false;
}

IMKTerminalKey keyDown(quint16 code, const QString& chars, quint32 flags = 0) {
  IMKTerminalKey k;
  k.event.type = IMKKeyEvent::kKeyDown;
  k.event.keyCode = code;
  k.event.modifierFlags = flags;
  k.event.characters = chars;
  k.event.charactersIgnoringModifiers = chars;
  return k;
}

}  // namespace

namespace IMKTerminalKeys {

QList<IMKTerminalKey> decode(QByteArray& pending) {
  QList<IMKTerminalKey> keys;
  qsizetype i = 0;
  while (i < pending.size()) {
    const unsigned char c = static_cast<unsigned char>(pending[i]);
    if (c == 0x1b) {
      if (i + 1 >= pending.size()) break;  // maybe the start of a sequence
      if (pending[i + 1] == '[') {
        if (i + 2 >= pending.size()) break;
        const char final = pending[i + 2];
        const quint16 code = final == 'A' ? 126 : final == 'B' ? 125 : final == 'C' ? 124 : final == 'D' ? 123 : 0;
        if (code) keys << keyDown(code, QString(QChar(0xF700 + (126 - code))), IMKKeyEvent::kFunction);
        i += 3;
        continue;
      }
      keys << keyDown(53, QStringLiteral("\x1b"));
      ++i;
      continue;
    }
    if (c == 0x03 || c == 0x04) {
      keys << IMKTerminalKey{IMKTerminalKey::Quit, {}};
    } else if (c == static_cast<unsigned char>(kShiftTapByte)) {
      keys << IMKTerminalKey{IMKTerminalKey::ShiftTap, {}};
    } else if (c == '\r' || c == '\n') {
      keys << keyDown(36, QStringLiteral("\r"));
    } else if (c == '\t') {
      keys << keyDown(48, QStringLiteral("\t"));
    } else if (c == 0x7f || c == 0x08) {
      keys << keyDown(51, QString(QChar(0x7f)));
    } else if (c == ' ') {
      keys << keyDown(49, QStringLiteral(" "));
    } else if (c < 0x80) {
      KeyOf k{};
      if (keyOf(static_cast<char>(c), k))
        keys << keyDown(k.code, QString(QChar(c)), k.shift ? IMKKeyEvent::kShift : 0);
    } else {
      // A UTF-8 character: passed on whole, with no key of its own.
      const int len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
      if (i + len > pending.size()) break;
      keys << keyDown(10, QString::fromUtf8(pending.mid(i, len)));
      i += len;
      continue;
    }
    ++i;
  }
  pending.remove(0, i);
  return keys;
}

}  // namespace IMKTerminalKeys
