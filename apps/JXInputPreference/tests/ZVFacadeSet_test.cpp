// The appearance pane and its preview: the skin list, install and delete
// through jpys packages of the skin kit, the stand-in input method's skin
// server, page size, one-line mode and font, the preview's placement, and
// pictures of the preview and the pane.
#include "apps/JXInputPreference/ZVFacadeSet.h"
#include "PreferenceTestSupport.h"
#include "apps/JXInputPreference/JXInputConfig.h"
#include "apps/JXInputPreference/ZVPreView.h"
#include "apps/JXInputPreference/ZVPreferenceUI.h"
#include "apps/JXInputPreference/ZevraPreferenceAppDelegate.h"
#include "common/ZVDistributedClient.h"
#include "common/ZVPreferenceLauncher.h"
#include "platform/JXPropertyList.h"
#include "platform/draw/JXFonts.h"
#include "platform/limits/JXSkinPackageLimits.h"
#include "ui/candidate/views/JXAdaptCandidatesView.h"
#include "ui/skn/tests/kit/skin_builder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace zvpref;

namespace {

const QString kWhite = ZVFacadeSet::kWhiteSkinId;
const QString kBlack = ZVFacadeSet::kBlackSkinId;

QString skinDir() { return preftest::userFile(QStringLiteral("Skin")); }

// A kit package with another guid and, when asked, an unsupported kind.
QString package(const QString& name, const std::string& guid, int frameSkin = 0, int type = 0) {
  sknkit::KitSkin skin = sknkit::GoodSkin();
  skin.info.guid = guid;
  skin.info.name = "Skin " + guid.substr(0, 4);
  skin.info.frameSkin = frameSkin;
  skin.info.type = type;
  const QString path = QDir::homePath() + QStringLiteral("/packages/") + name + QStringLiteral(".jpys");
  QDir().mkpath(QFileInfo(path).absolutePath());
  EXPECT_TRUE(sknkit::WriteFile(path.toStdString(), sknkit::SkinJpys(sknkit::ContentOf(skin))));
  return path;
}

QStringList ids(const ZVFacadeSet& pane) {
  QStringList out;
  for (const QVariant& v : pane.skinArray()) out << v.toMap().value(QStringLiteral("id")).toString();
  return out;
}

QStringList storedIds() {
  QStringList out;
  const auto plist = JXPropertyList::readDictionary(preftest::userFile(QStringLiteral("skin.plist")));
  for (const QVariant& v : plist.value_or(QVariantMap()).value(QStringLiteral("SkinArray")).toList())
    out << v.toMap().value(QStringLiteral("id")).toString();
  return out;
}

int markedRow(const ZVFacadeSet& pane) {
  int marked = -1;
  for (int r = 0; r < pane.skinTable()->rowCount(); ++r)
    if (pane.skinTable()->item(r, 0)->checkState() == Qt::Checked) marked = marked < 0 ? r : -2;
  return marked;
}

class AppearanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    jxqt::guiApp();
    QDir(GetUserImPath()).removeRecursively();
    QDir(QDir::homePath() + QStringLiteral("/packages")).removeRecursively();
    disconnectZevraInputServer();
    m_delegate.exitHandler = [](int) {};
    zvui::fileChooser() = [this](QWidget*, const QString&, const zvui::FilesDone& done) { done(m_chosen); };
  }
  void TearDown() override {
    disconnectZevraInputServer();
    zvui::fileChooser() = nullptr;
  }
  std::unique_ptr<ZVFacadeSet> makePane() {
    JXInputConfig::sharedInstance().loadConfig();
    return std::make_unique<ZVFacadeSet>(&m_delegate);
  }
  void install(ZVFacadeSet& pane, const QString& path) {
    m_chosen = {path};
    pane.addSkin();
  }

  preftest::BusLock m_lock;
  ZevraPreferenceAppDelegate m_delegate;
  QStringList m_chosen;
};

TEST_F(AppearanceTest, CurrentSkinComesFromTheInputMethodElseEnvIniAndBuiltInsHeadTheList) {
  {
    // No server, no env.ini: the white built-in, previewed.
    auto pane = makePane();
    EXPECT_EQ(pane->getCurSkinPath(), QString());
    EXPECT_EQ(ids(*pane), (QStringList{kWhite, kBlack}));
    EXPECT_EQ(markedRow(*pane), 0);
    EXPECT_EQ(pane->preView()->candidatesView()->curPageSize(), 5);
  }
  // The engine's env.ini names the black skin; stored rows with built-in
  // ids are skipped, an installed one follows the built-ins.
  preftest::writeFile(preftest::userFile(QStringLiteral("env.ini")),
                      preftest::utf16(QStringLiteral("[Setting]\r\nCurSkinPath= ") + kBlack +
                                      QStringLiteral(" \r\nPageSize=7\r\n\r\n")));
  preftest::writeFile(skinDir() + QStringLiteral("/Mine.skn"), "x");
  const QVariantList stored = {
      QVariantMap{{QStringLiteral("id"), kWhite}, {QStringLiteral("name"), QStringLiteral("old white")}},
      QVariantMap{{QStringLiteral("id"), QStringLiteral("Mine")}, {QStringLiteral("name"), QStringLiteral("mine")}}};
  ASSERT_TRUE(JXPropertyList::writeFile(preftest::userFile(QStringLiteral("skin.plist")),
                                        QVariantMap{{QStringLiteral("SkinArray"), stored}}));
  // A file named like a built-in does not bring the stored built-in back.
  preftest::writeFile(skinDir() + QStringLiteral("/") + kWhite + QStringLiteral(".skn"), "x");
  {
    auto pane = makePane();
    EXPECT_EQ(ids(*pane), (QStringList{kWhite, kBlack, QStringLiteral("Mine")}));
    EXPECT_EQ(pane->skinTable()->item(0, 1)->text(), QStringLiteral("默认皮肤白"));
    EXPECT_EQ(markedRow(*pane), 1);
  }
  // The running input method's answer wins over env.ini.
  preftest::SkinServer server(QStringLiteral("Mine"));
  ASSERT_TRUE(server.ready());
  auto pane = makePane();
  EXPECT_EQ(markedRow(*pane), 2);
  EXPECT_EQ(pane->preView()->currentSkinPath(), QStringLiteral("Mine"));
}

TEST_F(AppearanceTest, InstallAddsSelectsAndTellsTheInputMethodAndRefusesWhatItMustNot) {
  preftest::SkinServer server;
  ASSERT_TRUE(server.ready());
  auto pane = makePane();
  const QString good = package(QStringLiteral("good"), "Good-Skin_{1}");
  install(*pane, good);
  EXPECT_EQ(preftest::takeAlerts(pane.get()), QStringList());
  EXPECT_TRUE(QFileInfo(skinDir() + QStringLiteral("/Good-Skin_{1}.skn")).isFile());
  EXPECT_EQ(QFileInfo(skinDir() + QStringLiteral("/Good-Skin_{1}.skn")).permissions() & 0x0077, 0);
  EXPECT_EQ(storedIds(), (QStringList{kWhite, kBlack, QStringLiteral("Good-Skin_{1}")}));
  EXPECT_EQ(pane->selectedSkin(), 2);
  EXPECT_EQ(markedRow(*pane), 2);
  EXPECT_EQ(pane->skinTable()->item(2, 1)->text(), QStringLiteral("Skin Good"));
  EXPECT_EQ(pane->preView()->currentSkinPath(), QStringLiteral("Good-Skin_{1}"));
  EXPECT_EQ(server.set(), QStringList{QStringLiteral("Good-Skin_{1}")});
  EXPECT_EQ(JXInputConfig::sharedInstance().objectForKey(QStringLiteral("SkinID")).toString(),
            QStringLiteral("Good-Skin_{1}"));

  const auto filesNow = [] {
    return QDir(GetUserImPath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot) +
           QDir(skinDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
  };
  const QString fifo = QDir::homePath() + QStringLiteral("/packages/fifo.jpys");
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  const QString tooLarge = QDir::homePath() + QStringLiteral("/packages/large.jpys");
  ASSERT_TRUE(sknkit::WriteFile(tooLarge.toStdString(),
                                sknkit::WrapJpys(sknkit::Bytes(size_t(jxlimits::kMaxSkinImageBytes) + 1, 0))));
  const QStringList before = filesNow();
  const QByteArray plistBefore = preftest::readFile(preftest::userFile(QStringLiteral("skin.plist")));
  struct Case {
    QString path;
    QString alert;
  };
  const Case cases[] = {
      {good, QStringLiteral("提示|该皮肤已存在！")},
      {package(QStringLiteral("frame"), "Frame1", 1, 0), QStringLiteral("提示|皮肤安装失败，暂不支持的皮肤类型!")},
      {package(QStringLiteral("type"), "Type106", 0, 106), QStringLiteral("提示|皮肤安装失败，暂不支持的皮肤类型!")},
      {package(QStringLiteral("up"), "../x"), QStringLiteral("提示|皮肤安装失败！")},
      {package(QStringLiteral("slash"), "a/b"), QStringLiteral("提示|皮肤安装失败！")},
      {package(QStringLiteral("long"), std::string(65, 'a')), QStringLiteral("提示|皮肤安装失败！")},
      {QDir::homePath() + QStringLiteral("/packages/missing.jpys"), QStringLiteral("提示|皮肤安装失败！")},
      // An id with a trailing line feed once installed as "ok\n.skn".
      {package(QStringLiteral("newline"), "ok\n"), QStringLiteral("提示|皮肤安装失败！")},
      // A FIFO named like a package once held the install for ever.
      {fifo, QStringLiteral("提示|皮肤安装失败！")},
      // A 33 KB package that inflates one byte past the skin limit (it once
      // installed what it held: 2 GB from 2.1 MB).
      {tooLarge, QStringLiteral("提示|皮肤安装失败！")},
  };
  for (const Case& c : cases) {
    install(*pane, c.path);
    EXPECT_EQ(preftest::takeAlerts(pane.get()), QStringList{c.alert}) << c.path.toStdString();
    EXPECT_EQ(filesNow(), before) << c.path.toStdString();
    EXPECT_EQ(preftest::readFile(preftest::userFile(QStringLiteral("skin.plist"))), plistBefore);
  }
  EXPECT_FALSE(QFileInfo::exists(GetUserImPath() + QStringLiteral("x.skn")));
  EXPECT_EQ(pane->skinArray().size(), 3);
  EXPECT_EQ(server.set(), QStringList{QStringLiteral("Good-Skin_{1}")});
}

TEST_F(AppearanceTest, ThePreviewDecodesASharedImageOnceAndRefusesASkinPastItsPixelBudget) {
  // Small packages whose background and image boxes all name one image: a
  // 2048 x 2048 one within the skin's pixel budget, and a 3000 x 3000 one
  // past it (once 36 MB decoded for each of the four controls). An unnamed
  // 1 MB stream of zeros lets the reader hand out every copy of the PNG.
  preftest::SkinServer server;
  ASSERT_TRUE(server.ready());
  auto pane = makePane();
  QDir().mkpath(QDir::homePath() + QStringLiteral("/packages"));
  const auto sharedPackage = [](const std::string& guid, int side, int boxes) {
    const QString path =
        QDir::homePath() + QStringLiteral("/packages/") + QString::fromStdString(guid) + QStringLiteral(".jpys");
    const sknkit::Bytes png = sknkit::EncodePng(sknkit::SolidImage(side, side, {40, 90, 160, 255}));
    EXPECT_TRUE(sknkit::WriteFile(path.toStdString(),
                                  sknkit::SkinJpys(sknkit::SharedImageSkinContent(boxes, png, guid, 1 << 20))));
    return path;
  };
  ASSERT_LT(int64_t(2048) * 2048, jxlimits::kMaxSkinImagePixels);
  ASSERT_GT(int64_t(3000) * 3000, jxlimits::kMaxSkinImagePixels);
  const auto view = [&] { return pane->preView()->candidatesView(); };

  install(*pane, sharedPackage("Shared-Within", 2048, 10));
  EXPECT_EQ(preftest::takeAlerts(pane.get()), QStringList());
  EXPECT_EQ(pane->preView()->currentSkinPath(), QStringLiteral("Shared-Within"));
  EXPECT_EQ(JXIMCandidateView::lastSkinDecodesForTesting().images, 1);
  EXPECT_EQ(view()->backgroundImage().size(), QSize(2048, 2048));
  ASSERT_EQ(view()->normalImageCount(), 10);
  EXPECT_EQ(view()->imageNormal(9).cacheKey(), view()->backgroundImage().cacheKey());

  // The one past the budget installs (its information reads) and previews
  // as a skin that cannot be read: the skin mode without images.
  install(*pane, sharedPackage("Shared-Past", 3000, 3));
  EXPECT_EQ(preftest::takeAlerts(pane.get()), QStringList());
  EXPECT_EQ(pane->preView()->currentSkinPath(), QStringLiteral("Shared-Past"));
  EXPECT_EQ(server.set(), (QStringList{QStringLiteral("Shared-Within"), QStringLiteral("Shared-Past")}));
  EXPECT_EQ(JXIMCandidateView::lastSkinDecodesForTesting().images, 0);
  EXPECT_EQ(view()->skinType(), 2);
  EXPECT_TRUE(view()->backgroundImage().isNull());
  EXPECT_EQ(view()->normalImageCount(), 0);
  EXPECT_FALSE(pane->preView()->grab().isNull());
}

TEST_F(AppearanceTest, DeleteSelectsTheNeighbourAndForgetsASkinWhoseFileIsGone) {
  auto pane = makePane();
  for (const char* guid : {"A-1", "B-2", "C-3", "D-4"}) install(*pane, package(QString::fromLatin1(guid), guid));
  ASSERT_EQ(ids(*pane).size(), 6);
  // The last row: the new last row is selected.
  pane->delSkin();
  EXPECT_EQ(ids(*pane).mid(2), (QStringList{QStringLiteral("A-1"), QStringLiteral("B-2"), QStringLiteral("C-3")}));
  EXPECT_FALSE(QFileInfo::exists(skinDir() + QStringLiteral("/D-4.skn")));
  EXPECT_EQ(pane->selectedSkin(), 4);
  EXPECT_EQ(pane->preView()->currentSkinPath(), QStringLiteral("C-3"));
  // A middle row: the skin that moved up is selected.
  pane->skinTable()->selectRow(2);
  pane->delSkin();
  EXPECT_EQ(ids(*pane).mid(2), (QStringList{QStringLiteral("B-2"), QStringLiteral("C-3")}));
  EXPECT_EQ(pane->selectedSkin(), 2);
  EXPECT_EQ(pane->preView()->currentSkinPath(), QStringLiteral("B-2"));
  // A file already gone: the row still leaves the list and the saved file.
  ASSERT_TRUE(QFile::remove(skinDir() + QStringLiteral("/B-2.skn")));
  pane->delSkin();
  EXPECT_EQ(preftest::takeAlerts(pane.get()), QStringList());
  EXPECT_EQ(storedIds(), (QStringList{kWhite, kBlack, QStringLiteral("C-3")}));
  // A listed id that is no plain file name is not acted on.
  preftest::writeFile(skinDir() + QStringLiteral("/a b.skn"), "x");
  QVariantList listed = pane->skinArray();
  listed << QVariantMap{{QStringLiteral("id"), QStringLiteral("a b")},
                        {QStringLiteral("isSysSkin"), QStringLiteral("no")}};
  JXInputConfig::sharedInstance().setObject(listed, QStringLiteral("SkinArray"));
  pane->setSkinView();
  pane->skinTable()->selectRow(3);
  pane->delSkin();
  EXPECT_EQ(ids(*pane).size(), 4);
  EXPECT_TRUE(QFileInfo::exists(skinDir() + QStringLiteral("/a b.skn")));
  // Built-ins are not deleted: the button is off and the action does nothing.
  pane->skinTable()->selectRow(0);
  EXPECT_FALSE(pane->deleteButton()->isEnabled());
  pane->delSkin();
  EXPECT_EQ(ids(*pane).size(), 4);
}

TEST_F(AppearanceTest, TheGalleryLinkOpensItsNamedAddressOnly) {
  QStringList opened;
  zvui::urlOpener() = [&](const QString& url) { opened << url; };
  auto pane = makePane();
  QPushButton* more = nullptr;
  for (QPushButton* b : pane->findChildren<QPushButton*>())
    if (b->text() == QStringLiteral("更多皮肤")) more = b;
  ASSERT_EQ(more, pane->moreSkinButton());
  // No address: the link shows disabled (not in link blue) and opens nothing.
  EXPECT_FALSE(more->isEnabled());
  EXPECT_FALSE(preftest::drawsLinkBlue(more));
  more->click();
  pane->moreSkin();
  EXPECT_EQ(opened, QStringList());
  const jxtest::ScopedAddresses addresses(
      {{QStringLiteral("skinGallery"), QStringLiteral("https://skins.example.invalid/")},
       {QStringLiteral("homePage"), QStringLiteral("https://home.example.invalid/")}});
  ASSERT_TRUE(addresses.written());
  pane->reloadPreSet();  // the pane shown again
  EXPECT_TRUE(more->isEnabled());
  EXPECT_TRUE(preftest::drawsLinkBlue(more));
  more->click();
  EXPECT_EQ(opened, QStringList{QStringLiteral("https://skins.example.invalid/")});
  zvui::urlOpener() = nullptr;
}

// The default font (the dynamic font) names no installed family: the pane names the family Qt
// draws it with, and stores and sends nothing until the user picks one.
TEST_F(AppearanceTest, TheDefaultFontShowsTheFamilyQtDrawsWith) {
  preftest::BusSpy spy;
  ASSERT_TRUE(spy.settle());
  spy.clear();
  m_delegate.preDict().remove(kCurrentFont);
  auto pane = makePane();
  const QString drawn = QFontInfo(QFont(QStringLiteral("动态字体"))).family();
  ASSERT_NE(drawn, QStringLiteral("动态字体"));
  EXPECT_EQ(pane->fontNameField()->text(), drawn);
  EXPECT_EQ(pane->fontSizeField()->text(), QStringLiteral("16pt"));
  pane->reloadPreSet();
  ASSERT_TRUE(spy.settle());
  EXPECT_TRUE(spy.pairs().empty());
  EXPECT_FALSE(m_delegate.preDict().contains(kCurrentFont));
}

// JXInput hands the pane its candidate window's font, sized in pixels as the
// window sizes its fonts (the desktop's family at 16 on a fresh install),
// when it starts the program and when it asks the running one: the pane
// shows and previews the size the window draws, and after a change the size
// it sends.
TEST_F(AppearanceTest, TheFontIsShownAndPreviewedAtTheSizeJXInputDrawsIt) {
  const QFont drawn = JXSystemFont(16);
  QVariantMap set = ZevraPreferenceAppDelegate::defaultPreferences();
  set.insert(kCurrentFont, QVariant::fromValue(drawn));
  set.insert(kDefaultFont, QVariant::fromValue(drawn));
  for (const bool running : {false, true}) {
    SCOPED_TRACE(running ? "asked while running" : "started");
    if (running) {
      m_delegate.preDict().remove(kCurrentFont);
      m_delegate.handleEnvChange({kEnvChange, {}, ZVPreferenceNotificationInfo(set)});
    } else {
      m_delegate.applicationDidFinishLaunching(QStringList{QStringLiteral("JXInputPreference")} +
                                               ZVPreferenceArguments(set));
    }
    auto pane = makePane();
    EXPECT_EQ(pane->fontNameField()->text(), QFontInfo(drawn).family());
    EXPECT_EQ(pane->fontSizeField()->text(), QStringLiteral("16pt"));
    EXPECT_EQ(pane->preView()->candidatesView()->currentFont().pixelSize(), 16);
    QFont chosen(QStringLiteral("DejaVu Sans"));
    chosen.setPointSize(20);
    pane->changeFont(chosen);
    EXPECT_EQ(pane->fontSizeField()->text(), QStringLiteral("20pt"));
    EXPECT_EQ(pane->preView()->candidatesView()->currentFont().pixelSize(), 20);
  }
}

TEST_F(AppearanceTest, TheReloadNoticeRebuildsTheList) {
  auto pane = makePane();
  ASSERT_EQ(pane->skinArray().size(), 2);
  // The store changed under the pane (a new user's list, say).
  JXInputConfig::sharedInstance().setObject(QVariantList{QVariantMap{{QStringLiteral("id"), QStringLiteral("Other")}}},
                                            QStringLiteral("SkinArray"));
  preftest::BusSpy spy;
  JXDistributedNotificationCenter::defaultCenter().post(
      {QStringLiteral("kZevraNotifyToSkinManagerReloadSkin"), {}, {}});
  ASSERT_TRUE(spy.settle());
  EXPECT_TRUE(jxqt::spinUntil([&] { return pane->skinArray().size() == 3; }));
  EXPECT_EQ(ids(*pane).last(), QStringLiteral("Other"));
}

TEST_F(AppearanceTest, PageSizeOneLineAndFontGoBackAsPreferencePairs) {
  preftest::BusSpy spy;
  ASSERT_TRUE(spy.settle());  // what earlier tests posted
  spy.clear();
  for (const char* stored : {"2", "10", "x"}) {
    m_delegate.preDict().insert(QStringLiteral("candPageSize"), QString::fromLatin1(stored));
    auto pane = makePane();
    EXPECT_EQ(pane->pageSizePopup()->currentIndex(), 3) << stored;  // shown as 5
    EXPECT_EQ(pane->pageSizePopup()->currentText(), QStringLiteral("5"));
  }
  m_delegate.preDict().insert(QStringLiteral("candPageSize"), QStringLiteral("9"));
  auto pane = makePane();
  EXPECT_EQ(pane->pageSizePopup()->currentText(), QStringLiteral("9"));
  EXPECT_EQ(pane->preView()->candidatesView()->curPageSize(), 9);
  spy.clear();
  for (int item = 1; item <= 7; ++item) pane->setCombo_CandCount(item);
  ASSERT_TRUE(spy.settle());
  EXPECT_EQ(spy.pairs(),
            (std::vector<std::string>{"candPageSize=3", "candPageSize=4", "candPageSize=5", "candPageSize=6",
                                      "candPageSize=7", "candPageSize=8", "candPageSize=9"}));

  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPointSizeF(12.5);
  spy.clear();
  pane->changeFont(font);
  EXPECT_EQ(pane->fontSizeField()->text(), QStringLiteral("12pt"));
  EXPECT_EQ(pane->fontNameField()->text(), QStringLiteral("DejaVu Sans"));
  ASSERT_TRUE(spy.settle());
  const auto sent = spy.named(kSetPreferences);
  ASSERT_EQ(sent.size(), 2u);
  const QVariantMap expected{{QStringLiteral("fontName"), QStringLiteral("DejaVu Sans")},
                             {QStringLiteral("fontSize"), QStringLiteral("12.500000")}};
  EXPECT_EQ(sent[0].value(QStringLiteral("currentFontToCandidatesWindow")).toMap(), expected);
  EXPECT_EQ(sent[1].value(QStringLiteral("currentFontToZevraInput")).toMap(), expected);
  EXPECT_EQ(m_delegate.preDict().value(kCurrentFont).value<QFont>().pointSizeF(), 12.5);
  spy.clear();
  pane->setAllDefault_Values();
  EXPECT_EQ(pane->fontSizeField()->text(), QStringLiteral("16pt"));
  ASSERT_TRUE(spy.settle());
  ASSERT_EQ(spy.named(kSetPreferences).size(), 2u);
  EXPECT_EQ(spy.named(kSetPreferences)[0]
                .value(QStringLiteral("currentFontToCandidatesWindow"))
                .toMap()
                .value(QStringLiteral("fontSize")),
            QStringLiteral("16.000000"));

  // One-line mode: sent, read back, and offered for the built-ins only.
  spy.clear();
  pane->singleLineBox()->setChecked(true);
  pane->setSingleLineModeAction();
  ASSERT_TRUE(spy.settle());
  EXPECT_EQ(spy.pairs(), std::vector<std::string>{"singleLineMode=1"});
  EXPECT_TRUE(pane->singleLineBox()->isChecked());
  install(*pane, package(QStringLiteral("one"), "One"));
  EXPECT_TRUE(pane->singleLineBox()->isHidden());
  EXPECT_TRUE(pane->deleteButton()->isEnabled());
  pane->skinTable()->selectRow(1);
  EXPECT_FALSE(pane->singleLineBox()->isHidden());
  EXPECT_FALSE(pane->deleteButton()->isEnabled());
}

TEST(ZVPreViewLayout, CandidateViewAndPreviewPlacement) {
  struct Case {
    QSize candidate;
    bool resetH;
    QRect frame;
    QSize preview;
  };
  const Case cases[] = {
      {{300, 40}, true, {80, 53, 300, 40}, {460, 147}},
      {{450, 40}, true, {10, 53, 450, 40}, {470, 147}},    // wider than 460 - 20
      {{440, 40}, true, {10, 53, 440, 40}, {460, 147}},    // exactly 460 - 20
      {{300, 160}, true, {80, 10, 300, 160}, {460, 180}},  // taller than the preview
      {{300, 147}, true, {80, 10, 300, 147}, {460, 167}},
      {{301, 40}, true, {79, 53, 301, 40}, {460, 147}},  // halves truncate
      {{450, 40}, false, {5, 53, 450, 40}, {460, 147}},
      {{500, 40}, false, {0, 53, 500, 40}, {460, 147}},
  };
  for (const Case& c : cases) {
    const auto layout = ZVPreView::layoutFor(c.candidate, QSize(460, 147), c.resetH);
    EXPECT_EQ(layout.candidate, c.frame) << c.candidate.width() << "x" << c.candidate.height() << " " << c.resetH;
    EXPECT_EQ(layout.preview, c.preview) << c.candidate.width() << "x" << c.candidate.height();
  }
  // In the pane: centred in 414 x 300 when narrower, else at x 0 keeping
  // the document's y and height.
  EXPECT_EQ(ZVFacadeSet::previewFrame({300, 147}, {0, 0, 414, 300}), QRect(57, 76, 300, 147));
  EXPECT_EQ(ZVFacadeSet::previewFrame({413, 100}, {0, 0, 414, 300}), QRect(0, 100, 413, 100));
  EXPECT_EQ(ZVFacadeSet::previewFrame({500, 147}, {0, 20, 414, 300}), QRect(0, 20, 500, 300));
}

TEST(ZVSkinIds, OnlyPlainNamesBecomeFiles) {
  for (const char* id : {"A", "ABCDEFGH-IJKL-MNOP-QIST-UVWXYZ123457", "{6A1F4C2E}", "a_b-c"})
    EXPECT_TRUE(ZVFacadeSet::isSafeSkinId(QString::fromLatin1(id))) << id;
  for (const char* id : {"", "../x", "a/b", "a.b", ".", "..", "a b", "é", "a\\b"})
    EXPECT_FALSE(ZVFacadeSet::isSafeSkinId(QString::fromUtf8(id))) << id;
  // The whole string: a trailing line feed is no part of an id.
  EXPECT_FALSE(ZVFacadeSet::isSafeSkinId(QStringLiteral("ok\n")));
  EXPECT_TRUE(ZVFacadeSet::isSafeSkinId(QString(64, QLatin1Char('a'))));
  EXPECT_FALSE(ZVFacadeSet::isSafeSkinId(QString(65, QLatin1Char('a'))));
}

// Pictures of the preview with both built-ins at page sizes 5 and 9, and of
// the pane, for a person to look at (build/Testing/preference_grabs).
TEST_F(AppearanceTest, PreviewPictures) {
  QDir().mkpath(QStringLiteral(JX_PREVIEW_GRABS));
  auto pane = makePane();
  for (const QString& skin : {kWhite, kBlack}) {
    for (int size : {5, 9}) {
      ZVPreView* preview = pane->preView();
      preview->setCandPageSize(size);
      preview->setSingleLineMod(1);
      preview->loadSkinWithID(skin);
      JXAdaptCandidatesView* view = preview->candidatesView();
      EXPECT_EQ(view->curPageSize(), size);
      EXPECT_EQ(view->startIndex(), 0);
      // The page buttons leave the sample on its first page.
      view->PageDownClk(nullptr);
      EXPECT_EQ(view->startIndex(), 0);
      EXPECT_GT(view->width(), 0);
      EXPECT_GE(view->x(), 0);
      const QString name = QStringLiteral("preview-%1-%2").arg(skin == kWhite ? "white" : "black").arg(size);
      preview->grab().save(QStringLiteral(JX_PREVIEW_GRABS "/") + name + QStringLiteral(".png"));
    }
  }
  install(*pane, package(QStringLiteral("kit"), "Kit-Skin"));
  pane->resize(pane->paneSize());
  pane->show();
  QCoreApplication::processEvents();
  pane->grab().save(QStringLiteral(JX_PREVIEW_GRABS "/pane-appearance.png"));
}

}  // namespace
