/*
 * Implements the scheduler interface twice. The Qt one turns each timer into a QTimer, keeps it in
 * an id map guarded by a mutex, and moves it to the application's thread. The manual one keeps
 * plain records and fires them in due order only inside advance(). main() returns whichever
 * scheduler is installed, else a process-wide Qt one made on first use. Both remove a one-shot
 * timer from their map before its step runs, so a step may schedule again or cancel any id.
 */
#include "JXScheduler.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <limits>
#include <mutex>

JXScheduler::~JXScheduler() = default;

namespace {
std::atomic<JXScheduler*> g_installed{nullptr};
}

JXScheduler& JXScheduler::main() {
  // The pointer is atomic, so a store by setMain and a load on another thread do not race.
  if (JXScheduler* s = g_installed.load()) return *s;
  // Never freed: timers may still be cancelled while statics are destroyed.
  static JXQtScheduler* qt = new JXQtScheduler;
  return *qt;
}

void JXScheduler::setMain(JXScheduler* scheduler) { g_installed.store(scheduler); }

// ---------------------------------------------------------------------------

struct JXQtScheduler::Impl {
  std::mutex lock;  // the map is shared with threads that post
  QElapsedTimer clock;
  // Ids start at 1 and only grow, so 0 is never handed out.
  TimerId next = 1;
  std::unordered_map<TimerId, QTimer*> timers;
};

JXQtScheduler::JXQtScheduler() : m_impl(std::make_unique<Impl>()) { m_impl->clock.start(); }

JXQtScheduler::~JXQtScheduler() {
  for (auto& [id, timer] : m_impl->timers) delete timer;
}

double JXQtScheduler::now() const { return static_cast<double>(m_impl->clock.nsecsElapsed()) / 1e9; }

JXScheduler::TimerId JXQtScheduler::schedule(double delay, std::function<void()> fn, bool repeats) {
  // Worked example: a delay of -2 gives 0 ms, and a repeating delay of 0.0004 s gives 0.4 ms,
  // raised to 1. The cap keeps the later int cast in range, and that cast truncates, so 1.9 ms
  // becomes 1.
  double ms = std::max(0.0, delay) * 1000.0;
  if (repeats) ms = std::max(ms, 1.0);
  ms = std::min(ms, static_cast<double>(std::numeric_limits<int>::max()));
  auto* timer = new QTimer;
  // Timers live on the main thread whichever thread schedules them.
  if (QCoreApplication* app = QCoreApplication::instance()) timer->moveToThread(app->thread());
  timer->setSingleShot(!repeats);
  timer->setTimerType(Qt::PreciseTimer);
  timer->setInterval(static_cast<int>(ms));
  TimerId id;
  {
    std::lock_guard<std::mutex> guard(m_impl->lock);
    id = m_impl->next++;
    m_impl->timers.emplace(id, timer);
  }
  // The timer is the context object, so the connection ends when the timer is deleted. Repeating
  // timers stay in the map and run fn on every timeout.
  QObject::connect(timer, &QTimer::timeout, timer, [this, id, repeats, fn = std::move(fn)]() {
    if (!repeats) {
      // The step runs after the timer is forgotten, so it may schedule again
      // or cancel its own (already spent) id harmlessly.
      std::lock_guard<std::mutex> guard(m_impl->lock);
      auto it = m_impl->timers.find(id);
      // A missing id means cancel() already took this timer after its timeout was queued, so the
      // step is skipped.
      if (it == m_impl->timers.end()) return;
      it->second->deleteLater();
      m_impl->timers.erase(it);
    }
    fn();
  });
  // A QTimer must be started on its own thread. From another thread this call is queued, and on
  // the main thread it runs directly.
  QMetaObject::invokeMethod(timer, qOverload<>(&QTimer::start), Qt::AutoConnection);
  return id;
}

void JXQtScheduler::cancel(TimerId id) {
  QTimer* timer = nullptr;
  {
    std::lock_guard<std::mutex> guard(m_impl->lock);
    auto it = m_impl->timers.find(id);
    if (it == m_impl->timers.end()) return;
    timer = it->second;
    m_impl->timers.erase(it);
  }
  // Stopped and deleted on its own thread.
  QMetaObject::invokeMethod(timer, [timer] {
    timer->stop();
    timer->deleteLater();
  });
}

// ---------------------------------------------------------------------------

JXScheduler::TimerId JXManualScheduler::schedule(double delay, std::function<void()> fn, bool repeats) {
  const TimerId id = m_next++;
  Timer t;
  t.interval = std::max(0.0, delay);
  // The same one-millisecond floor as the Qt scheduler. Without it, a zero interval would leave
  // the timer due at the same instant forever, and advance() would never end.
  if (repeats) t.interval = std::max(t.interval, 0.001);
  t.due = m_now + t.interval;
  t.repeats = repeats;
  // order breaks ties between equal due times, in scheduling order.
  t.order = m_order++;
  t.fn = std::move(fn);
  m_timers.emplace(id, std::move(t));
  return id;
}

void JXManualScheduler::cancel(TimerId id) { m_timers.erase(id); }

void JXManualScheduler::advance(double seconds) {
  const double end = m_now + std::max(0.0, seconds);
  for (;;) {
    // The earliest due timer, ties in the order they were scheduled.
    auto best = m_timers.end();
    for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
      // Timers due after the end of this span wait for a later advance().
      if (it->second.due > end) continue;
      if (best == m_timers.end() || it->second.due < best->second.due ||
          (it->second.due == best->second.due && it->second.order < best->second.order))
        best = it;
    }
    if (best == m_timers.end()) break;
    m_now = std::max(m_now, best->second.due);
    std::function<void()> fn;
    if (best->second.repeats) {
      // Worked example: interval 0.1 and advance(0.25) fire it at 0.1 and 0.2. The fresh order
      // puts it behind the others due at the same time.
      best->second.due += best->second.interval;
      best->second.order = m_order++;
      fn = best->second.fn;  // the timer may cancel itself while it runs
    } else {
      fn = std::move(best->second.fn);
      m_timers.erase(best);
    }
    fn();
  }
  // Time always ends at the requested point, even when the last timer fired earlier.
  m_now = end;
}
