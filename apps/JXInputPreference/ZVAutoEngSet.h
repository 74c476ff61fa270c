// The per-application English list: the applications the input method
// starts in English mode in, each with a box. Applications are the
// desktop's entries (".desktop" files): the name is "Name" (else the
// program of "Exec"), the identifier the desktop id, which the input
// method's clients report as their bundle identifier. Every change is
// saved to autoEngUserSet.plist and told to the input method.
#pragma once

#include <QDialog>
#include <QStringList>
#include <QVariantList>

class QTableWidget;
class QFileDialog;
class QPushButton;
class ZevraPreferenceAppDelegate;

class ZVAutoEngSet : public QDialog {
  Q_OBJECT

 public:
  ZVAutoEngSet(ZevraPreferenceAppDelegate* delegate, QWidget* parent);
  ~ZVAutoEngSet() override;

  void loadData();
  // The add button: a chooser of desktop entries; addApps runs on its OK.
  void selectApps();
  void addApps(const QStringList& paths);
  void delelteApp();
  // A click on row `row`'s box: flips "isCheck" and saves.
  void setObjectValue(int row);
  bool isIdentifierExist(const QString& identifier) const;
  void saveSetToPlist();

  // The desktop id of the entry file at `path` ("org.gnome.gedit" for
  // ".../applications/org.gnome.gedit.desktop"); empty when it has none.
  static QString desktopId(const QString& path);
  // The icon file for an entry's "Icon": itself when absolute, else the
  // icon theme's file of that name (empty when there is none).
  static QString iconFile(const QString& icon);

  const QVariantList& list() const { return m_autoEngUserSetArray; }
  const QString& savePath() const { return m_autoEngUserSetPath; }
  QFileDialog* chooser() const { return m_chooser; }

  QTableWidget* m_autoEngSetTableView = nullptr;
  QPushButton* addButton = nullptr;
  QPushButton* deleteButton = nullptr;

 private:
  void reloadTable();

  ZevraPreferenceAppDelegate* m_delegate;
  QVariantList m_autoEngUserSetArray;
  QString m_autoEngUserSetPath;
  QFileDialog* m_chooser = nullptr;
  bool m_filling = false;
  int m_token = 0;
};
