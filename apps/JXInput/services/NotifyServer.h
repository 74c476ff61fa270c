// The input method's distributed object: the operations the preferences
// program and the cloud agent call across processes (skin, settings, the
// whole preference set, cloud results, two hooks for automated checks).
// It keeps no state: every operation forwards to the current composition
// object, the candidate window or the input controller. Calls arrive on
// the main loop, one at a time, between key events.
#pragma once

#include "platform/JXDistributedObjectServer.h"
#include "platform/imk/IMKServer.h"

#include <QFont>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>

class NotifyServer {
 public:
  // The keys of the preference set, in the order it is filled.
  static const QStringList& preferenceKeys();

  // The preference set: integers and boolean settings as decimal text
  // ("%d"), texts unchanged, the candidate window's two fonts as QFont
  // values (the preferences launcher's form). The remote operation of the
  // same name sends the fonts as {fontName, fontSize}.
  QVariantMap preferencesInZevraInput() const;

  // Opens the preferences window on `tab` ("0" general, "2" appearance,
  // "3" dictionary and sync) with the preference set.
  static void openPreferences(const QString& tab);
  // Tests: the launcher openPreferences hands the set to (empty puts the
  // preferences program's launcher back).
  static void setPreferenceLauncherForTesting(std::function<void(const QVariantMap&)> launcher);

  // Adds every operation to `server`.
  static void addMethods(JXDistributedObjectServer& server);

  // The input-method server whose sessions the key-event hook reaches (it
  // must outlive the calls; null: the hook fails its calls).
  static void setInputMethodServer(IMKServer* server);

  // Vends the operations under `serverName` for the life of the process
  // (one server per name; a second call with the name returns the first).
  // Null when the name cannot be claimed: the input method then runs
  // without a server.
  static JXDistributedObjectServer* listenNotification(const QString& serverName);
  // The same under the Wubi sibling's name; nothing calls it.
  static JXDistributedObjectServer* listenWBNotification();

  // The skin id answered to other programs: the stored one, or the default
  // skin's id when the stored value is no skin id (a folder path stored by
  // an earlier version), as the candidate window shows it.
  static QString skinIdOf(const QString& stored);

  // A font as it travels between processes, and back. fontFromMap fails
  // (empty optional) without a name or a numeric size.
  static QVariantMap fontToMap(const QFont& font);
  static std::optional<QFont> fontFromMap(const QVariant& value);
};
