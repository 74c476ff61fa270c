// Helpers of the preferences program's tests: one GUI application, a lock
// that keeps the tests that use the session bus apart (the tests of this
// program run in parallel processes on one bus, and each one's delegate
// would answer the others' requests), a spy of the notices the program
// sends, and files in the per-user folder.
#pragma once

#include "apps/JXInputPreference/ZVPreferenceNames.h"
#include "common/ZVFolders.h"
#include "platform/JXAddresses.h"
#include "platform/JXDistributedNotificationCenter.h"
#include "platform/JXPropertyList.h"
#include "platform/tests/JXPrivateBus.h"
#include "platform/tests/JXQtGuiTestApp.h"
#include "platform/tests/JXScopedAddresses.h"
#include "platform/window/JXScheduler.h"

#include <QDir>
#include <QEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QWidget>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace preftest {

// The notices these tests send change the settings of every input method
// on the bus: each test process posts on a bus of its own.
inline const bool kPrivateBus = jxtest::usePrivateSessionBus();

// Waits until every notice this process posted so far has come back from
// the bus (below).
inline bool settleBus();

// Holds an exclusive lock, shared by every process of these tests, while
// it lives: the lock of the folder that holds the test processes' private
// folders, which every one of them finds and which outlives them (a lock
// file there would be left behind). A test that holds it ends once what it
// posted has come back, so that no notice of its own reaches the tests
// after it.
class BusLock {
 public:
  BusLock() {
    const QString base = QFileInfo(QDir::homePath() + QStringLiteral("/../..")).canonicalFilePath();
    m_fd = ::open(QFile::encodeName(base).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_fd >= 0) ::flock(m_fd, LOCK_EX);
  }
  ~BusLock() {
    EXPECT_TRUE(settleBus()) << "the notices this test posted did not all come back";
    if (m_fd >= 0) ::close(m_fd);
  }
  BusLock(const BusLock&) = delete;
  BusLock& operator=(const BusLock&) = delete;

 private:
  int m_fd = -1;
};

// Records the notices this program sends (by name) as the bus delivers
// them. settle() waits until everything posted so far has arrived: it posts
// a marker of its own and spins until the marker is back.
class BusSpy {
 public:
  BusSpy() {
    jxqt::guiApp();
    m_token = JXDistributedNotificationCenter::defaultCenter().addObserver(QString(), [this](const JXNotification& n) {
      if (n.name == m_marker)
        ++m_markers;
      else if (watched().contains(n.name))
        notes.push_back(n);
    });
  }
  ~BusSpy() { JXDistributedNotificationCenter::defaultCenter().removeObserver(m_token); }

  bool settle() {
    const int want = m_markers + 1;
    JXDistributedNotificationCenter::defaultCenter().post({m_marker, QString(), {}});
    return jxqt::spinUntil([&] { return m_markers >= want; });
  }
  void clear() { notes.clear(); }

  // The notices named `name`, in order.
  std::vector<QVariantMap> named(const QString& name) const {
    std::vector<QVariantMap> out;
    for (const auto& n : notes)
      if (n.name == name) out.push_back(n.userInfo);
    return out;
  }
  // The preference pairs sent, one "key=value" per notice.
  std::vector<std::string> pairs() const {
    std::vector<std::string> out;
    for (const auto& n : notes) {
      if (n.name != zvpref::kSetPreferences) continue;
      std::string line;
      for (auto it = n.userInfo.cbegin(); it != n.userInfo.cend(); ++it)
        line += (line.empty() ? "" : ";") + it.key().toStdString() + "=" + it.value().toString().toStdString();
      out.push_back(line);
    }
    return out;
  }

  std::vector<JXNotification> notes;

 private:
  static const QStringList& watched() {
    static const QStringList names = {zvpref::kSetPreferences, zvpref::kAbbrChange,    zvpref::kSymbolSubChange,
                                      zvpref::kAutoEngChange,  zvpref::kRemoteVersion, zvpref::kManualCheckUpdate};
    return names;
  }
  QString m_marker = QStringLiteral("preference-tests-marker-%1").arg(QCoreApplication::applicationPid());
  int m_markers = 0;
  int m_token = 0;
};

inline bool settleBus() { return BusSpy().settle(); }

inline QString userFile(const QString& name) { return GetUserImPath() + name; }

// Whether `w` draws anything in a link's blue, also once the pointer has
// entered it (a link re-styles its title then).
inline bool drawsLinkBlue(QWidget* w) {
  auto blue = [w] {
    const QImage image = w->grab().toImage();
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        if (c.blue() > 160 && c.red() < 100 && c.green() < 100) return true;
      }
    return false;
  };
  if (blue()) return true;
  QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
  QCoreApplication::sendEvent(w, &enter);
  return blue();
}

inline void writeFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

inline QByteArray readFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// UTF-16LE with its byte-order mark, as the engine writes its INI files.
inline QByteArray utf16(const QString& text) {
  QByteArray bytes("\xFF\xFE", 2);
  bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
  return bytes;
}

// Saves a grab of `w` for a person to look at.
inline void grab(QWidget* w, const QString& name) {
  QDir().mkpath(QStringLiteral(JX_PREFERENCE_GRABS));
  w->grab().save(QStringLiteral(JX_PREFERENCE_GRABS "/") + name + QStringLiteral(".png"));
}

}  // namespace preftest

#include <QMessageBox>
#include <QProcess>

namespace preftest {

// The alerts open on `w`'s window, as "text|informative" each, oldest
// first; they are closed and taken away.
inline QStringList takeAlerts(QWidget* w) {
  QStringList out;
  for (QMessageBox* box : w->window()->findChildren<QMessageBox*>()) {
    if (box->property("taken").toBool()) continue;
    box->setProperty("taken", true);
    out << box->text() + QLatin1Char('|') + box->informativeText();
    box->close();
  }
  return out;
}

// A stand-in for the input method's skin server, JX_NOTIFY_SERVER: the
// platform's test peer answering "currentSkinPath" with `skin` and
// recording every "setDefaultSkinPath:".
class SkinServer {
 public:
  explicit SkinServer(const QString& skin = QString()) {
    m_process.start(QStringLiteral(JX_PLATFORM_PEER),
                    {QStringLiteral("serve-skin"), QStringLiteral("JX_NOTIFY_SERVER"), skin});
    m_ready = m_process.waitForStarted(jxqt::kAnswerWaitMs) &&
              jxqt::spinUntil([&] { return m_process.canReadLine(); }) && m_process.readLine().trimmed() == "READY";
  }
  ~SkinServer() {
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(jxqt::kAnswerWaitMs)) m_process.kill();
  }
  bool ready() const { return m_ready; }
  // The skin ids set so far.
  QStringList set() {
    m_process.waitForReadyRead(300);
    while (m_process.canReadLine()) {
      const QByteArray line = m_process.readLine().trimmed();
      if (line.startsWith("SET|")) m_set << QString::fromUtf8(line.mid(4));
    }
    return m_set;
  }

 private:
  QProcess m_process;
  bool m_ready = false;
  QStringList m_set;
};

}  // namespace preftest
