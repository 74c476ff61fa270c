#include "ZVUserDictSaver.h"

#include "apps/JXInput/core/ConversionEngine.h"
#include "apps/JXInput/core/ZVPyConversionEngine.h"

#include <QElapsedTimer>

#include <algorithm>

namespace {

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
  // Never destroyed, as every shared object of the programs.
  static ZVUserDictSaver* const instance = new ZVUserDictSaver([](bool keepPendingWord) {
    ZVPyConversionEngine* engine = ConversionEngine::sharedConversionEngine().currentEngine();
    if (engine == nullptr) return;
    if (keepPendingWord)
      engine->saveUsrDictKeepingPendingWord();
    else
      engine->saveUsrDict();
  });
  return *instance;
}

ZVUserDictSaver::ZVUserDictSaver(Save save, std::chrono::milliseconds delay, std::chrono::milliseconds ceiling,
                                 std::chrono::milliseconds takeBack, Clock clock)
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
  arm(std::min(now + m_delay, m_firstUnsaved + m_ceiling));
}

void ZVUserDictSaver::saved() {
  m_timer.stop();
  m_firstUnsaved = -1;
  m_pendingWord = false;
}

void ZVUserDictSaver::arm(qint64 due) {
  m_dueAt = due;
  m_timer.start(static_cast<int>(std::max<qint64>(0, due - m_clock())));
}

void ZVUserDictSaver::fire() {
  if (m_firstUnsaved < 0) return;
  const qint64 now = m_clock();
  // A word that Backspace may still take back is not forced in early.
  if (m_pendingWord && now < m_lastLearned + m_takeBack) {
    // Learnings older than the pending word do not wait past the ceiling:
    // they are saved without it, and the word is the oldest unsaved one.
    const bool olderUnsaved = m_firstUnsaved < m_lastLearned;
    if (olderUnsaved && now >= m_firstUnsaved + m_ceiling) {
      m_firstUnsaved = m_lastLearned;
      m_save(true);
    }
    qint64 due = m_lastLearned + m_takeBack;
    if (m_firstUnsaved < m_lastLearned) due = std::min(due, m_firstUnsaved + m_ceiling);
    arm(due);
    return;
  }
  saved();
  m_save(false);
}
