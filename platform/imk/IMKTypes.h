// Value types of the input-method server and its clients: ranges, rects,
// key events with the virtual key codes and modifier flags the input
// controller reads, the client state a client pushes with each call, and
// menu items. Plain values, any thread.
#pragma once

#include "IMKKeyCodes.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <limits>

// A text range; location kNotFound means "none" (at the current selection).
struct IMKRange {
  static constexpr qint64 kNotFound = std::numeric_limits<qint64>::max();
  qint64 location = kNotFound;
  qint64 length = 0;
  bool operator==(const IMKRange&) const = default;
};

struct IMKRect {
  double x = 0, y = 0, width = 0, height = 0;
  bool operator==(const IMKRect&) const = default;
};

struct IMKKeyEvent {
  // The event types and modifier flags, by their names in IMKKeyCodes.h
  // (named here, not inherited, so that the event stays an aggregate).
  static constexpr int kKeyDown = IMKKeyFlags::kKeyDown;
  static constexpr int kKeyUp = IMKKeyFlags::kKeyUp;
  static constexpr int kFlagsChanged = IMKKeyFlags::kFlagsChanged;
  static constexpr quint32 kCapsLock = IMKKeyFlags::kCapsLock;
  static constexpr quint32 kShift = IMKKeyFlags::kShift;
  static constexpr quint32 kControl = IMKKeyFlags::kControl;
  static constexpr quint32 kOption = IMKKeyFlags::kOption;
  static constexpr quint32 kCommand = IMKKeyFlags::kCommand;
  static constexpr quint32 kNumericPad = IMKKeyFlags::kNumericPad;
  static constexpr quint32 kFunction = IMKKeyFlags::kFunction;
  // The mask of the three event types above, as recognizedEvents answers it.
  static constexpr quint32 kKeyEventsMask = 0x1C00;

  int type = kKeyDown;
  quint16 keyCode = 0;        // hardware virtual key code
  quint32 modifierFlags = 0;  // the flags above, Caps Lock included
  QString characters;         // with modifiers applied
  QString charactersIgnoringModifiers;
  // The last moment the server may begin the key: CLOCK_MONOTONIC, which
  // every process of the machine shares, in microseconds; kNoDeadline for
  // a sender that waits as long as it takes. A key the server reads at or
  // after its deadline is left alone (answered not handled, nothing
  // changed). The sender waits for the answer a margin longer than the
  // deadline and only then acts on the key itself (an application types
  // it), so that a key the server began in time is answered before the
  // sender gives up, and no key is acted on by both. Every client makes
  // its deadline by one rule, IMKKeyWait (IMKKeyWait.h): the terminal
  // client with every other session of the client library, the Fcitx 5
  // addon, and the IBus front door's reckoning of ibus-daemon's wait.
  qint64 deadline = kNoDeadline;

  static constexpr qint64 kNoDeadline = 0;
  // A deadline that is no time (a value of another type, or not above 0).
  static constexpr qint64 kBadDeadline = -1;
  // The farthest a deadline may lie ahead: one minute (a client waits
  // milliseconds, the terminal client seconds).
  static constexpr qint64 kMaxDeadlineAheadUs = 60'000'000;

  QVariantMap toMap() const;
  static IMKKeyEvent fromMap(const QVariantMap& map);
  // Whether both texts fit jxlimits::kMaxKeyEventTextUnits; the server
  // refuses a longer one.
  bool withinLimits() const;
  // Whether the deadline is none or a time after 0 at most
  // kMaxDeadlineAheadUs after `now`; the server refuses another.
  bool deadlineWithinLimits(qint64 now) const;
  // Whether `now` is too late to begin the key (at or past its deadline).
  bool expired(qint64 now) const { return deadline != kNoDeadline && now >= deadline; }
  // CLOCK_MONOTONIC now, in microseconds.
  static qint64 monotonicNow();
  // A deadline `ms` milliseconds from now.
  static qint64 deadlineIn(int ms) { return monotonicNow() + qint64(ms) * 1000; }
};

// What the client tells the server with each call. The caret rectangle is
// in the client's device pixels, top-left origin, y growing downwards, on a
// screen `screenHeight` device pixels high with `devicePixelRatio` pixels
// per point. `windowLevel` is the level of the client's window, as the
// input method's windows count levels (0 normal; a higher number stands in
// front): a client in a raised window reports its level so that the
// candidate window is raised above it.
struct IMKClientState {
  QString bundleIdentifier;  // desktop id of the application, else its program name
  IMKRect caretPixels;
  double screenHeight = 0;
  double devicePixelRatio = 1;
  long windowLevel = 0;
  IMKRange selectedRange{0, 0};
  bool acceptsInsertion = true;
  bool secureInput = false;  // a password or PIN field: typed as it is, in English
  // The client is a desktop framework (IBus, Fcitx 5) with a candidate
  // panel of its own, which shows the page where the input method cannot
  // place its own window at the caret.
  bool frameworkPanel = false;

  QVariantMap toMap() const;
  static IMKClientState fromMap(const QVariantMap& map);
  // Whether the bundle identifier fits jxlimits::kMaxBundleIdentifierBytes
  // (UTF-8); the server refuses a longer one.
  bool withinLimits() const;
};

// What a framework's own candidate panel asks of the shown page: paging,
// moving the highlight, choosing the candidate at a place on the page.
enum class IMKPanelAction { PageUp, PageDown, CursorUp, CursorDown, Choose };

struct IMKMenuItem {
  QString title;
  bool separator = false;
  bool checked = false;
  bool enabled = true;
  std::function<void()> action;  // none: the item cannot be chosen
};
