// The dictionary page: the switch list, the cell-dictionary list over the
// engine's entry points (a zcel made by the cell-dictionary tests' writer,
// a pinyin table made from the committed syllables), its limits and its
// use switch.
#include "apps/JXInputPreference/ZVDictPage.h"
#include "PreferenceTestSupport.h"
#include "apps/JXInputPreference/JXInputConfig.h"
#include "apps/JXInputPreference/ZVPreferenceUI.h"
#include "apps/JXInputPreference/ZevraPreferenceAppDelegate.h"
#include "platform/JXFolders.h"
#include "platform/JXPropertyList.h"
#include "testsupport/jx_engineFiles.h"
#include "testsupport/jx_zcel.h"
#include "ui/link/HyperLinkButton.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace zvpref;

namespace {

QString write(const QString& name, const std::vector<unsigned char>& bytes) {
  const QString path = QDir::homePath() + QStringLiteral("/files/") + name;
  preftest::writeFile(path, QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
  return path;
}

class DictPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    jxqt::guiApp();
    QDir(GetUserImPath()).removeRecursively();
    QDir().mkpath(GetUserImPath());
    const std::string table = jxtest::PinyinTableImage(JX_SYLLABLES_FILE);
    ASSERT_FALSE(table.empty());
    const QString tablePath = QDir::homePath() + QStringLiteral("/ruzu_py.bin");
    preftest::writeFile(tablePath, QByteArray(table.data(), qsizetype(table.size())));
    JXDictCateViewController::setPinyinTable(tablePath);
    m_delegate.exitHandler = [](int) {};
    m_delegate.preDict().insert(QStringLiteral("keyUseCellDict"), QStringLiteral("1"));
    zvui::fileChooser() = [this](QWidget*, const QString&, const zvui::FilesDone& done) { done(m_chosen); };
    zvui::urlOpener() = [this](const QString& url) { m_opened << url; };
    JXInputConfig::sharedInstance().loadConfig();
  }
  void TearDown() override {
    zvui::fileChooser() = nullptr;
    zvui::urlOpener() = nullptr;
    JXDictCateViewController::setPinyinTable(QString());
  }
  QStringList names(const JXDictCateViewController& list) {
    QStringList out;
    for (int r = 0; r < list.table()->rowCount(); ++r) out << list.table()->item(r, 1)->text();
    return out;
  }

  preftest::BusLock m_lock;
  ZevraPreferenceAppDelegate m_delegate;
  QStringList m_chosen;
  QStringList m_opened;
};

TEST_F(DictPageTest, AddingInstallsAndRebuildsOnceDeletingRemoves) {
  const QString zcel =
      write(QStringLiteral("test.zcel"), jxtest::ZcelWithWords(JX_SYLLABLES_FILE, u"L100", u"TestDict", u"Test",
                                                               {{"ce ci jia", u"测词甲"}, {"ce ci yi", u"测词乙"}}));
  ZVDictPage page(&m_delegate);
  JXDictCateViewController* list = page.cateController();
  ASSERT_NE(list, nullptr);
  const QString ext = GetUserImPath() + QStringLiteral("ruzu_ext.bin");
  m_chosen = {zcel};
  list->addDict();
  EXPECT_EQ(names(*list), QStringList{QStringLiteral("TestDict")});
  EXPECT_EQ(list->table()->item(0, 3)->text(), QStringLiteral("2"));  // the word count
  EXPECT_TRUE(QFileInfo(GetUserImPath() + QStringLiteral("scd/L100.zcel")).isFile());
  EXPECT_TRUE(QFileInfo(ext).isFile());
  // The temporary copy lies in the private cross-process folder.
  const QString copy = JXFolders::crossProcess() + QStringLiteral("/zcel/temp.zcle");
  EXPECT_FALSE(JXFolders::crossProcess().isEmpty());
  EXPECT_TRUE(QFileInfo(copy).isFile());
  EXPECT_EQ(QFileInfo(JXFolders::crossProcess() + QStringLiteral("/zcel")).permissions() & 0x0077, 0);
  EXPECT_FALSE(QFileInfo::exists(QDir::tempPath() + QStringLiteral("/com.zevra.pinyin")));

  // A picture of the page for a person to look at.
  QDir().mkpath(QStringLiteral(JX_PREVIEW_GRABS));
  page.resize(page.paneSize());
  page.show();
  QCoreApplication::processEvents();
  page.grab().save(QStringLiteral(JX_PREVIEW_GRABS "/pane-dictionaries-cells.png"));

  // Twice: one row, and the extension dictionary is built again.
  ASSERT_TRUE(QFile::remove(ext));
  list->addDict();
  EXPECT_EQ(names(*list), QStringList{QStringLiteral("TestDict")});
  EXPECT_TRUE(QFileInfo(ext).isFile());

  // The row is the last one, selected; deleting it empties the list.
  EXPECT_TRUE(list->deleteButton()->isEnabled());
  list->deleteDict();
  EXPECT_EQ(list->table()->rowCount(), 0);
  EXPECT_FALSE(QFileInfo::exists(GetUserImPath() + QStringLiteral("scd/L100.zcel")));
  // Without a selection nothing happens.
  list->deleteDict();
  EXPECT_EQ(preftest::takeAlerts(list), QStringList());
}

// Only a regular file is copied for the install: a FIFO chosen as the file
// neither blocks the program nor is read, a device is not read until memory
// runs out (its size says 0), and a regular file is copied whole.
TEST_F(DictPageTest, TheInstallCopiesRegularFilesOnly) {
  const QString fifo = QDir::homePath() + QStringLiteral("/files/pipe.zcel");
  QDir().mkpath(QFileInfo(fifo).absolutePath());
  QFile::remove(fifo);
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  for (const QString& path : {fifo, QStringLiteral("/dev/zero"), QDir::homePath()})
    EXPECT_EQ(JXDictCateViewController::copyZcelTOTmpDir(path), QString()) << path.toStdString();
  ZVDictPage page(&m_delegate);
  JXDictCateViewController* list = page.cateController();
  // A file over the cap (its size says so; nothing is read), and one that
  // is read but is no cell dictionary.
  const QString huge = QDir::homePath() + QStringLiteral("/files/huge.zcel");
  {
    QFile f(huge);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_TRUE(f.resize(qint64(JXDictCateViewController::kMaxCellDictBytes) + 1));
  }
  const QString plain = write(QStringLiteral("plain.zcel"), {'z', 'c', 'e', 'l', 0, 1});
  // Each file that could not be added is shown to the user with its
  // reason, in one alert.
  m_chosen = {fifo, QStringLiteral("/dev/zero"), huge, plain};
  list->addDict();
  EXPECT_EQ(list->table()->rowCount(), 0);
  EXPECT_EQ(preftest::takeAlerts(list),
            QStringList{QStringLiteral("提示|\n未能添加：\npipe.zcel：不是普通文件\nzero：不是普通文件\n"
                                       "huge.zcel：文件过大（最多 64 MB）\nplain.zcel：不是可用的泽维词库")});
  QFile::remove(huge);

  const QString copy = JXDictCateViewController::copyZcelTOTmpDir(plain);
  ASSERT_FALSE(copy.isEmpty());
  EXPECT_EQ(preftest::readFile(copy), preftest::readFile(plain));
}

TEST_F(DictPageTest, AnOldDictionaryShowsTheUpgradeAlertAndInstallsNothing) {
  const jxtest::ScopedAddresses addresses(
      {{QStringLiteral("cellDictPage"), QStringLiteral("https://dict.example.invalid/")}});
  ASSERT_TRUE(addresses.written());
  ZVDictPage page(&m_delegate);
  JXDictCateViewController* list = page.cateController();
  EXPECT_TRUE(list->linkButton()->isEnabled());
  EXPECT_TRUE(preftest::drawsLinkBlue(list->linkButton()));
  m_chosen = {write(QStringLiteral("old.jpyd"), {'J', 'P', 'Y', 'D', 0, 1, 2, 3})};
  list->addDict();
  EXPECT_EQ(list->table()->rowCount(), 0);
  EXPECT_FALSE(QFileInfo::exists(GetUserImPath() + QStringLiteral("scdlist.ini")));
  auto* box = list->window()->findChild<QMessageBox*>();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->informativeText(),
            QStringLiteral("JX for Mac输入法词库已全面升级为泽维词库\n请至https://dict.example.invalid/下载"));
  QAbstractButton* download = nullptr;
  for (QAbstractButton* b : box->buttons())
    if (b->text() == QStringLiteral("下载")) download = b;
  ASSERT_NE(download, nullptr);
  download->click();
  EXPECT_EQ(m_opened, QStringList{QStringLiteral("https://dict.example.invalid/")});
  // The page's link points there too once the page is shown again.
  list->configPrefsUI();
  list->linkButton()->click();
  EXPECT_EQ(m_opened.size(), 2);
  EXPECT_EQ(m_opened.value(1), QStringLiteral("https://dict.example.invalid/"));
}

TEST_F(DictPageTest, LimitsSwitchAndBuiltIns) {
  preftest::BusSpy spy;
  ASSERT_TRUE(spy.settle());  // what earlier tests posted
  spy.clear();
  const auto rows = [](int n, const QString& firstId) {
    QVariantList out;
    for (int i = 0; i < n; ++i)
      out << QVariantMap{{QStringLiteral("id"), i == 0 ? firstId : QStringLiteral("L%1").arg(i)},
                         {QStringLiteral("name"), QStringLiteral("d%1").arg(i)},
                         {QStringLiteral("isEnabled"), QStringLiteral("yes")}};
    return out;
  };
  ZVDictPage page(&m_delegate);
  JXDictCateViewController* list = page.cateController();
  // No download address: the link to it shows disabled, not in link blue.
  EXPECT_FALSE(list->linkButton()->isEnabled());
  EXPECT_FALSE(preftest::drawsLinkBlue(list->linkButton()));
  JXInputConfig& config = JXInputConfig::sharedInstance();
  for (int n : {24, 25}) {
    config.setObject(rows(n, QStringLiteral("L0")), QStringLiteral("jxDictArray"));
    list->configPrefsUI();
    EXPECT_EQ(list->addButton()->isEnabled(), n < 25) << n;
  }
  // 500 rows: the add action only says so; too many chosen files likewise.
  config.setObject(rows(500, QStringLiteral("L0")), QStringLiteral("jxDictArray"));
  list->configPrefsUI();
  list->addDict();
  EXPECT_EQ(preftest::takeAlerts(list), QStringList{QStringLiteral("提示|\n词库太多了,清除一些不常用的吧！")});
  config.setObject(rows(499, QStringLiteral("L0")), QStringLiteral("jxDictArray"));
  list->configPrefsUI();
  m_chosen = {QStringLiteral("/nowhere/a.zcel"), QStringLiteral("/nowhere/b.zcel")};
  list->addDict();
  EXPECT_EQ(preftest::takeAlerts(list), QStringList{QStringLiteral("提示|\n词库总数不能大于500个")});

  // Built-in ids cannot be deleted.
  for (const char* id : {"1", "2", "3", "23952", " 3\n"}) {
    config.setObject(rows(2, QString::fromLatin1(id)), QStringLiteral("jxDictArray"));
    list->configPrefsUI();
    list->table()->selectRow(0);
    EXPECT_FALSE(list->deleteButton()->isEnabled()) << id;
    list->table()->selectRow(1);
    EXPECT_TRUE(list->deleteButton()->isEnabled()) << id;
  }
  // The use switch: off disables the list and both buttons, and is sent.
  list->enableButton()->click();
  EXPECT_FALSE(list->table()->isEnabled());
  EXPECT_FALSE(list->addButton()->isEnabled());
  EXPECT_FALSE(list->deleteButton()->isEnabled());
  list->enableButton()->click();
  EXPECT_TRUE(list->table()->isEnabled());
  ASSERT_TRUE(spy.settle());
  EXPECT_EQ(spy.pairs(), (std::vector<std::string>{"keyUseCellDict=0", "keyUseCellDict=1"}));

  // The row's check box flips in memory only, until the store reloads.
  list->table()->item(0, 0)->setCheckState(Qt::Unchecked);
  EXPECT_EQ(config.objectForKey(QStringLiteral("jxDictArray")).toList()[0].toMap().value(QStringLiteral("isEnabled")),
            QStringLiteral("no"));
  page.reloadPreSet();
  EXPECT_EQ(list->table()->item(0, 0)->checkState(), Qt::Unchecked);
  list->updateTable();
  EXPECT_EQ(list->table()->rowCount(), 0);  // the files list nothing
}

TEST_F(DictPageTest, SwitchListChoosesTheSubPageAndItsEmptyRowKeepsIt) {
  ZVDictPage page(&m_delegate);
  EXPECT_EQ(page.switchList()->count(), 3);
  EXPECT_EQ(page.switchList()->item(0)->text(), QStringLiteral("分类词库"));
  EXPECT_EQ(page.switchList()->item(1)->text(), QStringLiteral("自定义短语"));
  EXPECT_EQ(page.currentSubPage(), page.cateController());
  page.selectSwitchRow(1);
  ASSERT_NE(page.phraseController(), nullptr);
  EXPECT_EQ(page.currentSubPage(), page.phraseController());
  page.selectSwitchRow(2);
  EXPECT_EQ(page.currentSubPage(), page.phraseController());
  page.selectSwitchRow(0);
  EXPECT_EQ(page.currentSubPage(), page.cateController());
  EXPECT_EQ(ZVDictPage::frameLine(QRect(130, 14, 500, 380)), QRect(127, 13, 504, 382));
  EXPECT_EQ(JXDictCustomTextFieldCell::adjustedFrameToVerticallyCenterText(QRect(0, 0, 100, 26), 15),
            QRect(0, 5, 100, 16));
  EXPECT_EQ(JXDictCustomTextFieldCell::adjustedFrameToVerticallyCenterText(QRect(0, 0, 100, 10), 15),
            QRect(0, 0, 100, 10));
}

}  // namespace
