/*
 * Shows the installed version and asks for a newer one. The constructor builds and centres a
 * fixed-size window, then takes one of three paths. It reports a failure at once, or it registers
 * an observer for the manual-check result and sends the check request. newVersion compares the
 * answer on a thread-pool worker and posts the outcome to the main thread, where showAnswer or
 * showFailure updates the status row. The observer is removed on close or on destruction, and
 * closeEvent tells the delegate only once that the window is gone.
 */
#include "ZVAbout.h"

#include "ZVPreferenceNames.h"
#include "ZVPreferenceUI.h"
#include "ZVSmallViews.h"
#include "ZevraPreferenceAppDelegate.h"
#include "common/ZVBundleInfo.h"
#include "common/ZVDistributedClient.h"
#include "common/ZVPrograms.h"
#include "common/ZVStatistician.h"
#include "platform/JXAddresses.h"
#include "platform/JXDistributedNotificationCenter.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMetaObject>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>
#include <QThreadPool>
#include <QVBoxLayout>

ZVAbout::ZVAbout(ZevraPreferenceAppDelegate* delegate) : m_delegate(delegate) {
  // The window deletes itself on close, so closeEvent and the destructor both run. closeEvent
  // zeroes m_token, so the destructor does not remove the observer a second time.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(zvui::localized(QStringLiteral("AboutTitle")));
  setWindowFlag(Qt::WindowStaysOnTopHint);
  auto* layout = new QVBoxLayout(this);
  auto* icon = new QLabel;
  icon->setPixmap(zvui::image(QStringLiteral("JXInput")).scaled(96, 96, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  icon->setAlignment(Qt::AlignCenter);
  layout->addWidget(icon);
  m_TxtCtrlAbout = new QLabel(versionText());
  m_TxtCtrlAbout->setAlignment(Qt::AlignCenter);
  layout->addWidget(m_TxtCtrlAbout);
  updateCheckIndicator = new QProgressBar;
  // A range of 0 to 0 turns the bar into a busy indicator that runs until a result hides it.
  updateCheckIndicator->setRange(0, 0);
  updateCheckIndicator->setMaximumHeight(8);
  updateCheckIndicator->setTextVisible(false);
  layout->addWidget(updateCheckIndicator);
  auto* statusRow = new QHBoxLayout;
  errorImage = new QLabel(QStringLiteral("⚠"));
  statusLabel = new QLabel(zvui::localized(QStringLiteral("CheckingUpdate")));
  updateBtn = new HyperLinkButton(zvui::localized(QStringLiteral("DownloadNewVersion")));
  statusRow->addStretch();
  statusRow->addWidget(errorImage);
  statusRow->addWidget(statusLabel);
  statusRow->addWidget(updateBtn);
  statusRow->addStretch();
  layout->addLayout(statusRow);
  setFixedSize(360, 240);

  // Both stay hidden until a result decides which of them applies.
  updateBtn->hide();
  errorImage->hide();
  // Centres the 360x240 window on the primary screen's available area. With no primary screen the
  // window keeps its default place.
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect g = geometry();
    g.moveCenter(screen->availableGeometry().center());
    move(g.topLeft());
  }

  // Without a version-check address no check runs anywhere: the window says
  // so (as the input method's version window does) and asks nothing.
  if (JXAddresses::address(QStringLiteral("versionCheck")).isEmpty()) {
    showFailure(QStringLiteral("NoVersionCheckAddress"));
  } else if (isZevraServiceProcessExit()) {
    m_token = JXDistributedNotificationCenter::defaultCenter().addObserver(
        zvpref::kManualCheckResult, [this](const JXNotification& n) { newVersion(n); });
    SendDistributedNotification(zvpref::kManualCheckUpdate);
  } else {
    showFailure(QStringLiteral("CloudFail"));
  }
}

ZVAbout::~ZVAbout() {
  if (m_token) JXDistributedNotificationCenter::defaultCenter().removeObserver(m_token);
}

QString ZVAbout::versionText() {
  QString text =
      zvui::localized(QStringLiteral("ZevraInputMethodVersion")) + GetInputMethodVersion().value_or(QString());
  // When both flags hold, the internal-test marker is the one shown.
  if (ZVInputMethodIsInternalTestVersion())
    text += QStringLiteral("(%1)").arg(zvui::localized(QStringLiteral("InternalTestVersion")));
  else if (ZVInputMethodIsPreviewTestVersion())
    text += QStringLiteral("(%1)").arg(zvui::localized(QStringLiteral("PreviewTestVersion")));
  return text;
}

void ZVAbout::showFailure(const QString& key) {
  statusLabel->setText(zvui::localized(key));
  statusLabel->show();
  updateCheckIndicator->hide();
  errorImage->show();
}

void ZVAbout::showAnswer(int comparison, const QString& version) {
  // Only a positive comparison swaps the status text for the download link. Zero or a negative
  // value shows the latest-version text instead. Both paths record the version and forward it.
  if (comparison > 0) {
    statusLabel->hide();
    updateCheckIndicator->hide();
    zvui::setLinkAddress(*updateBtn, JXAddresses::address(QStringLiteral("downloadPage")));
    updateBtn->show();
  } else {
    statusLabel->setText(zvui::localized(QStringLiteral("LatestVersion")));
    updateCheckIndicator->hide();
  }
  ZVStatistician::setPubDataValue(version, QStringLiteral("ZevraInputNewVersion"));
  sendVersionNotification(version);
  m_TxtCtrlAbout->setText(versionText());
}

void ZVAbout::newVersion(const JXNotification& note) {
  // The queued lambdas hold a QPointer, so they do nothing if the window was closed and deleted
  // before the worker finished. The user info is copied by value, so the worker never reads the
  // notification after this method returns.
  QPointer<ZVAbout> self(this);
  const QVariantMap info = note.userInfo;
  // The comparison runs on a worker; every change to the window goes back
  // to the main thread.
  QThreadPool::globalInstance()->start([self, info] {
    try {
      // An answer that is empty or has no version key is shown as a network error.
      if (info.isEmpty() || !info.contains(zvnoticekey::kVersion)) {
        // Using qApp as the context queues the lambda to the main thread, where widgets may be
        // touched.
        QMetaObject::invokeMethod(qApp, [self] {
          if (self) {
            self->showFailure(QStringLiteral("NetworkErrorWhileCheckUpdate"));
            self->m_TxtCtrlAbout->setText(versionText());
          }
        });
        return;
      }
      const QString version = info.value(zvnoticekey::kVersion).toString();
      const int comparison = GetVersionCompareResult(version);
      QMetaObject::invokeMethod(qApp, [self, comparison, version] {
        if (self) self->showAnswer(comparison, version);
      });
    } catch (const std::bad_alloc&) {
    }
  });
}

void ZVAbout::sendVersionNotification(const QString& version) {
  SendDistributedNotification(zvpref::kRemoteVersion, {{zvnoticekey::kVersion, version}});
}

void ZVAbout::closeEvent(QCloseEvent* event) {
  // The flag ensures the observer removal and the delegate call happen once, even if a close
  // arrives again.
  if (!m_closed) {
    m_closed = true;
    if (m_token) JXDistributedNotificationCenter::defaultCenter().removeObserver(m_token);
    m_token = 0;
    m_delegate->closeXib(zvpref::kAboutWindow);
  }
  event->accept();
}
