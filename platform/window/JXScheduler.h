// The main loop's clock and timers, behind one interface so that windows,
// animations and their tests share them. Every timer fires on the main
// thread. Tests install a JXManualScheduler, whose time moves only when the
// test says so, so no test waits on real seconds.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>

class JXScheduler {
 public:
  using TimerId = std::uint64_t;  // 0 is never a timer

  virtual ~JXScheduler();

  // Seconds on a monotonic clock.
  virtual double now() const = 0;

  // Runs `fn` on the main loop after `delay` seconds (0: at the next turn of
  // the loop). A repeating timer fires every `delay` seconds until cancelled;
  // a repeating delay below one millisecond counts as one millisecond.
  virtual TimerId schedule(double delay, std::function<void()> fn, bool repeats = false) = 0;

  // Unknown, fired or already cancelled ids are ignored; a timer may cancel
  // itself from its own step.
  virtual void cancel(TimerId id) = 0;

  TimerId post(std::function<void()> fn) { return schedule(0, std::move(fn)); }

  // The installed scheduler, else the process's Qt main-loop one.
  static JXScheduler& main();
  // Installs a scheduler (not owned); nullptr restores the Qt one.
  static void setMain(JXScheduler* scheduler);
};

// Timers of Qt's main loop (a QCoreApplication must exist when one fires).
class JXQtScheduler final : public JXScheduler {
 public:
  JXQtScheduler();
  ~JXQtScheduler() override;
  double now() const override;
  TimerId schedule(double delay, std::function<void()> fn, bool repeats = false) override;
  void cancel(TimerId id) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

// A scheduler for tests: time starts at 0 and moves only in advance().
class JXManualScheduler final : public JXScheduler {
 public:
  double now() const override { return m_now; }
  TimerId schedule(double delay, std::function<void()> fn, bool repeats = false) override;
  void cancel(TimerId id) override;

  // Moves time forward by `seconds`, firing every timer that falls due on
  // the way in time order, each with now() at its own due time (timers
  // scheduled by a step fire too when they fall due inside the span).
  void advance(double seconds);
  // Fires what is due now (posts and zero delays).
  void runPending() { advance(0); }
  std::size_t pendingCount() const { return m_timers.size(); }

 private:
  struct Timer {
    double due = 0;
    double interval = 0;
    bool repeats = false;
    std::uint64_t order = 0;
    std::function<void()> fn;
  };
  double m_now = 0;
  TimerId m_next = 1;
  std::uint64_t m_order = 0;
  std::unordered_map<TimerId, Timer> m_timers;
};

// Installs a JXManualScheduler as JXScheduler::main() for its lifetime.
class JXScopedManualScheduler {
 public:
  JXScopedManualScheduler() { JXScheduler::setMain(&m_scheduler); }
  ~JXScopedManualScheduler() { JXScheduler::setMain(nullptr); }
  JXScopedManualScheduler(const JXScopedManualScheduler&) = delete;
  JXScopedManualScheduler& operator=(const JXScopedManualScheduler&) = delete;
  JXManualScheduler& operator*() { return m_scheduler; }
  JXManualScheduler* operator->() { return &m_scheduler; }

 private:
  JXManualScheduler m_scheduler;
};
