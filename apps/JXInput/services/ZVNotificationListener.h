// The one object through which the input method hears every notice of the
// other programs, its own panels and the input-source registry. Start-up
// makes it once, after the engine started and before the input-method
// server; it stays registered to the end of the process. Each handler turns
// one notice into calls on the composition object, the input controller
// class, the sync helper, the delegate, the statistics or the candidate
// window. Distributed notices arrive on the main loop; local ones on the
// posting thread.
#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <atomic>

class ZVNotificationListener {
 public:
  // Makes the listener and registers its observers (once per process; later
  // calls return the first listener).
  static ZVNotificationListener& init();
  static ZVNotificationListener* sharedInstance();

  // Applies the preference pairs a preferences notice carries, key by key;
  // unknown keys are ignored.
  void setPreferencesInZevraInput(const QVariantMap& pairs);

  // The input-source notice's handler: one follow-up for a burst of
  // notices reads the current source off the main thread and, when this
  // input method's mode became current, resets the input state on the main
  // loop.
  void inputMethodChanged();

  // How many input-source follow-ups have finished (a burst of notices
  // gives one).
  int inputSourceFollowUps() const { return m_followUps; }

  // A value as the preferences program sends it: the integer value of a
  // text (its leading integer, 0 for none) or of a number; and its boolean
  // value (a leading Y, y, T or t, or a non-zero integer).
  static int intValue(const QVariant& value);
  static bool boolValue(const QVariant& value);

  ZVNotificationListener(const ZVNotificationListener&) = delete;
  ZVNotificationListener& operator=(const ZVNotificationListener&) = delete;

 private:
  ZVNotificationListener();
  void registerObservers();

  std::atomic<bool> m_prevent{false};
  QString m_preIMName;
  int m_followUps = 0;
};
