// When IBus stops waiting for the engine's answer to a key. ibus-daemon
// waits for the engine's answer to ProcessKeyEvent for a while (15 s unless
// it runs with --timeout) and then answers the application "not handled":
// the application types the key itself. IBus's key carries no time, so the
// engine reckons from the earliest moment the key can have been sent: when
// the connection's reader thread took the message, or, when the key was
// read with the backlog of a stop or starvation of this process (a
// heartbeat thread missed its beats, and the key came in then or right
// after), the last beat before that gap. A key that came in later is dated
// as it came. A key whose answer could come after IBus gave up gets a
// deadline already past, and the server leaves it alone
// (IMKKeyEvent::deadline): the application alone acts on it.
//
// received() runs on the connection's reader thread, deadlineOf() on the
// main thread; the stamps pass in the order the messages came.
#pragma once

#include <QtGlobal>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

class IMKIBusKeyClock {
 public:
  // How long ibus-daemon waits for the engine by default. The engine must
  // begin a key an answer margin sooner than that (IMKKeyWait), so that its
  // answer (the key handled, its marked text) reaches the daemon in time.
  static constexpr int kDaemonWaitMs = 15000;
  // The heartbeat's period and the silence that counts as a stall.
  static constexpr int kBeatMs = 100;
  static constexpr qint64 kStallUs = 500'000;
  // How long after a stall's end a key read may still be one sent during
  // it. The keys sent meanwhile wait in the socket, and the reader thread
  // reads them as soon as the process runs again, together with the
  // heartbeat's first beat; a key read later was sent after the stall and
  // has IBus's whole wait ahead. A stall that begins this soon after
  // another is taken as part of it: its backlog may not have been read.
  static constexpr qint64 kAfterStallUs = 500'000;
  // Stamps kept for keys the main thread has not taken yet.
  static constexpr std::size_t kMaxStamps = 256;

  // `waitMs`: how long IBus waits for the engine (IBUS_TIMEOUT when the
  // environment sets a shorter one, kDaemonWaitMs otherwise). `beat` false:
  // no heartbeat thread (tests tell the stalls).
  explicit IMKIBusKeyClock(int waitMs = waitFromEnvironment(), bool beat = true);
  ~IMKIBusKeyClock();
  IMKIBusKeyClock(const IMKIBusKeyClock&) = delete;
  IMKIBusKeyClock& operator=(const IMKIBusKeyClock&) = delete;

  static int waitFromEnvironment();

  // A ProcessKeyEvent call with these values came in at `now`
  // (CLOCK_MONOTONIC, microseconds).
  void received(quint32 keyval, quint32 keycode, quint32 state, qint64 now);
  // The deadline of the key with these values (IMKKeyEvent::deadline): the
  // oldest stamp that matches, those before it dropped; none when no stamp
  // matches.
  qint64 deadlineOf(quint32 keyval, quint32 keycode, quint32 state);
  // The process did not run from `from` to `to` (the heartbeat saw it).
  void stalled(qint64 from, qint64 to);

 private:
  struct Stamp {
    quint32 keyval, keycode, state;
    qint64 earliest;
  };
  void beat();
  // Records a stall; the caller holds m_mutex.
  void noteStall(qint64 from, qint64 to);
  // The start of the stall a key read at `from` may have been sent in, or
  // `from`; the caller holds m_mutex.
  qint64 stallStartBefore(qint64 from) const;

  const qint64 m_waitUs;
  std::mutex m_mutex;
  std::condition_variable m_wake;
  bool m_stopping = false;
  qint64 m_lastBeat = 0;  // 0: no heartbeat
  qint64 m_stallFrom = 0, m_stallTo = 0;
  std::deque<Stamp> m_stamps;
  std::thread m_heart;
};
