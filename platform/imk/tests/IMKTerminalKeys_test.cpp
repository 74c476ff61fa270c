#include "IMKTerminalKeys.h"

#include <gtest/gtest.h>

namespace {

struct Case {
  const char* bytes;
  quint16 code;
  quint32 flags;
  const char* chars;
};

TEST(IMKTerminalKeys, MapsTerminalBytesToVirtualKeys) {
  const Case cases[] = {
      {"a", 0, 0, "a"},        {"z", 6, 0, "z"},          {"A", 0, IMKKeyEvent::kShift, "A"},
      {"1", 18, 0, "1"},       {"0", 29, 0, "0"},         {"=", 24, 0, "="},
      {"-", 27, 0, "-"},       {"[", 33, 0, "["},         {"]", 30, 0, "]"},
      {"'", 39, 0, "'"},       {";", 41, 0, ";"},         {"\\", 42, 0, "\\"},
      {",", 43, 0, ","},       {"/", 44, 0, "/"},         {".", 47, 0, "."},
      {"`", 50, 0, "`"},       {":", 41, IMKKeyEvent::kShift, ":"}, {"!", 18, IMKKeyEvent::kShift, "!"},
      {" ", 49, 0, " "},       {"\r", 36, 0, "\r"},       {"\t", 48, 0, "\t"},
      {"\x7f", 51, 0, "\x7f"}, {"\x1b[D", 123, IMKKeyEvent::kFunction, nullptr},
      {"\x1b[A", 126, IMKKeyEvent::kFunction, nullptr},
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

}  // namespace
