// Extra candidates of a conversion: where the emoji of a candidate word is
// placed and when it leaves, and the cloud results: ignored when no request
// is pending, else the first new word takes the second place.
#include "ConversionEngine.h"
#include "JXInputMain.h"
#include "JXQtTestApp.h"
#include "ZVPyConversionEngine.h"

#include <gtest/gtest.h>

#include "t_cloudPacketFixture.h"

namespace {

class ExtraCandidatesTest : public testing::Test {
 protected:
  void SetUp() override {
    jxqt::app();
    server = JXInputStartUp(QStringLiteral("JXInput_extra_%1").arg(QCoreApplication::applicationPid()));
    ASSERT_TRUE(server);
    e = ConversionEngine::sharedConversionEngine().currentEngine();
    e->clearInput();
    // A page of five puts the emoji test's expected place, index 4, at the last slot of the first
    // page.
    e->setCandPageSize(5);
  }
  void TearDown() override { e->clearInput(); }
  // Feeds each letter as its own addInput call, the way separate key presses arrive, so "nihao"
  // makes five calls.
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
  // With five candidates per page, index 4 is the fifth and last place of the first page.
  EXPECT_EQ(e->emojiCandidateIndex(), 4) << "蛋糕 has more than one emoji";

  // Fetching more removes the emoji: its index drops to -1 and it is gone from the list.
  e->fetchMoreCandidates(0);
  EXPECT_EQ(e->emojiCandidateIndex(), -1);
  EXPECT_FALSE(e->candidates().contains(emoji));
}

TEST_F(ExtraCandidatesTest, CloudResultsWithoutAPendingRequestChangeNothing) {
  type("nihao");
  const QStringList before = e->candidates();
  // No request is pending after clearInput, so both the result and the failure are dropped and the
  // status stays 0.
  e->receiveCloudResult(QByteArray("data"), 1234, true);
  e->receiveCloudResultForFail(QByteArray(), 0);
  EXPECT_EQ(e->getCloudCandidateStatus(), 0);
  EXPECT_EQ(e->candidates(), before);
}

TEST_F(ExtraCandidatesTest, PendingCloudResultTakesTheSecondPlace) {
  using namespace cloud_fixture;
  type("nihao");
  const QStringList before = e->candidates();
  ASSERT_GT(before.size(), 2);
  const std::u16string first = before[0].toStdU16String();
  const std::u16string second = before[1].toStdU16String();
  const std::u16string third = before[2].toStdU16String();
  // The valid one-word packet with its last byte removed, so its reading fails.
  Bytes damaged = Packet({{u"泥濠", u"ni hao", u"ni'hao"}});
  damaged.pop_back();
  struct Case {
    const char* name;
    Bytes packet;
    QString atSecond;  // empty: the page is unchanged
    int32_t status;
  };
  // Each case gives the packet, the word expected at index 1 (if any) and the status the engine
  // should be left with; the status values are taken as the engine sets them.
  const Case cases[] = {
      {"a new word", Packet({{u"泥濠", u"ni hao", u"ni'hao"}}), QStringLiteral("泥濠"), 22},
      {"equal to the first, then new", Packet({{first, u"ni hao", u"ni'hao"}, {u"泥濠", u"ni hao", u"ni'hao"}}),
       QStringLiteral("泥濠"), 23},
      {"already on the page", Packet({{third, u"ni hao", u"ni'hao"}}), QString(), 30},
      {"the second place's own word", Packet({{second, u"ni hao", u"ni'hao"}}), QString::fromStdU16String(second), 22},
      {"only the first", Packet({{first, u"ni hao", u"ni'hao"}}), QString(), 21},
      {"damaged packet", damaged, QString(), 30},
      {"no packet", Bytes{}, QString(), 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a fresh "nihao" so one case's change to the page cannot carry into the
    // next.
    e->clearInput();
    type("nihao");
    e->setCloudCandidateStatus(10);  // the request a conversion sends
    e->receiveCloudResult(
        QByteArray(reinterpret_cast<const char*>(c.packet.data()), static_cast<qsizetype>(c.packet.size())), 0, false);
    EXPECT_EQ(e->getCloudCandidateStatus(), c.status);
    QStringList expected = before;
    // Only the second place may change; every other candidate must match the page from before the
    // result.
    if (!c.atSecond.isEmpty()) expected[1] = c.atSecond;
    EXPECT_EQ(e->candidates(), expected);
  }
  // Another request's answer is not read.
  e->clearInput();
  type("nihao");
  e->setCloudCandidateStatus(10);
  const Bytes packet = Packet({{u"泥濠", u"ni hao", u"ni'hao"}});
  // The loop's results carry 0 while this one carries 77, so the status stays at the pending 10
  // and the page is untouched.
  e->receiveCloudResult(QByteArray(reinterpret_cast<const char*>(packet.data()), static_cast<qsizetype>(packet.size())),
                        77, false);
  EXPECT_EQ(e->getCloudCandidateStatus(), 10);
  EXPECT_EQ(e->candidates(), before);
}

}  // namespace
