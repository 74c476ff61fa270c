#include "IMKIBusKeyClock.h"

#include "platform/imk/IMKKeyWait.h"
#include "platform/imk/IMKTypes.h"

#include <algorithm>
#include <chrono>

IMKIBusKeyClock::IMKIBusKeyClock(int waitMs, bool beat) : m_waitUs(qint64(waitMs) * 1000) {
  if (!beat) return;
  m_lastBeat = IMKKeyEvent::monotonicNow();
  m_heart = std::thread([this] { this->beat(); });
}

IMKIBusKeyClock::~IMKIBusKeyClock() {
  {
    std::lock_guard lock(m_mutex);
    m_stopping = true;
  }
  m_wake.notify_all();
  if (m_heart.joinable()) m_heart.join();
}

int IMKIBusKeyClock::waitFromEnvironment() {
  // The applications' IBus library waits IBUS_TIMEOUT milliseconds when
  // set; the daemon's own wait is not known here, its default is taken.
  bool ok = false;
  const int client = qEnvironmentVariableIntValue("IBUS_TIMEOUT", &ok);
  return ok && client > 0 ? std::min(client, kDaemonWaitMs) : kDaemonWaitMs;
}

void IMKIBusKeyClock::beat() {
  std::unique_lock lock(m_mutex);
  while (!m_stopping) {
    m_wake.wait_for(lock, std::chrono::milliseconds(kBeatMs));
    const qint64 now = IMKKeyEvent::monotonicNow();
    if (now - m_lastBeat > kStallUs) noteStall(m_lastBeat, now);
    m_lastBeat = now;
  }
}

void IMKIBusKeyClock::stalled(qint64 from, qint64 to) {
  std::lock_guard lock(m_mutex);
  noteStall(from, to);
}

void IMKIBusKeyClock::noteStall(qint64 from, qint64 to) {
  // Right after the last stall its backlog may still be unread: the two
  // are one stall, from the first one's start.
  m_stallFrom = stallStartBefore(from);
  m_stallTo = to;
}

qint64 IMKIBusKeyClock::stallStartBefore(qint64 from) const {
  return m_stallTo != 0 && from - m_stallTo < kAfterStallUs ? std::min(from, m_stallFrom) : from;
}

void IMKIBusKeyClock::received(quint32 keyval, quint32 keycode, quint32 state, qint64 now) {
  std::lock_guard lock(m_mutex);
  qint64 earliest = now;
  // The heartbeat has not run for a while: this process is only now
  // running again, and the key may have waited in the socket since the
  // last beat.
  if (m_lastBeat != 0 && now - m_lastBeat > kStallUs) earliest = m_lastBeat;
  // Just after a stall the heartbeat saw, the key may be one of its
  // backlog; a key read later came after it and is dated as it came.
  earliest = stallStartBefore(earliest);
  if (m_stamps.size() >= kMaxStamps) m_stamps.pop_front();
  m_stamps.push_back({keyval, keycode, state, earliest});
}

qint64 IMKIBusKeyClock::deadlineOf(quint32 keyval, quint32 keycode, quint32 state) {
  std::lock_guard lock(m_mutex);
  while (!m_stamps.empty()) {
    const Stamp s = m_stamps.front();
    m_stamps.pop_front();
    if (s.keyval == keyval && s.keycode == keycode && s.state == state)
      return std::max<qint64>(1, s.earliest + qint64(IMKKeyWait::deadlineAfterMs(int(m_waitUs / 1000))) * 1000);
  }
  return IMKKeyEvent::kNoDeadline;
}
