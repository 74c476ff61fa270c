// Turns the bytes a terminal sends into key events with the virtual key
// codes and modifier flags of the input controller. A terminal reports no
// modifier presses, so Ctrl-T stands for a lone Shift tap; Ctrl-C and
// Ctrl-D end the client. The arrows, Home, End, Page Up, Page Down and
// Forward Delete arrive as escape sequences (ESC [ ... or ESC O ...), with
// xterm's modifier parameter (ESC [ 1 ; 2 D is Shift+Left); other
// complete escape sequences are dropped, never typed. Plain functions, any
// thread.
#pragma once

#include "platform/imk/IMKTypes.h"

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

// How long a reader waits for the rest of an escape sequence before it
// takes a lone ESC for the Escape key (terminal programs wait about as long).
inline constexpr int kEscapeWaitMs = 25;

// Decodes the complete keys at the front of `pending` and removes their
// bytes; an escape sequence or a UTF-8 character cut short stays for the
// next call.
QList<IMKTerminalKey> decode(QByteArray& pending);

// Whether `pending`, as decode left it, holds the start of an escape
// sequence: the reader then calls flush once the terminal has sent nothing
// more for kEscapeWaitMs.
bool waitsForEscapeSequence(const QByteArray& pending);

// Decodes what is left once no more bytes are coming: an ESC that starts no
// complete sequence is the Escape key and the bytes after it are keys of
// their own; a UTF-8 character cut short is dropped. Empties `pending`.
QList<IMKTerminalKey> flush(QByteArray& pending);

}  // namespace IMKTerminalKeys
