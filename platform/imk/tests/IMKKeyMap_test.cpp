/*
 * Tests IMKKeyMap, which turns an X key (keysym, X key code, modifier state, release) into a
 * controller event, and keyOf, which turns an event back into such a key. Most checks are tables:
 * each entry is translated on its own map and compared field by field. Modifier keys are tested
 * through one shared map, because whether a flag stays set depends on which twin keys are still
 * held. Further tests cover reset, the round trip from key to event and back, and events the input
 * method builds itself.
 */
#include "platform/imk/IMKKeyMap.h"

#include <gtest/gtest.h>

namespace IMKKeyMap_test {
namespace {

using Outcome = IMKKeyMap::Outcome;

// State bits IMKKeyMap names no constant for. The cases show translate drops them: a keypad digit
// with this bit set yields only kNumericPad.
constexpr std::uint32_t kNumLockBit = 1u << 4;
// Also dropped: 'q' with this bit translates to flags 0, exactly as without it.
constexpr std::uint32_t kAltGrBit = 1u << 7;

// X key code of an evdev code.
constexpr std::uint32_t x(std::uint32_t evdev) { return evdev + 8; }

// One expected translation. When the outcome is not Event, only what, key and outcome are read, so
// the defaults below never matter for those rows.
struct Case {
  const char* what;
  // Given in the tables as {keysym, X key code, state, release, character}. The fifth value is the
  // character that legacy keysyms such as 0x6c1 need; without it they give NotUnicode.
  IMKKeyMap::Key key;
  Outcome outcome;
  int type = IMKKeyMap::kKeyDown;
  std::uint16_t code = 0;
  std::uint32_t flags = 0;
  // characters and charactersIgnoringModifiers differ only under Control or Alt: Control+C gives
  // "\x03" against "c", and Alt+a gives "" against "a".
  std::u16string chars = {};
  std::u16string ignoring = {};
};

TEST(IMKKeyMap, MapsSingleKeysToControllerEvents) {
  using K = IMKKeyMap;
  // X key codes are evdev codes plus 8, so x(49) is 57, which maps to keyCode 0x2D. A key code of
  // 0 falls back to the keysym's US key, so 'n' still reaches 0x2D. A code below 8, or one with no
  // key, is UnknownKeyCode.
  const Case cases[] = {
      {"letter", {'n', x(49), 0}, Outcome::Event, K::kKeyDown, 0x2D, 0, u"n", u"n"},
      {"release is key up", {'n', x(49), 0, true}, Outcome::Event, K::kKeyUp, 0x2D, 0, u"n", u"n"},
      {"shifted letter", {'A', x(30), K::kXShift}, Outcome::Event, K::kKeyDown, 0x00, K::kShift, u"A", u"A"},
      {"Caps Lock on", {'A', x(30), K::kXLock}, Outcome::Event, K::kKeyDown, 0x00, K::kCapsLock, u"A", u"A"},
      {"digit", {'2', x(3), 0}, Outcome::Event, K::kKeyDown, 0x13, 0, u"2", u"2"},
      {"space", {' ', x(57), 0}, Outcome::Event, K::kKeyDown, 0x31, 0, u" ", u" "},
      {"Return", {0xff0d, x(28), 0}, Outcome::Event, K::kKeyDown, 0x24, 0, u"\r", u"\r"},
      {"keypad Enter", {0xff8d, x(96), 0}, Outcome::Event, K::kKeyDown, 0x4C, K::kNumericPad, u"\x03", u"\x03"},
      {"BackSpace", {0xff08, x(14), 0}, Outcome::Event, K::kKeyDown, 0x33, 0, u"\x7f", u"\x7f"},
      {"Escape", {0xff1b, x(1), 0}, Outcome::Event, K::kKeyDown, 0x35, 0, u"\x1b", u"\x1b"},
      {"Shift+Tab", {0xfe20, x(15), K::kXShift}, Outcome::Event, K::kKeyDown, 0x30, K::kShift, u"\t", u"\t"},
      {"forward Delete", {0xffff, x(111), 0}, Outcome::Event, K::kKeyDown, 0x75, K::kFunction, u"\uF728", u"\uF728"},
      {"Page Up", {0xff55, x(104), 0}, Outcome::Event, K::kKeyDown, 0x74, K::kFunction, u"\uF72C", u"\uF72C"},
      {"Left arrow",
       {0xff51, x(105), 0},
       Outcome::Event,
       K::kKeyDown,
       0x7B,
       K::kFunction | K::kNumericPad,
       u"\uF702",
       u"\uF702"},
      {"F12", {0xffc9, x(88), 0}, Outcome::Event, K::kKeyDown, 0x6F, K::kFunction, u"\uF70F", u"\uF70F"},
      {"keypad digit, Num Lock bit dropped",
       {0xffb1, x(79), kNumLockBit},
       Outcome::Event,
       K::kKeyDown,
       0x53,
       K::kNumericPad,
       u"1",
       u"1"},
      {"keypad Home is Home",
       {0xff95, x(71), 0},
       Outcome::Event,
       K::kKeyDown,
       0x73,
       K::kFunction,
       u"\uF729",
       u"\uF729"},
      {"AltGr bit dropped", {'q', x(16), kAltGrBit}, Outcome::Event, K::kKeyDown, 0x0C, 0, u"q", u"q"},
      {"Control+C is a control character",
       {'c', x(46), K::kXControl},
       Outcome::Event,
       K::kKeyDown,
       0x08,
       K::kControl,
       u"\x03",
       u"c"},
      {"Control+Shift+F",
       {'F', x(33), K::kXControl | K::kXShift},
       Outcome::Event,
       K::kKeyDown,
       0x03,
       K::kControl | K::kShift,
       u"\x06",
       u"F"},
      {"Control+period keeps its character",
       {'.', x(52), K::kXControl},
       Outcome::Event,
       K::kKeyDown,
       0x2F,
       K::kControl,
       u".",
       u"."},
      {"Alt+letter types nothing", {'a', x(30), K::kXMod1}, Outcome::Event, K::kKeyDown, 0x00, K::kOption, u"", u"a"},
      {"Alt+BackSpace keeps its key",
       {0xff08, x(14), K::kXMod1},
       Outcome::Event,
       K::kKeyDown,
       0x33,
       K::kOption,
       u"\x7f",
       u"\x7f"},
      {"Super is Command", {'c', x(46), K::kXMod4}, Outcome::Event, K::kKeyDown, 0x08, K::kCommand, u"c", u"c"},
      {"virtual Super is Command",
       {'c', x(46), K::kXSuper},
       Outcome::Event,
       K::kKeyDown,
       0x08,
       K::kCommand,
       u"c",
       u"c"},
      {"no key code: the keysym's US key", {'n', 0, 0}, Outcome::Event, K::kKeyDown, 0x2D, 0, u"n", u"n"},
      {"no key code, shifted symbol", {'!', 0, K::kXShift}, Outcome::Event, K::kKeyDown, 0x12, K::kShift, u"!", u"!"},
      {"no key code, Return", {0xff0d, 0, 0}, Outcome::Event, K::kKeyDown, 0x24, 0, u"\r", u"\r"},
      {"Latin-1 keysym", {0xe9, x(26), 0}, Outcome::Event, K::kKeyDown, 0x21, 0, u"\u00e9", u"\u00e9"},
      {"direct Unicode keysym", {0x0100263A, x(30), 0}, Outcome::Event, K::kKeyDown, 0x00, 0, u"\u263A", u"\u263A"},
      {"astral keysym", {0x0101F600, x(30), 0}, Outcome::Event, K::kKeyDown, 0x00, 0, u"\U0001F600", u"\U0001F600"},
      {"legacy keysym with the framework's character",
       {0x6c1, x(33), 0, false, U'\u0430'},
       Outcome::Event,
       K::kKeyDown,
       0x03,
       0,
       u"\u0430",
       u"\u0430"},
      {"unknown key code", {'a', x(242), 0}, Outcome::UnknownKeyCode},
      {"key code below 8", {'a', 3, 0}, Outcome::UnknownKeyCode},
      {"no key code, keysym of no US key", {0x6c1, 0, 0, false, U'\u0430'}, Outcome::UnknownKeyCode},
      {"legacy keysym without a character", {0x6c1, x(33), 0}, Outcome::NotUnicode},
      {"keysym beyond Unicode", {0x01110000, x(30), 0}, Outcome::NotUnicode},
      {"surrogate keysym", {0x0100D800, x(30), 0}, Outcome::NotUnicode},
      {"media key on a known key", {0x1008ff14, x(30), 0}, Outcome::NotUnicode},
      {"AltGr key", {0xfe03, x(100), 0}, Outcome::Ignored},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh map for each case, so no modifier held in an earlier row changes this row's flags.
    IMKKeyMap map;
    IMKKeyMap::Event e;
    // ASSERT rather than EXPECT: for any other outcome the event's fields are not compared, since
    // nothing is expected of them.
    ASSERT_EQ(map.translate(c.key, e), c.outcome);
    if (c.outcome != Outcome::Event) continue;
    EXPECT_EQ(e.type, c.type);
    EXPECT_EQ(e.keyCode, c.code);
    EXPECT_EQ(e.modifierFlags, c.flags);
    EXPECT_EQ(e.characters, c.chars);
    EXPECT_EQ(e.charactersIgnoringModifiers, c.ignoring);
  }
}

// A run of modifier keys through one session's map: each press or release is
// a flags-changed event carrying the flags after it.
TEST(IMKKeyMap, ModifierKeysBecomeFlagChanges) {
  using K = IMKKeyMap;
  // A step's state is the X state before the key, as X reports it, while flags is what the event
  // must carry after it.
  struct Step {
    const char* what;
    IMKKeyMap::Key key;
    Outcome outcome;
    std::uint16_t code = 0;
    std::uint32_t flags = 0;
  };
  // The order matters. Releasing Shift_L while Shift_R is held keeps kShift, because the map
  // tracks each twin. Caps Lock toggles on its press and its release is Ignored, so the second
  // press turns it off.
  const Step steps[] = {
      {"Shift_L down", {0xffe1, x(42), 0}, Outcome::Event, 0x38, K::kShift},
      {"Shift_L up: a lone tap ends at 0", {0xffe1, x(42), K::kXShift, true}, Outcome::Event, 0x38, 0},
      {"Shift_L down again", {0xffe1, x(42), 0}, Outcome::Event, 0x38, K::kShift},
      {"Shift_R down too", {0xffe2, x(54), K::kXShift}, Outcome::Event, 0x3C, K::kShift},
      {"Shift_L up, Shift_R still held", {0xffe1, x(42), K::kXShift, true}, Outcome::Event, 0x38, K::kShift},
      {"Shift_R up", {0xffe2, x(54), K::kXShift, true}, Outcome::Event, 0x3C, 0},
      {"Control_R down", {0xffe4, x(97), 0}, Outcome::Event, 0x3E, K::kControl},
      {"Control_R up", {0xffe4, x(97), K::kXControl, true}, Outcome::Event, 0x3E, 0},
      {"Alt_L down is Option", {0xffe9, x(56), 0}, Outcome::Event, 0x3A, K::kOption},
      {"Alt_L up", {0xffe9, x(56), K::kXMod1, true}, Outcome::Event, 0x3A, 0},
      {"Super_L down is Command", {0xffeb, x(125), 0}, Outcome::Event, 0x37, K::kCommand},
      {"Super_L up", {0xffeb, x(125), K::kXMod4, true}, Outcome::Event, 0x37, 0},
      {"Caps Lock on", {0xffe5, x(58), 0}, Outcome::Event, 0x39, K::kCapsLock},
      {"Caps Lock release ignored", {0xffe5, x(58), K::kXLock, true}, Outcome::Ignored},
      {"Shift with Caps Lock on", {0xffe1, x(42), K::kXLock}, Outcome::Event, 0x38, K::kShift | K::kCapsLock},
      {"Shift up with Caps Lock on", {0xffe1, x(42), K::kXLock | K::kXShift, true}, Outcome::Event, 0x38, K::kCapsLock},
      {"Caps Lock off", {0xffe5, x(58), K::kXLock}, Outcome::Event, 0x39, 0},
      {"Shift_L without a key code", {0xffe1, 0, 0}, Outcome::Event, 0x38, K::kShift},
  };
  // Shared by every step: each result depends on the presses before it.
  IMKKeyMap map;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    IMKKeyMap::Event e;
    ASSERT_EQ(map.translate(s.key, e), s.outcome);
    if (s.outcome != Outcome::Event) continue;
    EXPECT_EQ(e.type, IMKKeyMap::kFlagsChanged);
    EXPECT_EQ(e.keyCode, s.code);
    EXPECT_EQ(e.modifierFlags, s.flags);
    // A flags-changed event never carries characters.
    EXPECT_TRUE(e.characters.empty());
  }
}

// Forgetting the held keys: a twin released after a reset no longer holds
// the flag.
TEST(IMKKeyMap, ResetForgetsHeldModifiers) {
  IMKKeyMap map;
  IMKKeyMap::Event e;
  // Shift_R pressed: the map now records it as held.
  ASSERT_EQ(map.translate({0xffe2, x(54), 0}, e), Outcome::Event);
  // After reset, the Shift_R press above is forgotten.
  map.reset();
  ASSERT_EQ(map.translate({0xffe1, x(42), IMKKeyMap::kXShift}, e), Outcome::Event);
  ASSERT_EQ(map.translate({0xffe1, x(42), IMKKeyMap::kXShift, true}, e), Outcome::Event);
  // Flags are 0 although the release's state still has kXShift. The map's own record of held keys
  // decides the flags, not the state bits. Without the reset, Shift_R would keep kShift, as in the
  // steps above.
  EXPECT_EQ(e.modifierFlags, 0u);
}

// The key handed back for an event is one that X would send for it: it
// translates to the same event. Covers each kind of key of the table.
TEST(IMKKeyMap, KeyOfAnEventTranslatesBackToIt) {
  using K = IMKKeyMap;
  // No lone modifier keys appear here; their round trip is checked against posted events below.
  const IMKKeyMap::Key keys[] = {
      {'n', x(49), 0},
      {'n', x(49), 0, true},
      {'A', x(30), K::kXShift},
      {'A', x(30), K::kXLock},
      {'2', x(3), 0},
      {'!', x(2), K::kXShift},
      {',', x(51), 0},
      {' ', x(57), 0},
      {0xff0d, x(28), 0},
      {0xff8d, x(96), 0},
      {0xff09, x(15), 0},
      {0xff08, x(14), 0},
      {0xff1b, x(1), 0},
      {0xffff, x(111), 0},
      {0xff55, x(104), 0},
      {0xff51, x(105), K::kXShift},
      {0xff54, x(108), 0, true},
      {0xffbe, x(59), 0},
      {0xffc8, x(87), 0},
      {0xffb1, x(79), 0},
      {0xffaa, x(55), 0},
      {'c', x(46), K::kXControl},
      {'q', x(16), K::kXMod1},
      {'v', x(47), K::kXMod4},
      {0xe9, x(19), 0, false, 0},
      {0x01004F60, x(30), 0},
  };
  for (const IMKKeyMap::Key& k : keys) {
    SCOPED_TRACE(k.keysym);
    IMKKeyMap map;
    IMKKeyMap::Event e;
    ASSERT_EQ(map.translate(k, e), Outcome::Event);
    IMKKeyMap::Key back;
    // keyOf must give back exactly the key that was translated: keysym, code, state and release.
    ASSERT_TRUE(IMKKeyMap::keyOf(e, back));
    EXPECT_EQ(back.keysym, k.keysym);
    EXPECT_EQ(back.xKeyCode, k.xKeyCode);
    EXPECT_EQ(back.state, k.state);
    EXPECT_EQ(back.release, k.release);
    IMKKeyMap::Event again;
    // A new map, so the result depends on the returned key alone and not on what the first
    // translation left in `map`.
    ASSERT_EQ(IMKKeyMap().translate(back, again), Outcome::Event);
    EXPECT_EQ(again.type, e.type);
    EXPECT_EQ(again.keyCode, e.keyCode);
    EXPECT_EQ(again.modifierFlags, e.modifierFlags);
    EXPECT_EQ(again.characters, e.characters);
    EXPECT_EQ(again.charactersIgnoringModifiers, e.charactersIgnoringModifiers);
  }
}

// The events the input method posts, as it builds them (flags and
// characters of its own choosing, no key of X behind them), and those
// that no key sends.
TEST(IMKKeyMap, KeyOfPostedEvents) {
  using K = IMKKeyMap;
  // An event built directly rather than translated from a key. `chars` fills both character
  // fields. Only when `known` is true are the key fields compared.
  struct Post {
    const char* what;
    int type;
    std::uint16_t code;
    std::uint32_t flags;
    const char16_t* chars;  // characters and those ignoring modifiers
    bool known;
    std::uint32_t keysym = 0;
    std::uint32_t xKeyCode = 0;
    std::uint32_t state = 0;
    bool release = false;
  };
  // For a press, state holds the other modifiers already down: Control_R with Shift gives kXShift.
  // For a release it holds the key's own bit as well, as Command up gives kXMod4. A letter without
  // characters is found by its key code (0x00 is 'a', x(30)); with Shift it becomes 'A'. Caps Lock
  // has no release to give, so it is unknown.
  const Post posts[] = {
      {"Shift down is Shift_L's press", K::kFlagsChanged, 0x38, K::kShift, u"", true, 0xffe1, x(42), 0},
      {"Shift up is its release", K::kFlagsChanged, 0x38, 0, u"", true, 0xffe1, x(42), K::kXShift, true},
      {"Control_R down with Shift held", K::kFlagsChanged, 0x3E, K::kControl | K::kShift, u"", true, 0xffe4, x(97),
       K::kXShift},
      {"Command up", K::kFlagsChanged, 0x37, 0, u"", true, 0xffeb, x(125), K::kXMod4, true},
      {"Left with Shift, no numeric-pad flag", K::kKeyDown, 0x7B, K::kShift | K::kFunction, u"\uF702", true, 0xff51,
       x(105), K::kXShift},
      {"its key-up", K::kKeyUp, 0x7B, K::kShift | K::kFunction, u"\uF702", true, 0xff51, x(105), K::kXShift, true},
      {"Delete is BackSpace", K::kKeyDown, 0x33, 0, u"\x7f", true, 0xff08, x(14)},
      {"a letter without characters: its US key", K::kKeyDown, 0x00, 0, u"", true, 'a', x(30)},
      {"the same with Shift", K::kKeyDown, 0x00, K::kShift, u"", true, 'A', x(30), K::kXShift},
      {"a lowercase letter with Shift is the capital", K::kKeyDown, 0x00, K::kShift, u"a", true, 'A', x(30),
       K::kXShift},
      {"a digit key without characters", K::kKeyDown, 0x12, 0, u"", true, '1', x(2)},
      {"Caps Lock: one event, no release", K::kFlagsChanged, 0x39, K::kCapsLock, u"", false},
      {"flags changed by a key that is no modifier", K::kFlagsChanged, 0x00, K::kShift, u"", false},
      {"a key code of no key", K::kKeyDown, 0x7F, 0, u"x", false},
      {"another event type", 13, 0x00, 0, u"a", false},
  };
  for (const Post& p : posts) {
    SCOPED_TRACE(p.what);
    IMKKeyMap::Event event;
    event.type = p.type;
    event.keyCode = p.code;
    event.modifierFlags = p.flags;
    // Both character fields get the same text, so "a lowercase letter with Shift" means keyOf must
    // take the capital from the flags.
    event.characters = event.charactersIgnoringModifiers = p.chars;
    IMKKeyMap::Key key;
    // False for events no key produces: a non-modifier flags change, key code 0x7F, or a type that
    // is neither down, up nor flags-changed.
    ASSERT_EQ(IMKKeyMap::keyOf(event, key), p.known);
    if (!p.known) continue;
    EXPECT_EQ(key.keysym, p.keysym);
    EXPECT_EQ(key.xKeyCode, p.xKeyCode);
    EXPECT_EQ(key.state, p.state);
    EXPECT_EQ(key.release, p.release);
  }
}

}  // namespace

}  // namespace IMKKeyMap_test
