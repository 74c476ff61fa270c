/*
 * Tests ZVSkinLoader, the process-wide loader that pushes skins to the registered candidate, popup
 * and notification surfaces. Loading by id names the skin to the candidate view and sets the
 * popup's white flag. Loading a folder picks a Mac skin (a "Skin" folder with its property list)
 * or a PC skin (a skin.ini), then calls the surfaces in a fixed order with one new source loader.
 * Failed loads must touch no surface and report through ZVSkinError. The fixtures unhook every
 * surface afterwards, because the singleton outlives them.
 */
#include "ui/skin/ZVSkinLoader.h"

#include "PcSkinFixture.h"
#include "platform/tests/JXQtGuiTestApp.h"
#include "ui/skin/ZVSkinSetting.h"
#include "ui/skin/ZVSkinSourceLoader.h"
#include "ui/skin/data/ZVSkinData.h"
#include "ui/skin/data/tests/ZVMacSkinFixture.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Records each id it is asked to apply.
struct FakeCandiView : ZVCandiViewSettingProtocol {
  void setMacSkin(ZVCandViewNode*, ZVSkinSourceLoader*) override {}
  void setPcSkin(const _ZVSkinSetting&, ZVSkinSourceLoader*) override {}
  bool setJXSkinWithID(const QString& id) override {
    ids << id;
    return false;  // a view refusing the skin does not fail the load
  }
  QStringList ids;
};

struct FakePopup : ZVHummingViewSettingProtocol {
  void setHummingNodes(const std::vector<std::shared_ptr<ZVHummingStateNode>>&, ZVSkinSourceLoader*) override {}
  // Records every white flag in call order, so a test can check for exactly one call per load.
  void setIsWhiteGrow(bool w) override { white.push_back(w); }
  std::vector<bool> white;
};

TEST(ZVSkinLoaderTest, JXSkinRestylesTheViewAndOnlyTheBlackIdDarkensThePopup) {
  ZVSkinLoader& loader = ZVSkinLoader::defaultLoader();
  // Both calls return the same object, so every test below shares its state.
  EXPECT_EQ(&loader, &ZVSkinLoader::defaultLoader());
  // Without views a load still succeeds.
  EXPECT_TRUE(loader.loadJXSkinWithID(QStringLiteral("any")));

  FakeCandiView view;
  FakePopup popup;
  loader.setCandiView(&view);
  loader.setHummingView(&popup);
  struct Case {
    QString id;
    bool white;
  };
  const Case cases[] = {
      {QString::fromLatin1(ZVSkinLoader::kBlackSkinID), false},
      {QStringLiteral("ABCDEFGH-IJKL-MNOP-QIST-UVWXYZ123456"), true},
      {QStringLiteral("abcdefgh-ijkl-mnop-qist-uvwxyz123457"), true},  // case matters
      {QString(), true},
      {QStringLiteral("0F3C2A4E-1111-2222-3333-444455556666"), true},
  };
  // Each load sets exactly one flag and passes exactly one id, even an empty one. Only
  // kBlackSkinID turns the flag off.
  for (const Case& c : cases) {
    popup.white.clear();
    view.ids.clear();
    EXPECT_TRUE(loader.loadJXSkinWithID(c.id));
    EXPECT_EQ(popup.white, std::vector<bool>{c.white}) << c.id.toStdString();
    EXPECT_EQ(view.ids, QStringList{c.id});
  }
  // The loader keeps these pointers past this test, so they are cleared before the stack objects
  // die.
  loader.setCandiView(nullptr);
  loader.setHummingView(nullptr);
}

// Surfaces that record what a folder load hands them.
struct RecordingSurfaces : ZVCandiViewSettingProtocol, ZVHummingViewSettingProtocol, ZVNotifViewProtocol {
  void setMacSkin(ZVCandViewNode* skin, ZVSkinSourceLoader* source) override {
    calls << QStringLiteral("mac");
    macSkin = skin;
    candiSource = source;
  }
  void setPcSkin(const _ZVSkinSetting& setting, ZVSkinSourceLoader* source) override {
    calls << QStringLiteral("pc");
    pcSkinID = setting.m_skinid;
    candiSource = source;
  }
  void setHummingNodes(const std::vector<std::shared_ptr<ZVHummingStateNode>>& nodes,
                       ZVSkinSourceLoader* source) override {
    calls << QStringLiteral("humming");
    humming = nodes;
    hummingSource = source;
  }
  void setIsWhiteGrow(bool) override {}
  void setBannerData(std::shared_ptr<ZVBannerNode> b, const std::vector<std::shared_ptr<ZVGrowlStateNode>>& g,
                     ZVSkinSourceLoader* source) override {
    calls << QStringLiteral("banner");
    banner = std::move(b);
    growls = g;
    notifSource = source;
  }
  QStringList calls;
  ZVCandViewNode* macSkin = nullptr;
  std::string pcSkinID;
  std::vector<std::shared_ptr<ZVHummingStateNode>> humming;
  std::shared_ptr<ZVBannerNode> banner;
  std::vector<std::shared_ptr<ZVGrowlStateNode>> growls;
  ZVSkinSourceLoader* candiSource = nullptr;
  ZVSkinSourceLoader* hummingSource = nullptr;
  ZVSkinSourceLoader* notifSource = nullptr;
};

struct ZVSkinFolderLoadTest : ::testing::Test {
  ZVSkinFolderLoadTest() {
    // Called first, before any surface is hooked or any load runs.
    jxqt::guiApp();
    loader.setCandiView(&surfaces);
    loader.setHummingView(&surfaces);
    loader.setNotifView(&surfaces);
  }
  ~ZVSkinFolderLoadTest() override {
    loader.setCandiView(nullptr);
    loader.setHummingView(nullptr);
    loader.setNotifView(nullptr);
  }
  // Makes a subfolder of the temporary directory and returns its path.
  QString folder(const QString& name) {
    const QString path = dir.filePath(name);
    QDir().mkpath(path);
    return path;
  }
  // ASSERT_TRUE only ends this helper on failure, not the calling test.
  static void touch(const QString& path, const QByteArray& bytes = "x") {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }

  QTemporaryDir dir;
  ZVSkinLoader& loader = ZVSkinLoader::defaultLoader();
  RecordingSurfaces surfaces;
};

TEST_F(ZVSkinFolderLoadTest, AMacSkinReachesEverySurfaceWithTheLoadsSourceLoader) {
  const QString root = folder(QStringLiteral("mac"));
  const QString skin = jxskinfixture::WriteMacSkin(root);
  ASSERT_FALSE(skin.isEmpty());
  // A skin.ini beside the "Skin" folder is never read.
  ASSERT_TRUE(pcskin::WriteSkinIni(root.toStdString(), pcskin::FullSkinIni()));

  ZVSkinError error;
  // The Mac skin wins over the skin.ini beside it.
  ASSERT_TRUE(loader.loadSkinAtPath(root, &error, false)) << error.reason().toStdString();
  EXPECT_EQ(surfaces.calls, (QStringList{"mac", "humming", "banner"}));
  std::shared_ptr<ZVSkinSourceLoader> source = loader.currentSourceLoader();
  ASSERT_NE(source, nullptr);
  // The source loader points at the "Skin" folder the fixture wrote, not at the root; canonical
  // paths keep the comparison free of link and spelling differences.
  EXPECT_EQ(QDir(source->pathToSkin()).canonicalPath(), QDir(skin).canonicalPath());
  EXPECT_EQ(surfaces.candiSource, source.get());
  EXPECT_EQ(surfaces.hummingSource, source.get());
  EXPECT_EQ(surfaces.notifSource, source.get());
  // The nodes are those of the skin's description.
  std::shared_ptr<ZVSkinData> data = ZVSkinFileUtility::initSkinFile(skin, nullptr, false);
  ASSERT_NE(data, nullptr);
  ASSERT_NE(surfaces.macSkin, nullptr);
  EXPECT_NE(surfaces.banner, nullptr);
  EXPECT_EQ(surfaces.humming.size(), data->hummingArr.size());
  EXPECT_EQ(surfaces.growls.size(), data->growlArr.size());
  size_t humming = 0;
  for (const auto& n : surfaces.humming) humming += n != nullptr;
  EXPECT_GT(humming, 0u);

  // The next load makes a loader of its own.
  ASSERT_TRUE(loader.loadSkinAtPath(root, &error, false));
  EXPECT_NE(loader.currentSourceLoader(), source);
}

TEST_F(ZVSkinFolderLoadTest, APcSkinGoesToTheViewAndResetsThePopupAndTheCentre) {
  const QString root = folder(QStringLiteral("pc"));
  ASSERT_TRUE(pcskin::WriteSkinIni(root.toStdString(), pcskin::FullSkinIni()));
  // The bogus pointer and banner are there only to show that the PC load clears them; the pointer
  // is compared, never used.
  surfaces.hummingSource = surfaces.notifSource = reinterpret_cast<ZVSkinSourceLoader*>(&surfaces);
  surfaces.banner = std::make_shared<ZVBannerNode>();

  ASSERT_TRUE(loader.loadSkinAtPath(root, nullptr));
  EXPECT_EQ(surfaces.calls, (QStringList{"pc", "humming", "banner"}));
  EXPECT_EQ(surfaces.pcSkinID, "night");
  ASSERT_NE(loader.currentSourceLoader(), nullptr);
  EXPECT_EQ(surfaces.candiSource, loader.currentSourceLoader().get());
  // A PC skin's source loader keeps the root folder exactly as given.
  EXPECT_EQ(loader.currentSourceLoader()->pathToSkin(), root);
  EXPECT_TRUE(surfaces.humming.empty());
  EXPECT_EQ(surfaces.hummingSource, nullptr);
  EXPECT_EQ(surfaces.banner, nullptr);
  EXPECT_TRUE(surfaces.growls.empty());
  EXPECT_EQ(surfaces.notifSource, nullptr);
}

TEST_F(ZVSkinFolderLoadTest, WhichFileCountsAndWhatAFailedLoadReports) {
  // Each case: the entries to make (a trailing "/" makes a folder), whether
  // the load succeeds and, when it fails, the error code (0: untouched).
  struct Case {
    QString name;
    QStringList entries;
    bool loads;
    int64_t code;
  };
  // Besides the letter case of the file name, which does not matter, a "Skin" folder takes
  // precedence: with it, even a skin.ini beside it fails. A skin.ini in a subfolder or a lone
  // skin.plist fails too, each with code 1010.
  const Case cases[] = {
      {"upper", {"SKIN.INI"}, true, 0},
      {"nested", {"sub/", "sub/skin.ini"}, false, 1010},
      {"empty", {}, false, 1010},
      {"skinNoPlist", {"Skin/", "skin.ini"}, false, 1010},
      {"plistBeside", {"skin.plist"}, false, 1010},
      // A folder named like the file still counts.
      {"iniFolder", {"skin.ini/"}, true, 0},
  };
  for (const Case& c : cases) {
    const QString root = folder(c.name);
    for (const QString& e : c.entries) {
      if (e.endsWith('/'))
        QDir().mkpath(root + '/' + e);
      else
        touch(root + '/' + e);
    }
    surfaces.calls.clear();
    ZVSkinError error;
    error.code = 7;  // a value the load must replace or keep
    EXPECT_EQ(loader.loadSkinAtPath(root, &error), c.loads) << c.name.toStdString();
    // A successful load leaves the error exactly as it was.
    if (c.loads) {
      EXPECT_EQ(surfaces.calls, (QStringList{"pc", "humming", "banner"})) << c.name.toStdString();
      EXPECT_EQ(error.code, 7);
      continue;
    }
    EXPECT_TRUE(surfaces.calls.isEmpty()) << c.name.toStdString();
    // Every rejected folder gets the same domain, code and message map.
    EXPECT_EQ(error.domain, QStringLiteral("LoadSkinErr")) << c.name.toStdString();
    EXPECT_EQ(error.code, c.code);
    EXPECT_EQ(error.userInfo, (QVariantMap{{QString(), QString::fromUtf8("皮肤不完整")}}));
  }

  // A file or a missing path: false, the error left alone.
  const QString file = dir.filePath(QStringLiteral("plain"));
  touch(file);
  surfaces.calls.clear();
  // A plain file, a missing path and an empty path are refused before any folder check, so no
  // error is filled in.
  for (const QString& path : {file, dir.filePath(QStringLiteral("missing")), QString()}) {
    ZVSkinError error;
    error.code = 7;
    EXPECT_FALSE(loader.loadSkinAtPath(path, &error)) << path.toStdString();
    EXPECT_EQ(error.code, 7);
    EXPECT_TRUE(error.domain.isEmpty());
  }
  EXPECT_TRUE(surfaces.calls.isEmpty());
}

TEST_F(ZVSkinFolderLoadTest, TheFileThatMadeTheFolderAPcSkinIsTheOneRead) {
  // A folder accepted for its "SKIN.INI" once handed the view the default
  // record, as the reader opened "skin.ini" only.
  const struct {
    const char* name;
    QStringList files;  // each holds "skin_id=<its name>"
    const char* skinId;
  } cases[] = {
      {"upperOnly", {"SKIN.INI"}, "SKIN.INI"},
      {"mixedOnly", {"Skin.Ini"}, "Skin.Ini"},
      {"both", {"SKIN.INI", "skin.ini"}, "skin.ini"},
  };
  for (const auto& c : cases) {
    const QString root = folder(QString::fromLatin1(c.name));
    // Each file carries its own name as skin_id, so pcSkinID shows which file was read. In the
    // "both" case "skin.ini" is written last, so it also wins on a case-insensitive file system.
    for (const QString& f : c.files) touch(root + '/' + f, "[General]\nskin_id=" + f.toUtf8() + "\n");
    surfaces.calls.clear();
    EXPECT_TRUE(loader.loadSkinAtPath(root, nullptr)) << c.name;
    EXPECT_EQ(surfaces.pcSkinID, c.skinId) << c.name;
  }
}

// A "Skin" folder with an unparsable property list fails inside the reader. The error carries the
// reader's own domain and code, not 1010.
TEST_F(ZVSkinFolderLoadTest, ABrokenMacSkinReportsTheReadersErrorAndTouchesNothing) {
  const QString root = folder(QStringLiteral("broken"));
  QDir().mkpath(root + QStringLiteral("/Skin"));
  touch(root + QStringLiteral("/Skin/Skin.plist"), "not a property list");
  ZVSkinError error;
  EXPECT_FALSE(loader.loadSkinAtPath(root, &error));
  EXPECT_FALSE(error.domain.isEmpty());
  EXPECT_NE(error.code, 1010);
  EXPECT_TRUE(surfaces.calls.isEmpty());
}

}  // namespace
