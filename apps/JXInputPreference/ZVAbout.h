// The About window: the installed version, and a check for a newer one by
// the cloud agent (a program outside this system) when it runs. A newer or
// equal version the agent reports is kept in pub.dat and told to the input
// method.
#pragma once

#include "platform/JXNotification.h"

#include <QWidget>

class QLabel;
class QProgressBar;
class HyperLinkButton;
class ZevraPreferenceAppDelegate;

class ZVAbout : public QWidget {
  Q_OBJECT

 public:
  explicit ZVAbout(ZevraPreferenceAppDelegate* delegate);
  ~ZVAbout() override;

  static QString versionText();
  // The agent's answer; evaluated off the main thread, shown on it.
  void newVersion(const JXNotification& note);
  void sendVersionNotification(const QString& version);

  QLabel* m_TxtCtrlAbout = nullptr;
  QProgressBar* updateCheckIndicator = nullptr;
  HyperLinkButton* updateBtn = nullptr;
  QLabel* statusLabel = nullptr;
  QLabel* errorImage = nullptr;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void showFailure(const QString& key);
  void showAnswer(int comparison, const QString& version);

  ZevraPreferenceAppDelegate* m_delegate;
  int m_token = 0;
  bool m_closed = false;
};
