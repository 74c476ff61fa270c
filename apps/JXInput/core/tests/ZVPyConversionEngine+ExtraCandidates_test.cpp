// Extra candidates of a conversion: where the emoji of a candidate word is
// placed and when it leaves, and the cloud results: ignored when no request
// is pending, else the first new word takes the second place.
#include "apps/JXInput/JXInputMain.h"
#include "apps/JXInput/core/ConversionEngine.h"
#include "apps/JXInput/core/ZVPyConversionEngine.h"
#include "apps/JXInput/tests/JXInputSessionTest.h"
#include "platform/tests/JXQtTestApp.h"

#include <gtest/gtest.h>

#include "apps/JXInput/cloud/tests/t_cloudPacketFixture.h"

namespace {

class ExtraCandidatesTest : public testing::Test {
 protected:
  void SetUp() override {
    jxqt::app();
    server = JXInputStartUp(JXInputTestName("extra"));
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

TEST_F(ExtraCandidatesTest, EmojiTakesTheFifthPlaceAndStaysOnFetchingMore) {
  type("dangao");
  const QStringList shown = e->candidates();
  ASSERT_GT(shown.size(), 5);
  const QString emoji = e->foundEmojiFromCandidate();
  ASSERT_FALSE(emoji.isEmpty());
  // foundEmojiFromCandidate only reads the list; put it back as shown.
  e->clearInput();
  type("dangao");
  ASSERT_EQ(e->candidates(), shown);
  EXPECT_EQ(shown.indexOf(emoji), 4);
  EXPECT_EQ(e->emojiCandidateIndex(), 4) << "蛋糕 has more than one emoji";

  // The window's fetch on the last page: the list grows behind what was shown.
  ASSERT_TRUE(e->fetchMoreCandidates(0));
  EXPECT_EQ(e->candidates().mid(0, shown.size()), shown);
  EXPECT_EQ(e->candidates().count(emoji), 1);
  EXPECT_EQ(e->emojiCandidateIndex(), 4);
}

// Paging forward shows every candidate once and paging back shows the same
// pages: the fetch of more candidates on the last page keeps the emoji where
// it was, so nothing slides over the page boundary unseen.
TEST_F(ExtraCandidatesTest, PagingThroughFetchesShowsEveryCandidateOnce) {
  for (const char* input : {"shi", "dangao"}) {
    SCOPED_TRACE(input);
    e->clearInput();
    type(input);
    const QStringList first = e->candidates();
    ASSERT_GT(first.size(), 10) << "a batch of ten with the emoji";
    const QString emoji = first[4];
    const auto page = [&] { return e->candidates().mid(e->selectedCandIndex() / 5 * 5, 5); };
    std::vector<QStringList> pages{page()};
    while (pages.size() < 6 && e->pageDown()) pages.push_back(page());
    ASSERT_EQ(pages.size(), 6u);
    QStringList seen;
    for (const QStringList& p : pages) seen << p;
    EXPECT_EQ(seen.mid(0, first.size()), first);
    EXPECT_EQ(seen.count(emoji), 1);
    EXPECT_EQ(seen.removeDuplicates(), 0) << seen.join(QLatin1Char(' ')).toStdString();
    // Every candidate of the engine's list is among them, in its order.
    QStringList engineOrder = e->converPinYinForTest(QString::fromLatin1(input), 29);
    seen.removeAll(emoji);
    EXPECT_EQ(seen, engineOrder);
    for (size_t k = pages.size() - 1; k-- > 0;) {
      ASSERT_TRUE(e->pageUp());
      EXPECT_EQ(page(), pages[k]) << "page " << k;
    }
  }
}

TEST_F(ExtraCandidatesTest, CloudResultsWithoutAPendingRequestChangeNothing) {
  type("nihao");
  const QStringList before = e->candidates();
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
  Bytes damaged = Packet({{u"泥濠", u"ni hao", u"ni'hao"}});
  damaged.pop_back();
  struct Case {
    const char* name;
    Bytes packet;
    QString atSecond;  // empty: the page is unchanged
    int32_t status;
  };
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
    e->clearInput();
    type("nihao");
    e->setCloudCandidateStatus(10);  // the request a conversion sends
    e->receiveCloudResult(
        QByteArray(reinterpret_cast<const char*>(c.packet.data()), static_cast<qsizetype>(c.packet.size())), 0, false);
    EXPECT_EQ(e->getCloudCandidateStatus(), c.status);
    QStringList expected = before;
    if (!c.atSecond.isEmpty()) expected[1] = c.atSecond;
    EXPECT_EQ(e->candidates(), expected);
  }
  // Another request's answer is not read.
  e->clearInput();
  type("nihao");
  e->setCloudCandidateStatus(10);
  const Bytes packet = Packet({{u"泥濠", u"ni hao", u"ni'hao"}});
  e->receiveCloudResult(QByteArray(reinterpret_cast<const char*>(packet.data()), static_cast<qsizetype>(packet.size())),
                        77, false);
  EXPECT_EQ(e->getCloudCandidateStatus(), 10);
  EXPECT_EQ(e->candidates(), before);
}

}  // namespace
