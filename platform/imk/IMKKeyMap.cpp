#include "IMKKeyMap.h"

#include "IMKKeyCodes.h"

#include <array>

namespace {

// X keysyms used below.
enum : std::uint32_t {
  XK_ISO_Level3_Shift = 0xfe03,
  XK_ISO_Left_Tab = 0xfe20,
  XK_BackSpace = 0xff08,
  XK_Tab = 0xff09,
  XK_Return = 0xff0d,
  XK_Escape = 0xff1b,
  XK_Home = 0xff50,
  XK_Left = 0xff51,
  XK_Up = 0xff52,
  XK_Right = 0xff53,
  XK_Down = 0xff54,
  XK_Prior = 0xff55,
  XK_Next = 0xff56,
  XK_End = 0xff57,
  XK_Insert = 0xff63,
  XK_Help = 0xff6a,
  XK_Num_Lock = 0xff7f,
  XK_KP_Space = 0xff80,
  XK_KP_Tab = 0xff89,
  XK_KP_Enter = 0xff8d,
  XK_KP_Home = 0xff95,
  XK_KP_Delete = 0xff9f,
  XK_KP_Equal = 0xffbd,
  XK_KP_Multiply = 0xffaa,
  XK_KP_Divide = 0xffaf,
  XK_KP_0 = 0xffb0,
  XK_KP_9 = 0xffb9,
  XK_F1 = 0xffbe,
  XK_F12 = 0xffc9,
  XK_Shift_L = 0xffe1,
  XK_Shift_R = 0xffe2,
  XK_Control_L = 0xffe3,
  XK_Control_R = 0xffe4,
  XK_Caps_Lock = 0xffe5,
  XK_Meta_L = 0xffe7,
  XK_Meta_R = 0xffe8,
  XK_Alt_L = 0xffe9,
  XK_Alt_R = 0xffea,
  XK_Super_L = 0xffeb,
  XK_Super_R = 0xffec,
  XK_Delete = 0xffff,
};

// Virtual key codes by evdev code (X key code - 8); -1 for no key.
constexpr std::array<int, 256> makeEvdevTable() {
  using namespace IMKKeyCode;
  std::array<int, 256> t{};
  for (int& v : t) v = -1;
  struct P {
    int evdev, code;
  };
  constexpr P pairs[] = {
      // letters
      {30, kKeyA},
      {31, kKeyS},
      {32, kKeyD},
      {33, kKeyF},
      {35, kKeyH},
      {34, kKeyG},
      {44, kKeyZ},
      {45, kKeyX},
      {46, kKeyC},
      {47, kKeyV},
      {48, kKeyB},
      {16, kKeyQ},
      {17, kKeyW},
      {18, kKeyE},
      {19, kKeyR},
      {21, kKeyY},
      {20, kKeyT},
      {24, kKeyO},
      {22, kKeyU},
      {23, kKeyI},
      {25, kKeyP},
      {38, kKeyL},
      {36, kKeyJ},
      {37, kKeyK},
      {49, kKeyN},
      {50, kKeyM},
      // digits 1..9, 0
      {2, kKey1},
      {3, kKey2},
      {4, kKey3},
      {5, kKey4},
      {6, kKey5},
      {7, kKey6},
      {8, kKey7},
      {9, kKey8},
      {10, kKey9},
      {11, kKey0},
      // punctuation
      {12, kKeyMinus},
      {13, kKeyEquals},
      {26, kKeyLeftBracket},
      {27, kKeyRightBracket},
      {39, kKeySemicolon},
      {40, kKeyQuote},
      {41, kKeyGrave},
      {43, kKeyBackslash},
      {51, kKeyComma},
      {52, kKeyPeriod},
      {53, kKeySlash},
      // editing and navigation
      {28, kKeyReturn},
      {15, kKeyTab},
      {57, kKeySpace},
      {14, kKeyDelete},
      {1, kKeyEscape},
      {111, kKeyForwardDelete},
      {102, kKeyHome},
      {107, kKeyEnd},
      {104, kKeyPageUp},
      {109, kKeyPageDown},
      {105, kKeyLeft},
      {106, kKeyRight},
      {108, kKeyDown},
      {103, kKeyUp},
      {110, kKeyHelp},
      {138, kKeyHelp},
      // keypad
      {83, kKeyPadPeriod},
      {55, kKeyPadMultiply},
      {78, kKeyPadPlus},
      {98, kKeyPadDivide},
      {96, kKeyPadEnter},
      {74, kKeyPadMinus},
      {82, kKeyPad0},
      {79, kKeyPad1},
      {80, kKeyPad2},
      {81, kKeyPad3},
      {75, kKeyPad4},
      {76, kKeyPad5},
      {77, kKeyPad6},
      {71, kKeyPad7},
      {72, kKeyPad8},
      {73, kKeyPad9},
      {117, kKeyPadEquals},
      {69, kKeyPadClear},
      // modifiers
      {42, kKeyLeftShift},
      {54, kKeyRightShift},
      {29, kKeyLeftControl},
      {97, kKeyRightControl},
      {56, kKeyLeftOption},
      {100, kKeyRightOption},
      {125, kKeyLeftCommand},
      {126, kKeyRightCommand},
      {58, kKeyCapsLock},
      // function keys F1..F12
      {59, kKeyF1},
      {60, kKeyF2},
      {61, kKeyF3},
      {62, kKeyF4},
      {63, kKeyF5},
      {64, kKeyF6},
      {65, kKeyF7},
      {66, kKeyF8},
      {67, kKeyF9},
      {68, kKeyF10},
      {87, kKeyF11},
      {88, kKeyF12},
      // ISO and Japanese keys
      {86, kKeyISOSection},
      {124, kKeyJISYen},
      {89, kKeyJISUnderscore},
      {121, kKeyJISPadComma},
  };
  for (const P& p : pairs) t[static_cast<std::size_t>(p.evdev)] = p.code;
  return t;
}
constexpr std::array<int, 256> kEvdev = makeEvdevTable();

// The evdev codes of the letter keys A..Z.
constexpr int kLetterEvdev[] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

// The evdev code of the US key that types a printable ASCII character; -1 for none.
int evdevOfAscii(char32_t c) {
  switch (c) {
    case U' ':
      return 57;
    case U'!':
    case U'1':
      return 2;
    case U'@':
    case U'2':
      return 3;
    case U'#':
    case U'3':
      return 4;
    case U'$':
    case U'4':
      return 5;
    case U'%':
    case U'5':
      return 6;
    case U'^':
    case U'6':
      return 7;
    case U'&':
    case U'7':
      return 8;
    case U'*':
    case U'8':
      return 9;
    case U'(':
    case U'9':
      return 10;
    case U')':
    case U'0':
      return 11;
    case U'_':
    case U'-':
      return 12;
    case U'+':
    case U'=':
      return 13;
    case U'{':
    case U'[':
      return 26;
    case U'}':
    case U']':
      return 27;
    case U':':
    case U';':
      return 39;
    case U'"':
    case U'\'':
      return 40;
    case U'~':
    case U'`':
      return 41;
    case U'|':
    case U'\\':
      return 43;
    case U'<':
    case U',':
      return 51;
    case U'>':
    case U'.':
      return 52;
    case U'?':
    case U'/':
      return 53;
    default:
      break;
  }
  if (c >= U'a' && c <= U'z') c -= 0x20;
  if (c >= U'A' && c <= U'Z') return kLetterEvdev[c - U'A'];
  return -1;
}

// The keys that have no text of their own: the character the controller
// sees for each, and the evdev code of its key.
struct Special {
  std::uint32_t keysym;
  char16_t ch;
  int evdev;
  std::uint32_t flags;
};
constexpr std::uint32_t kFn = IMKKeyMap::kFunction;
constexpr std::uint32_t kPad = IMKKeyMap::kNumericPad;
constexpr Special kSpecials[] = {
    {XK_Return, 0x0D, 28, 0},           {XK_KP_Enter, 0x03, 96, kPad},      {XK_Tab, 0x09, 15, 0},
    {XK_ISO_Left_Tab, 0x09, 15, 0},     {XK_BackSpace, 0x7F, 14, 0},        {XK_Escape, 0x1B, 1, 0},
    {XK_Delete, 0xF728, 111, kFn},      {XK_Home, 0xF729, 102, kFn},        {XK_End, 0xF72B, 107, kFn},
    {XK_Prior, 0xF72C, 104, kFn},       {XK_Next, 0xF72D, 109, kFn},        {XK_Up, 0xF700, 103, kFn | kPad},
    {XK_Down, 0xF701, 108, kFn | kPad}, {XK_Left, 0xF702, 105, kFn | kPad}, {XK_Right, 0xF703, 106, kFn | kPad},
    {XK_Insert, 0xF746, 110, kFn},      {XK_Help, 0xF746, 138, kFn},        {XK_Num_Lock, 0xF739, 69, kPad},
};

const Special* special(std::uint32_t keysym) {
  for (const Special& s : kSpecials)
    if (s.keysym == keysym) return &s;
  return nullptr;
}

// Keypad keysyms without Num Lock name a navigation key: they are that key.
std::uint32_t keypadNavigation(std::uint32_t keysym) {
  // KP_Home, KP_Left, KP_Up, KP_Right, KP_Down, KP_Prior, KP_Next, KP_End,
  // KP_Begin, KP_Insert, KP_Delete
  constexpr std::uint32_t kNav[] = {XK_Home, XK_Left, XK_Up, XK_Right,  XK_Down,  XK_Prior,
                                    XK_Next, XK_End,  0,     XK_Insert, XK_Delete};
  if (keysym < XK_KP_Home || keysym > XK_KP_Delete) return 0;
  return kNav[keysym - XK_KP_Home];
}

// The character of a keypad keysym that types one, with its US keypad key.
char32_t keypadCharacter(std::uint32_t keysym, int& evdev) {
  if (keysym >= XK_KP_0 && keysym <= XK_KP_9) {
    constexpr int kDigits[] = {82, 79, 80, 81, 75, 76, 77, 71, 72, 73};
    evdev = kDigits[keysym - XK_KP_0];
    return U'0' + (keysym - XK_KP_0);
  }
  switch (keysym) {
    case XK_KP_Space:
      evdev = 57;
      return U' ';
    case XK_KP_Tab:
      evdev = 15;
      return U'\t';
    case XK_KP_Equal:
      evdev = 117;
      return U'=';
    case XK_KP_Multiply:
      evdev = 55;
      return U'*';
    case XK_KP_Multiply + 1:  // KP_Add
      evdev = 78;
      return U'+';
    case XK_KP_Multiply + 2:  // KP_Separator
      evdev = 121;
      return U',';
    case XK_KP_Multiply + 3:  // KP_Subtract
      evdev = 74;
      return U'-';
    case XK_KP_Multiply + 4:  // KP_Decimal
      evdev = 83;
      return U'.';
    case XK_KP_Divide:
      evdev = 98;
      return U'/';
    default:
      return 0;
  }
}

// Modifier keys, one bit each in the held set, with their flag and twin.
enum ModifierKey { kShiftL, kShiftR, kControlL, kControlR, kAltL, kAltR, kSuperL, kSuperR, kCaps, kNone };

ModifierKey modifierKey(std::uint32_t keysym) {
  switch (keysym) {
    case XK_Shift_L:
      return kShiftL;
    case XK_Shift_R:
      return kShiftR;
    case XK_Control_L:
      return kControlL;
    case XK_Control_R:
      return kControlR;
    case XK_Alt_L:
    case XK_Meta_L:
      return kAltL;
    case XK_Alt_R:
    case XK_Meta_R:
      return kAltR;
    case XK_Super_L:
      return kSuperL;
    case XK_Super_R:
      return kSuperR;
    case XK_Caps_Lock:
      return kCaps;
    default:
      return kNone;
  }
}

constexpr std::uint32_t kModifierFlag[] = {IMKKeyMap::kShift,   IMKKeyMap::kShift,   IMKKeyMap::kControl,
                                           IMKKeyMap::kControl, IMKKeyMap::kOption,  IMKKeyMap::kOption,
                                           IMKKeyMap::kCommand, IMKKeyMap::kCommand, IMKKeyMap::kCapsLock};
// The evdev code of each modifier key, for senders without key codes.
constexpr int kModifierEvdev[] = {42, 54, 29, 97, 56, 100, 125, 126, 58};

std::uint32_t flagsOfState(std::uint32_t state) {
  std::uint32_t f = 0;
  if (state & IMKKeyMap::kXShift) f |= IMKKeyMap::kShift;
  if (state & IMKKeyMap::kXLock) f |= IMKKeyMap::kCapsLock;
  if (state & IMKKeyMap::kXControl) f |= IMKKeyMap::kControl;
  if (state & IMKKeyMap::kXMod1) f |= IMKKeyMap::kOption;
  if (state & (IMKKeyMap::kXMod4 | IMKKeyMap::kXSuper)) f |= IMKKeyMap::kCommand;
  return f;
}

std::uint32_t stateOfFlags(std::uint32_t flags) {
  std::uint32_t s = 0;
  if (flags & IMKKeyMap::kShift) s |= IMKKeyMap::kXShift;
  if (flags & IMKKeyMap::kCapsLock) s |= IMKKeyMap::kXLock;
  if (flags & IMKKeyMap::kControl) s |= IMKKeyMap::kXControl;
  if (flags & IMKKeyMap::kOption) s |= IMKKeyMap::kXMod1;
  if (flags & IMKKeyMap::kCommand) s |= IMKKeyMap::kXMod4;
  return s;
}

// The evdev code of a virtual key code (the first key of the table that
// has it); -1 for none.
int evdevOfVirtual(int code) {
  for (std::size_t evdev = 0; evdev < kEvdev.size(); ++evdev)
    if (kEvdev[evdev] == code) return static_cast<int>(evdev);
  return -1;
}

// The keysym of each modifier key (ModifierKey's order).
constexpr std::uint32_t kModifierKeysym[] = {XK_Shift_L, XK_Shift_R, XK_Control_L, XK_Control_R, XK_Alt_L,
                                             XK_Alt_R,   XK_Super_L, XK_Super_R,   XK_Caps_Lock};

// The keysym of a character: Latin-1 as it is, the rest in the direct
// Unicode range.
std::uint32_t keysymOfCharacter(char32_t c) { return c <= 0xFF ? c : 0x01000000 + c; }

// The first character of a UTF-16 string; 0 for none.
char32_t firstCharacter(const std::u16string& s) {
  if (s.empty()) return 0;
  const char32_t c = s[0];
  if (c >= 0xD800 && c < 0xDC00 && s.size() > 1 && s[1] >= 0xDC00 && s[1] < 0xE000)
    return 0x10000 + ((c - 0xD800) << 10) + (s[1] - 0xDC00);
  return c;
}

void appendUtf16(std::u16string& out, char32_t c) {
  if (c < 0x10000) {
    out.push_back(static_cast<char16_t>(c));
  } else {
    c -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
  }
}

bool isUnicodeScalar(char32_t c) { return c != 0 && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); }

}  // namespace

int IMKKeyMap::virtualKeyCode(std::uint32_t xKeyCode) {
  if (xKeyCode < 8 || xKeyCode - 8 >= kEvdev.size()) return -1;
  return kEvdev[xKeyCode - 8];
}

int IMKKeyMap::virtualKeyCodeOfKeysym(std::uint32_t keysym) {
  if (const Special* s = special(keysym)) return kEvdev[static_cast<std::size_t>(s->evdev)];
  if (const std::uint32_t nav = keypadNavigation(keysym)) return virtualKeyCodeOfKeysym(nav);
  int evdev = -1;
  if (keypadCharacter(keysym, evdev) != 0) return kEvdev[static_cast<std::size_t>(evdev)];
  if (keysym >= XK_F1 && keysym <= XK_F12)
    return kEvdev[static_cast<std::size_t>(keysym <= XK_F1 + 9 ? 59 + (keysym - XK_F1) : 87 + (keysym - XK_F1 - 10))];
  if (const ModifierKey m = modifierKey(keysym); m != kNone) return kEvdev[static_cast<std::size_t>(kModifierEvdev[m])];
  if (keysym >= 0x20 && keysym < 0x7F) {
    evdev = evdevOfAscii(keysym);
    return evdev < 0 ? -1 : kEvdev[static_cast<std::size_t>(evdev)];
  }
  return -1;
}

char32_t IMKKeyMap::keysymToUnicode(std::uint32_t keysym) {
  if ((keysym >= 0x20 && keysym < 0x7F) || (keysym >= 0xA0 && keysym <= 0xFF)) return keysym;
  if (keysym >= 0x01000100 && keysym <= 0x0110FFFF) {
    const char32_t c = keysym - 0x01000000;
    return isUnicodeScalar(c) ? c : 0;
  }
  return 0;
}

bool IMKKeyMap::keyOf(const Event& event, Key& key) {
  key = Key{};
  const int evdev = evdevOfVirtual(event.keyCode);
  if (evdev < 0) return false;
  key.xKeyCode = static_cast<std::uint32_t>(evdev) + 8;
  const std::uint32_t flags = event.modifierFlags;

  if (event.type == kFlagsChanged) {
    int m = 0;
    while (m < kNone && kModifierEvdev[m] != evdev) ++m;
    if (m == kNone || m == kCaps) return false;
    const std::uint32_t flag = kModifierFlag[m];
    key.keysym = kModifierKeysym[m];
    key.release = (flags & flag) == 0;
    // X reports the state before the change: without the key's flag on a
    // press, with it on a release.
    key.state = stateOfFlags(key.release ? flags | flag : flags & ~flag);
    return true;
  }
  if (event.type != kKeyDown && event.type != kKeyUp) return false;
  key.release = event.type == kKeyUp;
  key.state = stateOfFlags(flags);

  // Keys with a meaning of their own, then F-keys and the keypad.
  for (const Special& s : kSpecials)
    if (s.evdev == evdev) {
      key.keysym = s.keysym;
      return true;
    }
  if (evdev >= 59 && evdev <= 68) {
    key.keysym = XK_F1 + static_cast<std::uint32_t>(evdev - 59);
    return true;
  }
  if (evdev == 87 || evdev == 88) {
    key.keysym = XK_F1 + 10 + static_cast<std::uint32_t>(evdev - 87);
    return true;
  }
  // KP_Space and KP_Tab share their keys with Space and Tab: not these.
  for (std::uint32_t keysym = XK_KP_Multiply; keysym <= XK_KP_Equal; ++keysym) {
    int padEvdev = -1;
    if (keypadCharacter(keysym, padEvdev) != 0 && padEvdev == evdev) {
      key.keysym = keysym;
      return true;
    }
  }
  // Text: the character typed, else the key's US character; X gives a
  // letter typed with Shift as the capital's keysym.
  const auto typed = [](char32_t c) { return isUnicodeScalar(c) && c >= 0x20 && c != 0x7F; };
  char32_t ch = firstCharacter(event.charactersIgnoringModifiers);
  if (!typed(ch)) ch = firstCharacter(event.characters);
  if (!typed(ch)) {
    ch = 0;
    for (const char32_t c : U" 1234567890-=[];'`\\,./abcdefghijklmnopqrstuvwxyz")
      if (c != 0 && ch == 0 && evdevOfAscii(c) == evdev) ch = c;
    if (ch == 0) return false;
  }
  if ((flags & kShift) && ch >= U'a' && ch <= U'z') ch -= 0x20;
  key.keysym = keysymOfCharacter(ch);
  key.character = ch;
  return true;
}

IMKKeyMap::Outcome IMKKeyMap::translate(const Key& key, Event& event) {
  event = Event{};
  // The physical key: from the key code when the sender has one, else the
  // US key of the keysym.
  int code = -1;
  if (key.xKeyCode != 0) {
    code = virtualKeyCode(key.xKeyCode);
  } else {
    code = virtualKeyCodeOfKeysym(key.keysym);
  }
  if (code < 0) return Outcome::UnknownKeyCode;

  std::uint32_t flags = flagsOfState(key.state);
  if (const ModifierKey m = modifierKey(key.keysym); m != kNone) {
    // A modifier key changes the flags; the event carries them after the change.
    const std::uint32_t bit = 1u << m;
    if (m == kCaps) {
      if (key.release) return Outcome::Ignored;
      flags = (key.state & kXLock) ? flags & ~kCapsLock : flags | kCapsLock;
    } else if (!key.release) {
      m_held |= bit;
      flags |= kModifierFlag[m];
    } else {
      m_held &= ~bit;
      const std::uint32_t twin = 1u << (m ^ 1);
      if ((m_held & twin) == 0) flags &= ~kModifierFlag[m];
    }
    event.type = kFlagsChanged;
    event.keyCode = static_cast<std::uint16_t>(code);
    event.modifierFlags = flags;
    return Outcome::Event;
  }
  if (key.keysym == XK_ISO_Level3_Shift) return Outcome::Ignored;

  std::uint32_t keysym = key.keysym;
  if (const std::uint32_t nav = keypadNavigation(keysym)) {
    keysym = nav;
    code = virtualKeyCodeOfKeysym(nav);
  }
  char32_t ch = 0;
  bool text = true;  // a character that types text (not a key's private character)
  if (const Special* s = special(keysym)) {
    ch = s->ch;
    flags |= s->flags;
    text = false;
  } else if (keysym >= XK_F1 && keysym <= XK_F12) {
    ch = 0xF704 + (keysym - XK_F1);
    flags |= kFunction;
    text = false;
  } else {
    int padEvdev = -1;
    ch = keypadCharacter(keysym, padEvdev);
    if (ch != 0) {
      flags |= kNumericPad;
    } else {
      ch = keysymToUnicode(keysym);
      if (ch == 0 && isUnicodeScalar(key.character)) ch = key.character;
    }
  }
  if (ch == 0) return Outcome::NotUnicode;

  event.type = key.release ? kKeyUp : kKeyDown;
  event.keyCode = static_cast<std::uint16_t>(code);
  event.modifierFlags = flags;
  appendUtf16(event.charactersIgnoringModifiers, ch);
  if (flags & kOption) {
    // Option would have typed another character: none, so that Alt
    // accelerators stay the application's; keys without text keep theirs.
    if (!text) event.characters = event.charactersIgnoringModifiers;
  } else if ((flags & kControl) && text && ((ch >= U'a' && ch <= U'z') || (ch >= U'@' && ch <= U'_'))) {
    appendUtf16(event.characters, ch & 0x1F);
  } else {
    event.characters = event.charactersIgnoringModifiers;
  }
  return Outcome::Event;
}
