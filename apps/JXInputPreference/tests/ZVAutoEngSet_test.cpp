// The per-application English list over desktop entries.
#include "apps/JXInputPreference/ZVAutoEngSet.h"
#include "PreferenceTestSupport.h"
#include "apps/JXInputPreference/ZevraPreferenceAppDelegate.h"
#include "platform/JXPropertyList.h"
#include "testsupport/jx_test_support.h"

#include <QItemSelectionModel>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace {

// Each test launches the delegate in a fresh process and gives it an empty folder, under the home
// folder, to hold the desktop entries it writes.
class AutoEngTest : public testing::Test {
 protected:
  // Each test runs in a process of its own, on fresh user folders: a
  // fresh install, so that a later test (or this one run again) starts
  // from the shipped files.
  jxtest::InANewProcess m_process;
  void SetUp() override {
    JX_SKIP_UNLESS_HERE(m_process);
    // The exit handler is replaced by one that does nothing before launching, so an exit the
    // delegate asks for is ignored.
    m_delegate.exitHandler = [](int) {};
    m_delegate.applicationDidFinishLaunching({QStringLiteral("JXInputPreference")});
    m_apps = QDir::homePath() + QStringLiteral("/apps");
    QDir().mkpath(m_apps);
  }
  // Writes the bytes as a file in the apps folder and returns its full path, which is the form
  // addApps takes.
  QString entry(const QString& file, const QByteArray& bytes) {
    const QString path = m_apps + QLatin1Char('/') + file;
    preftest::writeFile(path, bytes);
    return path;
  }
  // Reads the saved array and turns each row into "identifier:isCheck", such as
  // "org.example.Editor:1"; value_or makes a missing or unreadable file give an empty list.
  QStringList savedIds() {
    QStringList ids;
    const QVariantList list =
        JXPropertyList::readArray(preftest::userFile(QStringLiteral("autoEngUserSet.plist"))).value_or(QVariantList());
    for (const QVariant& v : list)
      ids << v.toMap().value(QStringLiteral("identifier")).toString() + QLatin1Char(':') +
                 v.toMap().value(QStringLiteral("isCheck")).toString();
    return ids;
  }

  // Members are built in declaration order, so the lock is taken before the spy and the delegate
  // exist and is released after both are gone.
  preftest::BusLock m_lock;
  preftest::BusSpy m_spy;
  ZevraPreferenceAppDelegate m_delegate;
  QString m_apps;
};

// Of the five paths, only two rows are added. The second editor path repeats the first and is
// added once. The ".desktop" entry has no identifier, and notes.desktop lacks the entry header, so
// both are skipped.
TEST_F(AutoEngTest, AddingApplicationsSavesOnceAndSkipsTheUnfit) {
  ZVAutoEngSet list(&m_delegate, nullptr);
  const qsizetype shipped = list.list().size();
  const QString icon = entry(QStringLiteral("icon.png"), "png");
  const QString editor =
      entry(QStringLiteral("org.example.Editor.desktop"), "[Desktop Entry]\nName=Editor\nIcon=" + icon.toUtf8() + "\n");
  const QString noName = entry(QStringLiteral("org.example.Tool.desktop"), "[Desktop Entry]\nExec=/usr/bin/tool -x\n");
  const QString noId = entry(QStringLiteral(".desktop"), "[Desktop Entry]\nName=Nameless\n");
  const QString notAnEntry = entry(QStringLiteral("notes.desktop"), "just text\n");
  // Notices posted while the entries were written are settled and dropped, so only what addApps
  // sends is counted.
  m_spy.settle();
  m_spy.clear();
  list.addApps({editor, noId, noName, notAnEntry, editor});
  m_spy.settle();

  ASSERT_EQ(list.list().size(), shipped + 2);
  const QVariantMap added = list.list()[shipped].toMap();
  EXPECT_EQ(added.value(QStringLiteral("name")).toString(), QStringLiteral("Editor"));
  EXPECT_EQ(added.value(QStringLiteral("identifier")).toString(), QStringLiteral("org.example.Editor"));
  EXPECT_EQ(added.value(QStringLiteral("iconPath")).toString(), icon);
  EXPECT_EQ(added.value(QStringLiteral("from")).toString(), QStringLiteral("user"));
  EXPECT_EQ(added.value(QStringLiteral("isCheck")).toString(), QStringLiteral("1"));
  // Without a name, the program of its command line.
  EXPECT_EQ(list.list()[shipped + 1].toMap().value(QStringLiteral("name")).toString(), QStringLiteral("tool"));
  // The whole batch sends one change notice, not one per added row.
  EXPECT_EQ(m_spy.named(zvpref::kAutoEngChange).size(), 1u);
  EXPECT_TRUE(savedIds().contains(QStringLiteral("org.example.Editor:1")));
  EXPECT_EQ(list.m_autoEngSetTableView->rowCount(), shipped + 2);
}

TEST_F(AutoEngTest, ClickAndDeleteSaveAndTellTheInputMethod) {
  ZVAutoEngSet list(&m_delegate, nullptr);
  list.addApps({entry(QStringLiteral("org.example.A.desktop"), "[Desktop Entry]\nName=A\n")});
  const int row = static_cast<int>(list.list().size()) - 1;
  m_spy.settle();
  m_spy.clear();

  // A click on a box that shows on.
  QTableWidgetItem* box = list.m_autoEngSetTableView->item(row, 0);
  // A newly added row starts checked.
  ASSERT_EQ(box->checkState(), Qt::Checked);
  box->setCheckState(Qt::Unchecked);
  m_spy.settle();
  EXPECT_TRUE(savedIds().contains(QStringLiteral("org.example.A:0")));
  EXPECT_EQ(m_spy.named(zvpref::kAutoEngChange).size(), 1u);

  // Delete with nothing selected: nothing changes, nothing is sent.
  m_spy.clear();
  list.m_autoEngSetTableView->clearSelection();
  // With no row selected, the delete leaves both the list and the notices untouched.
  list.delelteApp();
  m_spy.settle();
  EXPECT_TRUE(m_spy.notes.empty());
  EXPECT_EQ(list.list().size(), row + 1);

  list.m_autoEngSetTableView->selectRow(row);
  list.delelteApp();
  m_spy.settle();
  EXPECT_EQ(list.list().size(), row);
  EXPECT_FALSE(savedIds().join(QLatin1Char(' ')).contains(QStringLiteral("org.example.A")));
  EXPECT_EQ(m_spy.named(zvpref::kAutoEngChange).size(), 1u);

  // The next load reads what was saved.
  ZVAutoEngSet again(&m_delegate, nullptr);
  EXPECT_EQ(again.list(), list.list());
}

}  // namespace
