// The update window: the change log, and by the update mode either the
// three choices (install the downloaded package, ignore this version,
// remind later) or the note that the input method was updated. Ignoring or
// postponing is recorded as "notifyType" in updateInfo.plist of the
// per-user folder.
#pragma once

#include "platform/JXNotification.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QTextBrowser;
class ZevraPreferenceAppDelegate;

class ZVUpdateDetail : public QWidget {
  Q_OBJECT

 public:
  explicit ZVUpdateDetail(ZevraPreferenceAppDelegate* delegate);
  ~ZVUpdateDetail() override;

  // A request for a window while this one is open.
  void rearrangeUI(const JXNotification& note);
  void installPackage();
  void ignoreThisVersion();
  void promptLater();
  void okBtnClick();

  static QString choiceFilePath();
  // The change log's address (empty when the host is not configured).
  static QString changeLogAddress();

  QTextBrowser* webView = nullptr;
  QPushButton* updateBtn = nullptr;
  QPushButton* promptLaterBtn = nullptr;
  QPushButton* ignoreThisBtn = nullptr;
  QPushButton* okBtn = nullptr;
  QLabel* sloganString = nullptr;
  QLabel* localVerString = nullptr;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void arrange(bool repeated);
  void loadChangeLog();
  void showOffline();
  void recordChoice(const QString& choice);

  ZevraPreferenceAppDelegate* m_delegate;
  int m_token = 0;
  bool m_closed = false;
};
