// Turns a key as the X-based desktop frameworks deliver it (keysym, X key
// code = evdev code + 8, X modifier state, press or release) into the key
// event the input controller reads: the virtual key code of the physical
// key, the modifier flags, the event type and the characters. Plain C++
// with no Qt, so that every framework's front door (those inside JXInput
// and those loaded into a framework's own process) builds the same table.
// One object per client session: it remembers which modifier keys are held.
#pragma once

#include "IMKKeyCodes.h"

#include <cstdint>
#include <string>

// The event types and modifier flags are IMKKeyFlags' (IMKKeyCodes.h), as
// IMKKeyEvent's are.
class IMKKeyMap : public IMKKeyFlags {
 public:
  // X modifier state bits that carry meaning here; every other bit (Num
  // Lock, AltGr, Hyper, Meta, buttons, a framework's own bits) is dropped.
  static constexpr std::uint32_t kXShift = 1u << 0;
  static constexpr std::uint32_t kXLock = 1u << 1;
  static constexpr std::uint32_t kXControl = 1u << 2;
  static constexpr std::uint32_t kXMod1 = 1u << 3;    // Alt
  static constexpr std::uint32_t kXMod4 = 1u << 6;    // Super
  static constexpr std::uint32_t kXSuper = 1u << 26;  // the frameworks' virtual Super

  struct Key {
    std::uint32_t keysym = 0;
    std::uint32_t xKeyCode = 0;  // evdev + 8; 0 when the sender has none (the keysym's US key is taken)
    std::uint32_t state = 0;     // the modifier state before the key, as X reports it
    bool release = false;
    // The keysym's character from the framework's own keysym table, for
    // keysyms outside Latin-1 and the direct Unicode range; 0 when none.
    char32_t character = 0;
  };

  struct Event {
    int type = kKeyDown;
    std::uint16_t keyCode = 0;
    std::uint32_t modifierFlags = 0;
    std::u16string characters;
    std::u16string charactersIgnoringModifiers;
  };

  enum class Outcome {
    Event,           // `event` is filled: hand it to the controller
    Ignored,         // nothing for the controller (a Caps Lock release, AltGr): the application keeps it
    UnknownKeyCode,  // a key code (or, without one, a keysym) of no known key: passed through
    NotUnicode,      // a keysym with no character and no key meaning: passed through
  };

  Outcome translate(const Key& key, Event& event);

  // Forgets the held modifier keys (the session lost the keyboard).
  void reset() { m_held = 0; }

  // The reverse of `translate`, for a key the input method types into an
  // application (a synthetic key passed on): the key an X keyboard sends
  // for `event`. A key-down or key-up gives the keysym of its character
  // (of its key's own meaning for keys without text, keypad keys as keypad
  // keysyms), the X key code of its virtual key code and the X state of
  // its flags (Shift, Caps Lock, Control, Alt, Super; the state before the
  // key). A flags-changed event of a modifier key gives that key's press
  // when its flag is set, else its release, with the state before the
  // change. False for an event of no key in the table, of another type, or
  // of Caps Lock (one event per change, with no release to send).
  static bool keyOf(const Event& event, Key& key);

  // The virtual key code of an X key code; -1 for a key not in the table.
  static int virtualKeyCode(std::uint32_t xKeyCode);
  // The virtual key code of the US key that produces a keysym; -1 for none.
  static int virtualKeyCodeOfKeysym(std::uint32_t keysym);
  // The keysym's own character: Latin-1 and the direct Unicode keysyms; 0
  // for any other keysym.
  static char32_t keysymToUnicode(std::uint32_t keysym);

 private:
  std::uint32_t m_held = 0;  // one bit per modifier key held down (IMKKeyMap.cpp's ModifierKey)
};
