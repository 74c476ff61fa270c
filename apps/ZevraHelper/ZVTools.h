// ZevraHelper's work: enabling and selecting one of the maker's input
// sources, putting the input menu into the saved menu list, and uploading
// a crash report or the usage log with a printed result number.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class ZVTools : public QObject {
  Q_OBJECT

 public:
  // One row of sources: the input method enabled and its mode selected.
  struct SourceRow {
    QString bundleId;
    QString modeId;
  };
  static const SourceRow kZevraRow;
  static const SourceRow kZevraWBRow;
  static const SourceRow kJXRow;

  // The system notice that the waiting verbs act on.
  static const QString kLogoutContinued;

  ZVTools() = default;
  ~ZVTools() override;

  // Observe kLogoutContinued and run the matching ...AndShowIcon at each
  // arrival; nothing is selected before the first one.
  void waitAndSelectZevra();
  void waitAndSelectJX();

  void selectZevraAndShowIcon();
  void selectZevraWBAndShowIcon();
  void selectJXAndShowIcon();

  void selectZevraAndSwitchOut(bool select);
  void selectZevraWBAndSwitchOut(bool select);
  void selectJXPinyinAndSwitchOut(bool select);

  // Adds the input menu to the saved menu list of the menu-bar preference
  // file; a missing or unreadable file ends the step silently.
  void selectShowInputMenuInMenuBarNeedsReload(bool reload);

  // Uploads the file at `path` as `kind` ("crash" or "dbg") and answers
  // what is to be printed: the result numbers, without separators.
  static QByteArray send(const QString& path, const QString& kind);

  // The multipart body of an upload: the file's bytes as the field `field`
  // named `fileName`, framed by kBoundary.
  static QByteArray multipartBody(const QByteArray& content, const QString& field, const QString& fileName);
  static const QByteArray kBoundary;

 private:
  void waitAndSelect(void (ZVTools::*action)());
  static void switchOut(const SourceRow& row, bool select);

  int m_observer = 0;
};

// The menu-bar preference file and the two menu entries.
QString ZVMenuBarPreferencePath();
inline const QString kZVTextInputMenu = QStringLiteral("/System/Library/CoreServices/Menu Extras/TextInput.menu");
inline const QString kZVClockMenu = QStringLiteral("/System/Library/CoreServices/Menu Extras/Clock.menu");

// Where the input menu goes in `menuExtras`: in front of the clock; without
// one at count - 2, or 0 for fewer than two entries. Empty when the list
// already holds the input menu.
std::optional<qsizetype> ZVInputMenuInsertionIndex(const QStringList& menuExtras);

// Runs the verb in args[0] (the program's arguments after its name).
// Answers what to print; `keepRunning` is set for the verbs that then wait
// in the event loop.
QByteArray ZVRunVerb(ZVTools& tools, const QStringList& args, bool& keepRunning);
