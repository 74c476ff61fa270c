/*
 * Delays saves of the user dictionary after learning. Each learned() call aims the save at delay
 * after the latest learning, but never later than ceiling after the first unsaved learning. A
 * single-shot timer then calls fire(), which clears the unsaved state through saved() and runs the
 * save callback. A word that is still pending waits until takeBack after it was learned. Times are
 * milliseconds from the injected clock.
 */
#include "ZVUserDictSaver.h"

#include "ConversionEngine.h"
#include "ZVPyConversionEngine.h"

#include <QElapsedTimer>

#include <algorithm>

namespace {

// Milliseconds since the first call, because the static timer starts on first use.
qint64 steadyMs() {
  static QElapsedTimer started = [] {
    QElapsedTimer t;
    t.start();
    return t;
  }();
  return started.elapsed();
}

}  // namespace

ZVUserDictSaver& ZVUserDictSaver::sharedInstance() {
  static ZVUserDictSaver instance([] {
    if (ZVPyConversionEngine* engine = ConversionEngine::sharedConversionEngine().currentEngine())
      engine->saveUsrDict();
  });
  return instance;
}

ZVUserDictSaver::ZVUserDictSaver(std::function<void()> save, std::chrono::milliseconds delay,
                                 std::chrono::milliseconds ceiling, std::chrono::milliseconds takeBack, Clock clock)
    : m_save(std::move(save)),
      m_delay(delay.count()),
      m_ceiling(ceiling.count()),
      m_takeBack(takeBack.count()),
      m_clock(clock ? std::move(clock) : Clock(steadyMs)) {
  m_timer.setSingleShot(true);
  m_timer.setTimerType(Qt::CoarseTimer);
  QObject::connect(&m_timer, &QTimer::timeout, [this] { fire(); });
}

void ZVUserDictSaver::learned(bool pendingWord) {
  const qint64 now = m_clock();
  if (m_firstUnsaved < 0) m_firstUnsaved = now;
  m_lastLearned = now;
  m_pendingWord = pendingWord;
  // Example with delay 2000 and ceiling 10000: a first learning at 0 aims at 2000, and a learning
  // at 9000 aims at min(11000, 10000), which is 10000.
  arm(std::min(now + m_delay, m_firstUnsaved + m_ceiling));
}

void ZVUserDictSaver::saved() {
  m_timer.stop();
  m_firstUnsaved = -1;
  m_pendingWord = false;
}

void ZVUserDictSaver::arm(qint64 due) {
  m_dueAt = due;
  // A due time already passed is clamped to 0, so the timer fires at once; restarting the timer
  // replaces the earlier due time.
  m_timer.start(static_cast<int>(std::max<qint64>(0, due - m_clock())));
}

void ZVUserDictSaver::fire() {
  if (m_firstUnsaved < 0) return;
  // A word that Backspace may still take back is not forced in early.
  if (m_pendingWord && m_clock() < m_lastLearned + m_takeBack) {
    arm(m_lastLearned + m_takeBack);
    return;
  }
  saved();
  m_save();
}
