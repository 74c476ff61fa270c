#include "platform/imk/terminal/IMKTerminalKeys.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace IMKTerminalKeys_test {
namespace {

struct Case {
  const char* bytes;
  quint16 code;
  quint32 flags;
  const char* chars;
  char16_t functionChar = 0;  // the character of a key with no text of its own
};

TEST(IMKTerminalKeys, MapsTerminalBytesToVirtualKeys) {
  const Case cases[] = {
      {"a", 0, 0, "a"},
      {"z", 6, 0, "z"},
      {"A", 0, IMKKeyEvent::kShift, "A"},
      {"1", 18, 0, "1"},
      {"0", 29, 0, "0"},
      {"=", 24, 0, "="},
      {"-", 27, 0, "-"},
      {"[", 33, 0, "["},
      {"]", 30, 0, "]"},
      {"'", 39, 0, "'"},
      {";", 41, 0, ";"},
      {"\\", 42, 0, "\\"},
      {",", 43, 0, ","},
      {"/", 44, 0, "/"},
      {".", 47, 0, "."},
      {"`", 50, 0, "`"},
      {":", 41, IMKKeyEvent::kShift, ":"},
      {"!", 18, IMKKeyEvent::kShift, "!"},
      {" ", 49, 0, " "},
      {"\r", 36, 0, "\r"},
      {"\t", 48, 0, "\t"},
      {"\x7f", 51, 0, "\x7f"},
      // The keys that arrive as escape sequences, in both forms terminals use.
      {"\x1b[A", 126, IMKKeyEvent::kFunction, nullptr, 0xF700},
      {"\x1b[B", 125, IMKKeyEvent::kFunction, nullptr, 0xF701},
      {"\x1b[D", 123, IMKKeyEvent::kFunction, nullptr, 0xF702},
      {"\x1b[C", 124, IMKKeyEvent::kFunction, nullptr, 0xF703},
      {"\x1bOA", 126, IMKKeyEvent::kFunction, nullptr, 0xF700},
      {"\x1bOB", 125, IMKKeyEvent::kFunction, nullptr, 0xF701},
      {"\x1bOD", 123, IMKKeyEvent::kFunction, nullptr, 0xF702},
      {"\x1bOC", 124, IMKKeyEvent::kFunction, nullptr, 0xF703},
      {"\x1b[5~", 116, IMKKeyEvent::kFunction, nullptr, 0xF72C},
      {"\x1b[6~", 121, IMKKeyEvent::kFunction, nullptr, 0xF72D},
      {"\x1b[H", 115, IMKKeyEvent::kFunction, nullptr, 0xF729},
      {"\x1bOH", 115, IMKKeyEvent::kFunction, nullptr, 0xF729},
      {"\x1b[1~", 115, IMKKeyEvent::kFunction, nullptr, 0xF729},
      {"\x1b[F", 119, IMKKeyEvent::kFunction, nullptr, 0xF72B},
      {"\x1bOF", 119, IMKKeyEvent::kFunction, nullptr, 0xF72B},
      {"\x1b[4~", 119, IMKKeyEvent::kFunction, nullptr, 0xF72B},
      {"\x1b[3~", 117, IMKKeyEvent::kFunction, nullptr, 0xF728},
      {"\x1b[1;5C", 124, IMKKeyEvent::kFunction | IMKKeyEvent::kControl, nullptr, 0xF703},  // Ctrl-Right
      {"\x1b[1;2D", 123, IMKKeyEvent::kFunction | IMKKeyEvent::kShift, nullptr, 0xF702},    // Shift-Left
      {"\x1b[3;3~", 117, IMKKeyEvent::kFunction | IMKKeyEvent::kOption, nullptr, 0xF728},   // Alt-Forward Delete
  };
  for (const Case& c : cases) {
    QByteArray pending(c.bytes);
    const auto keys = IMKTerminalKeys::decode(pending);
    ASSERT_EQ(keys.size(), 1) << c.bytes;
    EXPECT_EQ(keys[0].kind, IMKTerminalKey::Event);
    EXPECT_EQ(keys[0].event.type, IMKKeyEvent::kKeyDown);
    EXPECT_EQ(keys[0].event.keyCode, c.code) << c.bytes;
    EXPECT_EQ(keys[0].event.modifierFlags, c.flags) << c.bytes;
    if (c.chars) {
      EXPECT_EQ(keys[0].event.characters, QString::fromLatin1(c.chars)) << c.bytes;
    }
    if (c.functionChar) {
      EXPECT_EQ(keys[0].event.characters, QString(QChar(c.functionChar))) << c.bytes;
    }
    EXPECT_TRUE(pending.isEmpty());
  }
}

TEST(IMKTerminalKeys, StandInKeysAndSplitSequences) {
  QByteArray pending("n\x14\x03", 3);
  auto keys = IMKTerminalKeys::decode(pending);
  ASSERT_EQ(keys.size(), 3);
  EXPECT_EQ(keys[1].kind, IMKTerminalKey::ShiftTap);
  EXPECT_EQ(keys[2].kind, IMKTerminalKey::Quit);

  // An arrow cut in two reads as one key once complete.
  pending = "\x1b[";
  EXPECT_TRUE(IMKTerminalKeys::decode(pending).isEmpty());
  pending += "B";
  keys = IMKTerminalKeys::decode(pending);
  ASSERT_EQ(keys.size(), 1);
  EXPECT_EQ(keys[0].event.keyCode, 125);

  pending = "中";
  keys = IMKTerminalKeys::decode(pending);
  ASSERT_EQ(keys.size(), 1);
  EXPECT_EQ(keys[0].event.characters, QStringLiteral("中"));
}

// The keys of each read as their key codes (Q for quit, S for the Shift
// tap), reads separated by '|'; the last part is what a flush gives once
// the terminal has gone quiet.
QString trace(std::initializer_list<const char*> reads) {
  QByteArray pending;
  QStringList parts;
  auto describe = [](const QList<IMKTerminalKey>& keys) {
    QStringList out;
    for (const IMKTerminalKey& k : keys)
      out << (k.kind == IMKTerminalKey::Quit       ? QStringLiteral("Q")
              : k.kind == IMKTerminalKey::ShiftTap ? QStringLiteral("S")
                                                   : QString::number(k.event.keyCode));
    return out.join(QLatin1Char(','));
  };
  for (const char* read : reads) {
    pending += read;
    parts << describe(IMKTerminalKeys::decode(pending));
  }
  parts << describe(IMKTerminalKeys::flush(pending));
  if (!pending.isEmpty()) parts << QStringLiteral("left over");
  return parts.join(QLatin1Char('|'));
}

TEST(IMKTerminalKeys, EscapeSequencesAcrossReadsAndAfterTheWait) {
  const struct {
    std::initializer_list<const char*> reads;
    const char* keys;
  } cases[] = {
      // A sequence cut between two reads gives its key once complete, and
      // nothing of it is typed in between.
      {{"\x1b", "[5~"}, "|116|"},
      {{"\x1b[", "6~"}, "|121|"},
      {{"\x1b[6", "~"}, "|121|"},
      {{"\x1bO", "A"}, "|126|"},
      {{"a\x1b", "[B", "b"}, "0|125|11|"},
      // A lone ESC waits for what may follow; after the wait it is Escape.
      {{"\x1b"}, "|53"},
      {{"\x1b", "\x1b"}, "|53|53"},
      // A sequence the terminal never finished: Escape, then its bytes as keys.
      {{"\x1b["}, "|53,33"},
      {{"\x1bO"}, "|53,31"},
      // ESC before any other byte is Escape followed by that key (Alt and a
      // letter is not told apart from Escape and the letter).
      {{"\x1bx"}, "53,7|"},
      {{"\x1b"
        "1"},
       "53,18|"},
      // Sequences of keys the input method has none for are dropped, not typed.
      {{"\x1b[15~"}, "|"},
      {{"\x1bOP"}, "|"},
      {{"\x1b[2~x"}, "7|"},
      // A broken sequence: Escape, then its bytes.
      {{"\x1b[1\x01"}, "53,33,18|"},
      // Keys around sequences keep their order.
      {{"n\x1b[5~i\x1b[6~\x14\x03"}, "45,116,34,121,S,Q|"},
      // A UTF-8 character cut between reads waits; cut for good it is dropped.
      {{"\xe4\xb8", "\xad"}, "|10|"},
      {{"\xe4\xb8"}, "|"},
  };
  for (const auto& c : cases) {
    QByteArray shown;
    for (const char* r : c.reads) shown += QByteArray(r).toPercentEncoding() + ' ';
    EXPECT_EQ(trace(c.reads), QString::fromLatin1(c.keys)) << shown.constData();
  }
}

TEST(IMKTerminalKeys, OnlyAnUnfinishedEscapeSequenceWaits) {
  const struct {
    const char* bytes;
    bool waits;
  } cases[] = {
      {"\x1b", true},     {"\x1b[", true}, {"\x1b[5", true},    {"\x1bO", true},
      {"\x1b[5~", false}, {"a", false},    {"\xe4\xb8", false},
  };
  for (const auto& c : cases) {
    QByteArray pending(c.bytes);
    IMKTerminalKeys::decode(pending);
    EXPECT_EQ(IMKTerminalKeys::waitsForEscapeSequence(pending), c.waits)
        << QByteArray(c.bytes).toPercentEncoding().constData();
  }
}

}  // namespace

}  // namespace IMKTerminalKeys_test
