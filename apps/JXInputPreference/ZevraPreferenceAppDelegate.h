// The preferences program's application delegate: receives the preference
// set (launch arguments or an open-window request), keeps it in preDict for
// the panes, opens the named window, sends every change back to the input
// method at once and ends the program when its last window closes.
// Main thread only.
#pragma once

#include "platform/JXNotification.h"

#include <QMap>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>

#include <functional>

class ZevraPreferenceAppDelegate {
 public:
  // Makes the process's delegate; shared() answers it while it lives.
  ZevraPreferenceAppDelegate();
  ~ZevraPreferenceAppDelegate();
  ZevraPreferenceAppDelegate(const ZevraPreferenceAppDelegate&) = delete;
  ZevraPreferenceAppDelegate& operator=(const ZevraPreferenceAppDelegate&) = delete;

  static ZevraPreferenceAppDelegate* shared();

  // Start-up with the process's arguments (the program path first).
  void applicationDidFinishLaunching(const QStringList& arguments);

  void loadXibNotification(const JXNotification& note);
  void handleEnvChange(const JXNotification& note);
  void loadXib(const QString& name, const QVariantMap& args);
  // Every window calls it when it closes; the program ends with status 0
  // when no window is left.
  void closeXib(const QString& name);

  // Merges `changed` into preDict and sends it to the input method as one
  // kZevraNotifySetPreferencesToJX.
  void changePreferenceSet(const QVariantMap& changed);
  // Sends the default set, switches the custom phrases on and writes the
  // lists again. Why the phrases were not saved, for the user (empty when
  // they were).
  QString restoreAll();
  static QVariantMap defaultPreferences();

  QVariantMap& preDict() { return m_preDict; }
  const QMap<QString, QVariantMap>& userInfo() const { return m_userInfo; }
  // Sheets, alerts and panels that panes register while they are open; a
  // new open-window request closes them.
  QList<QPointer<QWidget>>& hasOpenWindow() { return m_hasOpenWindow; }

  // The open window of `name` ("ZVPreferences" also for the fallback).
  QWidget* window(const QString& name) const { return m_windows.value(name); }

  // What ends the program (QCoreApplication::exit by default).
  std::function<void(int)> exitHandler;

  // The font the preference set names by `name` and `size` in points.
  static QFont fontOf(const QString& name, const QString& size);
  // The default font: the engine's dynamic font (the desktop's) at 16 points.
  static QFont defaultFont();

 private:
  QWidget* makeWindow(const QString& name);
  void mergeRequest(QVariantMap& copy);

  QMap<QString, QVariantMap> m_userInfo;
  QVariantMap m_preDict;
  QList<QPointer<QWidget>> m_hasOpenWindow;
  QMap<QString, QPointer<QWidget>> m_windows;
  QList<int> m_tokens;
};
