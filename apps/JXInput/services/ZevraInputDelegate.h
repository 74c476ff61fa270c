// What the input method does when it ends (SIGTERM, SIGINT, the end of the
// session): the user dictionary is pruned and saved, the user's data is
// deleted when the uninstaller asked for it, and a downloaded update that
// the update agent described in <bundle>/Contents/report is swapped in.
// At the next start the old Contents (.Contents) is removed and the user is
// told of the update. The bundle steps need a bundle folder (JXBundle); run
// from an install prefix there is none and they do nothing. One instance
// per process; main thread only, except where noted.
#pragma once

#include <QString>
#include <QVariantMap>

#include <functional>

class ZevraInputDelegate {
 public:
  static ZevraInputDelegate& sharedInstance();

  static void setFlagDeleteUserInfo(bool on = true);
  // Keeps nothing.
  void setFlagChangeContents(const QVariantMap&) {}
  void iCloudSyncStart() {}
  // Removes the per-user folder without following links out of it; true
  // when nothing failed.
  bool DeleteUserInfo();
  // Runs the end-of-program steps; always answers that the program may end.
  bool applicationShouldTerminate();

  // Termination's last steps: the update hand-over of Contents/report.
  void installNewContents();

  // The post-update notice, on a thread of its own; the ...Now form runs
  // on the calling thread and answers whether the report asked for the
  // notice. .Contents is removed either way.
  void notificationUserUpdateInfo();
  bool notificationUserUpdateInfoNow();
  // The notice for `version`: title, subtitle and the two buttons.
  static QVariantMap updateNotice(const QString& version);

  // Whether the folder's own name is "Contents" followed by a version that
  // is strictly newer than the installed full version (four components
  // compared as integers; fewer than four answer no).
  static bool checkNewContents(const QString& path);
  // "2.6" compared as text with the installed bundle's CFBundleFullVersion:
  // 1 when "2.6" sorts after it, 2 before, 0 equal.
  int isMoveFolder() const;

  // The bundle folder of the bundle steps: JXBundle's, or the tests'.
  QString bundleFolder() const;

  // Tests: the bundle folder (empty: JXBundle's), and the renames of the
  // swap (empty: rename(2)).
  void setBundleFolderForTesting(const QString& folder) { m_bundleForTesting = folder; }
  using Rename = std::function<bool(const QString& from, const QString& to)>;
  void setRenameForTesting(Rename rename) { m_rename = std::move(rename); }

 private:
  ZevraInputDelegate() = default;
  bool rename(const QString& from, const QString& to) const;

  QString m_bundleForTesting;
  Rename m_rename;
};
