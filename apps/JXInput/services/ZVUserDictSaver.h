// Saves what the engine learned shortly after it learned it, so that a
// killed or crashed program loses only the last few seconds of learning.
// The save is debounced on the main loop: each learning (re)starts one
// single-shot timer, so a burst of choices gives one save, never one per
// key; continuous learning still saves once the oldest unsaved learning
// has waited `ceiling`. A chosen word stays pending in the engine for
// `takeBack` so that a Backspace right after the choice can take it back; a
// full save would submit it, so the timed save of a pending word waits
// until that window is over. Choosing the next word makes the previous one
// final, so while the user keeps choosing, the last word is nearly always
// pending: the save at the ceiling then writes everything but that word,
// which stays unsaved and pending. The saves on deactivation and at exit
// stay; they call saved(), which drops the timer. Main thread only.
#pragma once

#include <QTimer>

#include <chrono>
#include <functional>

class ZVUserDictSaver {
 public:
  using Clock = std::function<qint64()>;  // milliseconds, never going back
  // Saves what the engine learned; with `keepPendingWord`, all but the
  // chosen word still pending.
  using Save = std::function<void(bool keepPendingWord)>;

  static constexpr std::chrono::milliseconds kDelay{2500};
  static constexpr std::chrono::milliseconds kCeiling{6000};
  // The engine's take-back window of a chosen word.
  static constexpr std::chrono::milliseconds kTakeBack{5000};

  // The process-wide saver, saving through the composition object.
  static ZVUserDictSaver& sharedInstance();

  explicit ZVUserDictSaver(Save save, std::chrono::milliseconds delay = kDelay,
                           std::chrono::milliseconds ceiling = kCeiling, std::chrono::milliseconds takeBack = kTakeBack,
                           Clock clock = {});
  ZVUserDictSaver(const ZVUserDictSaver&) = delete;
  ZVUserDictSaver& operator=(const ZVUserDictSaver&) = delete;

  // The engine learned or forgot something; `pendingWord` when the
  // learning is a chosen word the engine holds back for its take-back window.
  void learned(bool pendingWord = false);
  // The pending word was submitted (by the next conversion) or taken back.
  void pendingWordSettled() { m_pendingWord = false; }
  // Everything learned so far was saved by another path.
  void saved();

  bool isScheduled() const { return m_timer.isActive(); }
  // When the timed save is due, by the clock; meaningful while scheduled.
  qint64 dueAt() const { return m_dueAt; }

 private:
  void arm(qint64 due);
  void fire();

  Save m_save;
  qint64 m_delay, m_ceiling, m_takeBack;
  Clock m_clock;
  QTimer m_timer;
  qint64 m_firstUnsaved = -1;  // clock time of the oldest unsaved learning; -1: none
  qint64 m_lastLearned = 0;
  qint64 m_dueAt = 0;
  bool m_pendingWord = false;
};
