#include "IMKTerminalKeys.h"

#include "platform/imk/IMKKeyCodes.h"

#include <cctype>

namespace {

using namespace IMKKeyCode;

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
  for (quint16 i = 0; i <= kKeyGrave; ++i)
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

// The keys that arrive as escape sequences: their virtual key codes and the
// private-use characters the input controller sees for them.
enum class Nav { None, Up, Down, Left, Right, Home, End, PageUp, PageDown, ForwardDelete };

IMKTerminalKey navKey(Nav nav) {
  struct Entry {
    quint16 code;
    char16_t ch;
  };
  static constexpr Entry kTable[] = {
      {0, 0},
      {kKeyUp, 0xF700},
      {kKeyDown, 0xF701},
      {kKeyLeft, 0xF702},
      {kKeyRight, 0xF703},
      {kKeyHome, 0xF729},
      {kKeyEnd, 0xF72B},
      {kKeyPageUp, 0xF72C},
      {kKeyPageDown, 0xF72D},
      {kKeyForwardDelete, 0xF728},
  };
  const Entry& e = kTable[static_cast<int>(nav)];
  return keyDown(e.code, QString(QChar(e.ch)), IMKKeyEvent::kFunction);
}

// The key of a final byte shared by both forms (ESC [ A, ESC O A ...).
Nav navOfFinal(char final) {
  switch (final) {
    case 'A':
      return Nav::Up;
    case 'B':
      return Nav::Down;
    case 'C':
      return Nav::Right;
    case 'D':
      return Nav::Left;
    case 'H':
      return Nav::Home;
    case 'F':
      return Nav::End;
    default:
      return Nav::None;
  }
}

// The modifier parameter after ';' (xterm's 1 + Shift 1, Alt 2, Control 4),
// as the controller's flags.
quint32 modifiersOf(const QByteArray& params) {
  bool ok = false;
  const int m = params.split(';').value(1).toInt(&ok) - 1;
  if (!ok || m <= 0) return 0;
  quint32 flags = 0;
  if (m & 1) flags |= IMKKeyEvent::kShift;
  if (m & 2) flags |= IMKKeyEvent::kOption;
  if (m & 4) flags |= IMKKeyEvent::kControl;
  return flags;
}

// ESC [ <number> ~ (the modifier parameter after ';' is read apart).
Nav navOfTilde(const QByteArray& params) {
  const QByteArray first = params.split(';').value(0);
  bool ok = false;
  const int n = first.toInt(&ok);
  if (!ok) return Nav::None;
  switch (n) {
    case 1:
    case 7:
      return Nav::Home;
    case 4:
    case 8:
      return Nav::End;
    case 3:
      return Nav::ForwardDelete;
    case 5:
      return Nav::PageUp;
    case 6:
      return Nav::PageDown;
    default:
      return Nav::None;
  }
}

// A control sequence longer than this is broken: its ESC is taken alone.
constexpr qsizetype kMaxSequence = 16;

enum class Seq { Complete, Cut, Broken };

// Reads the escape sequence at `pending[i]` (an ESC followed by '[' or 'O').
// Complete: `end` is one past its last byte and `nav` its key (None for a
// sequence of a key the controller has none for).
Seq readSequence(const QByteArray& pending, qsizetype i, qsizetype& end, Nav& nav, quint32& modifiers) {
  const qsizetype size = pending.size();
  if (pending[i + 1] == 'O') {
    if (i + 2 >= size) return Seq::Cut;
    nav = navOfFinal(pending[i + 2]);
    end = i + 3;
    return Seq::Complete;
  }
  // ESC [ parameter and intermediate bytes (0x20..0x3F), then a final byte
  // (0x40..0x7E).
  qsizetype j = i + 2;
  while (j < size && j - i < kMaxSequence && pending[j] >= 0x20 && pending[j] <= 0x3F) ++j;
  if (j - i >= kMaxSequence) return Seq::Broken;
  if (j >= size) return Seq::Cut;
  const char final = pending[j];
  if (final < 0x40 || final > 0x7E) return Seq::Broken;
  const QByteArray params = pending.mid(i + 2, j - i - 2);
  nav = final == '~' ? navOfTilde(params) : navOfFinal(final);
  modifiers = modifiersOf(params);
  end = j + 1;
  return Seq::Complete;
}

QList<IMKTerminalKey> decodeBytes(QByteArray& pending, bool final) {
  QList<IMKTerminalKey> keys;
  qsizetype i = 0;
  while (i < pending.size()) {
    const unsigned char c = static_cast<unsigned char>(pending[i]);
    if (c == 0x1b) {
      const bool sequence = i + 1 < pending.size() && (pending[i + 1] == '[' || pending[i + 1] == 'O');
      if (i + 1 >= pending.size() && !final) break;  // maybe the start of a sequence
      if (sequence) {
        qsizetype end = 0;
        Nav nav = Nav::None;
        quint32 modifiers = 0;
        const Seq seq = readSequence(pending, i, end, nav, modifiers);
        if (seq == Seq::Cut && !final) break;
        if (seq == Seq::Complete) {
          if (nav != Nav::None) {
            IMKTerminalKey key = navKey(nav);
            key.event.modifierFlags |= modifiers;
            keys << key;
          }
          i = end;
          continue;
        }
      }
      // The Escape key alone; what follows is read as keys of their own.
      keys << keyDown(kKeyEscape, QStringLiteral("\x1b"));
      ++i;
      continue;
    }
    if (c == 0x03 || c == 0x04) {
      keys << IMKTerminalKey{IMKTerminalKey::Quit, {}};
    } else if (c == static_cast<unsigned char>(IMKTerminalKeys::kShiftTapByte)) {
      keys << IMKTerminalKey{IMKTerminalKey::ShiftTap, {}};
    } else if (c == '\r' || c == '\n') {
      keys << keyDown(kKeyReturn, QStringLiteral("\r"));
    } else if (c == '\t') {
      keys << keyDown(kKeyTab, QStringLiteral("\t"));
    } else if (c == 0x7f || c == 0x08) {
      keys << keyDown(kKeyDelete, QString(QChar(0x7f)));
    } else if (c == ' ') {
      keys << keyDown(kKeySpace, QStringLiteral(" "));
    } else if (c < 0x80) {
      KeyOf k{};
      if (keyOf(static_cast<char>(c), k)) keys << keyDown(k.code, QString(QChar(c)), k.shift ? IMKKeyEvent::kShift : 0);
    } else {
      // A UTF-8 character: passed on whole, with no key of its own.
      const int len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
      if (i + len > pending.size()) {
        if (!final) break;
        i = pending.size();  // cut short for good: dropped
        continue;
      }
      keys << keyDown(kKeyISOSection, QString::fromUtf8(pending.mid(i, len)));
      i += len;
      continue;
    }
    ++i;
  }
  pending.remove(0, i);
  return keys;
}

}  // namespace

namespace IMKTerminalKeys {

QList<IMKTerminalKey> decode(QByteArray& pending) { return decodeBytes(pending, false); }

bool waitsForEscapeSequence(const QByteArray& pending) { return !pending.isEmpty() && pending[0] == 0x1b; }

QList<IMKTerminalKey> flush(QByteArray& pending) { return decodeBytes(pending, true); }

}  // namespace IMKTerminalKeys
