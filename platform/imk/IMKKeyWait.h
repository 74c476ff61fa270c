// How a key's deadline (IMKKeyEvent::deadline, the last moment the server
// may begin the key) lies within the wait of the client that sent it, in
// one place for every client of the server: the terminal client, the
// Fcitx 5 addon and the IBus front door's reckoning of IBus's wait. The
// deadline lies an answer margin before the end of the wait, so that a
// key the server began in time is answered before its client gives up on
// it and acts on it itself (the application types it), even when the
// server came to it just before the deadline and is slow over it (right
// after a stop or its own start, on a loaded machine): no key is both
// composed and typed. Plain C++ with no Qt, so that a front door built into
// a framework's own process includes it too.
#pragma once

#include <algorithm>

struct IMKKeyWait {
  // A second (the input method answers a key within tens of milliseconds),
  // at most half the wait.
  static constexpr int kAnswerMarginMs = 1000;
  static constexpr int answerMarginMs(int waitMs) { return std::min(kAnswerMarginMs, waitMs / 2); }
  // The deadline of a key whose client waits `waitMs` for its answer, in
  // milliseconds after the key was sent.
  static constexpr int deadlineAfterMs(int waitMs) { return waitMs - answerMarginMs(waitMs); }
};
