// The vocabulary of a key event, in one place for the server, its clients,
// every framework's front door and the input controller: the event types,
// the modifier flags and the virtual key codes of the physical keys (each
// key named after what it types on a US layout). Plain C++ with no Qt, so
// that the front doors built into a framework's own process include it too.
#pragma once

#include <cstdint>

// Event types and modifier flags. IMKKeyMap takes them as its own and
// IMKKeyEvent names them (IMKKeyEvent::kShift is IMKKeyFlags::kShift).
struct IMKKeyFlags {
  // Event types.
  static constexpr int kKeyDown = 10;
  static constexpr int kKeyUp = 11;
  static constexpr int kFlagsChanged = 12;
  // Modifier flags.
  static constexpr std::uint32_t kCapsLock = 0x10000;
  static constexpr std::uint32_t kShift = 0x20000;
  static constexpr std::uint32_t kControl = 0x40000;
  static constexpr std::uint32_t kOption = 0x80000;
  static constexpr std::uint32_t kCommand = 0x100000;
  static constexpr std::uint32_t kNumericPad = 0x200000;
  static constexpr std::uint32_t kFunction = 0x800000;
};

// Virtual key codes. kKeyLeft, kKeyRight, kKeyDown and kKeyUp are the
// arrow keys (the event types are IMKKeyFlags::kKeyDown and kKeyUp).
namespace IMKKeyCode {

enum : std::uint16_t {
  // Letters.
  kKeyA = 0x00,
  kKeyS = 0x01,
  kKeyD = 0x02,
  kKeyF = 0x03,
  kKeyH = 0x04,
  kKeyG = 0x05,
  kKeyZ = 0x06,
  kKeyX = 0x07,
  kKeyC = 0x08,
  kKeyV = 0x09,
  kKeyB = 0x0B,
  kKeyQ = 0x0C,
  kKeyW = 0x0D,
  kKeyE = 0x0E,
  kKeyR = 0x0F,
  kKeyY = 0x10,
  kKeyT = 0x11,
  kKeyO = 0x1F,
  kKeyU = 0x20,
  kKeyI = 0x22,
  kKeyP = 0x23,
  kKeyL = 0x25,
  kKeyJ = 0x26,
  kKeyK = 0x28,
  kKeyN = 0x2D,
  kKeyM = 0x2E,
  // Digits.
  kKey1 = 0x12,
  kKey2 = 0x13,
  kKey3 = 0x14,
  kKey4 = 0x15,
  kKey6 = 0x16,
  kKey5 = 0x17,
  kKey9 = 0x19,
  kKey7 = 0x1A,
  kKey8 = 0x1C,
  kKey0 = 0x1D,
  // Punctuation.
  kKeyEquals = 0x18,
  kKeyMinus = 0x1B,
  kKeyRightBracket = 0x1E,
  kKeyLeftBracket = 0x21,
  kKeyQuote = 0x27,
  kKeySemicolon = 0x29,
  kKeyBackslash = 0x2A,
  kKeyComma = 0x2B,
  kKeySlash = 0x2C,
  kKeyPeriod = 0x2F,
  kKeyGrave = 0x32,
  // Editing.
  kKeyReturn = 0x24,
  kKeyTab = 0x30,
  kKeySpace = 0x31,
  kKeyDelete = 0x33,  // Backspace
  kKeyEscape = 0x35,
  kKeyHelp = 0x72,  // also Insert
  kKeyHome = 0x73,
  kKeyPageUp = 0x74,
  kKeyForwardDelete = 0x75,
  kKeyEnd = 0x77,
  kKeyPageDown = 0x79,
  kKeyLeft = 0x7B,
  kKeyRight = 0x7C,
  kKeyDown = 0x7D,
  kKeyUp = 0x7E,
  // Modifiers.
  kKeyRightCommand = 0x36,
  kKeyLeftCommand = 0x37,
  kKeyLeftShift = 0x38,
  kKeyCapsLock = 0x39,
  kKeyLeftOption = 0x3A,
  kKeyLeftControl = 0x3B,
  kKeyRightShift = 0x3C,
  kKeyRightOption = 0x3D,
  kKeyRightControl = 0x3E,
  // Keypad.
  kKeyPadPeriod = 0x41,
  kKeyPadMultiply = 0x43,
  kKeyPadPlus = 0x45,
  kKeyPadClear = 0x47,  // Num Lock
  kKeyPadDivide = 0x4B,
  kKeyPadEnter = 0x4C,
  kKeyPadMinus = 0x4E,
  kKeyPadEquals = 0x51,
  kKeyPad0 = 0x52,
  kKeyPad1 = 0x53,
  kKeyPad2 = 0x54,
  kKeyPad3 = 0x55,
  kKeyPad4 = 0x56,
  kKeyPad5 = 0x57,
  kKeyPad6 = 0x58,
  kKeyPad7 = 0x59,
  kKeyPad8 = 0x5B,
  kKeyPad9 = 0x5C,
  // Function keys.
  kKeyF1 = 0x7A,
  kKeyF2 = 0x78,
  kKeyF3 = 0x63,
  kKeyF4 = 0x76,
  kKeyF5 = 0x60,
  kKeyF6 = 0x61,
  kKeyF7 = 0x62,
  kKeyF8 = 0x64,
  kKeyF9 = 0x65,
  kKeyF10 = 0x6D,
  kKeyF11 = 0x67,
  kKeyF12 = 0x6F,
  // ISO and Japanese keys.
  kKeyISOSection = 0x0A,  // the extra key of ISO keyboards
  kKeyJISYen = 0x5D,
  kKeyJISUnderscore = 0x5E,
  kKeyJISPadComma = 0x5F,
};

}  // namespace IMKKeyCode
