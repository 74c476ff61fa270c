// Turns the bytes a terminal sends into key events with the virtual key
// codes and modifier flags of the input controller. A terminal reports no
// modifier presses, so Ctrl-T stands for a lone Shift tap; Ctrl-C and
// Ctrl-D end the client. Plain functions, any thread.
#pragma once

#include "IMKTypes.h"

#include <QByteArray>
#include <QList>

struct IMKTerminalKey {
  enum Kind { Event, ShiftTap, Quit };
  Kind kind = Event;
  IMKKeyEvent event;  // for Event
};

namespace IMKTerminalKeys {

// The byte that stands for a lone Shift tap (Ctrl-T).
inline constexpr char kShiftTapByte = 0x14;

// Decodes the complete keys at the front of `pending` and removes their
// bytes; an escape sequence cut short stays for the next call.
QList<IMKTerminalKey> decode(QByteArray& pending);

}  // namespace IMKTerminalKeys
