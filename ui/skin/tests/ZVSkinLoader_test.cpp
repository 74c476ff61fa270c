#include "ZVSkinLoader.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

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
  void setIsWhiteGrow(bool w) override { white.push_back(w); }
  std::vector<bool> white;
};

TEST(ZVSkinLoaderTest, JXSkinRestylesTheViewAndOnlyTheBlackIdDarkensThePopup) {
  ZVSkinLoader& loader = ZVSkinLoader::defaultLoader();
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
  for (const Case& c : cases) {
    popup.white.clear();
    view.ids.clear();
    EXPECT_TRUE(loader.loadJXSkinWithID(c.id));
    EXPECT_EQ(popup.white, std::vector<bool>{c.white}) << c.id.toStdString();
    EXPECT_EQ(view.ids, QStringList{c.id});
  }
  loader.setCandiView(nullptr);
  loader.setHummingView(nullptr);
}

}  // namespace
