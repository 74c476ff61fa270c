// Extra candidates of a conversion: where the emoji of a candidate word is
// placed and when it leaves, and the cloud results that no request is
// pending for.
#include "ConversionEngine.h"
#include "JXInputMain.h"
#include "JXQtTestApp.h"
#include "ZVPyConversionEngine.h"

#include <gtest/gtest.h>

namespace {

class ExtraCandidatesTest : public testing::Test {
 protected:
  void SetUp() override {
    jxqt::app();
    server = JXInputStartUp(QStringLiteral("JXInput_extra_%1").arg(QCoreApplication::applicationPid()));
    ASSERT_TRUE(server);
    e = ConversionEngine::sharedConversionEngine().currentEngine();
    e->clearInput();
    e->setCandPageSize(5);
  }
  void TearDown() override { e->clearInput(); }
  void type(const char* letters) {
    for (const char* p = letters; *p; ++p) e->addInput(QString(QLatin1Char(*p)));
  }

  std::unique_ptr<IMKServer> server;
  ZVPyConversionEngine* e = nullptr;
};

TEST_F(ExtraCandidatesTest, EmojiTakesTheFifthPlaceAndLeavesOnFetchingMore) {
  type("dangao");
  const QStringList shown = e->candidates();
  ASSERT_GT(shown.size(), 5);
  const QString emoji = e->foundEmojiFromCandidate();
  ASSERT_FALSE(emoji.isEmpty());
  EXPECT_EQ(shown.indexOf(emoji), 4);
  EXPECT_EQ(e->emojiCandidateIndex(), 4) << "蛋糕 has more than one emoji";

  e->fetchMoreCandidates(0);
  EXPECT_EQ(e->emojiCandidateIndex(), -1);
  EXPECT_FALSE(e->candidates().contains(emoji));
}

TEST_F(ExtraCandidatesTest, CloudResultsWithoutAPendingRequestChangeNothing) {
  type("nihao");
  const QStringList before = e->candidates();
  e->receiveCloudResult(QByteArray("data"), 1234, true);
  e->receiveCloudResultForFail(QByteArray(), 0);
  EXPECT_EQ(e->getCloudCandidateStatus(), 0);
  EXPECT_EQ(e->candidates(), before);
}

}  // namespace
