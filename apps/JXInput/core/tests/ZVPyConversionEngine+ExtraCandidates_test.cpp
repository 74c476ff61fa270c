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
    m_server = JXInputStartUp(JXInputTestName("extra"));
    ASSERT_TRUE(m_server);
    m_engine = ConversionEngine::sharedConversionEngine().currentEngine();
    m_engine->clearInput();
    m_engine->setCandPageSize(5);
  }
  void TearDown() override {
    if (m_engine != nullptr) m_engine->clearInput();
  }
  void type(const char* letters) {
    for (const char* p = letters; *p; ++p) m_engine->addInput(QString(QLatin1Char(*p)));
  }

  std::unique_ptr<IMKServer> m_server;
  ZVPyConversionEngine* m_engine = nullptr;
};

TEST_F(ExtraCandidatesTest, EmojiTakesTheFifthPlaceAndStaysOnFetchingMore) {
  type("dangao");
  const QStringList shown = m_engine->candidates();
  ASSERT_GT(shown.size(), 5);
  const QString emoji = m_engine->foundEmojiFromCandidate();
  ASSERT_FALSE(emoji.isEmpty()) << shown.join(QLatin1Char(' ')).toStdString() << " | "
                                << m_engine->realComposingText().toStdString();
  // foundEmojiFromCandidate only reads the list; put it back as shown.
  m_engine->clearInput();
  type("dangao");
  ASSERT_EQ(m_engine->candidates(), shown);
  EXPECT_EQ(shown.indexOf(emoji), 4);
  EXPECT_EQ(m_engine->emojiCandidateIndex(), 4) << "蛋糕 has more than one emoji";

  // The window's fetch on the last page: the list grows behind what was shown.
  ASSERT_TRUE(m_engine->fetchMoreCandidates(0));
  EXPECT_EQ(m_engine->candidates().mid(0, shown.size()), shown);
  EXPECT_EQ(m_engine->candidates().count(emoji), 1);
  EXPECT_EQ(m_engine->emojiCandidateIndex(), 4);
}

// Paging forward shows every candidate once and paging back shows the same
// pages: the fetch of more candidates on the last page keeps the emoji where
// it was, so nothing slides over the page boundary unseen.
TEST_F(ExtraCandidatesTest, PagingThroughFetchesShowsEveryCandidateOnce) {
  for (const char* input : {"shi", "dangao"}) {
    SCOPED_TRACE(input);
    m_engine->clearInput();
    type(input);
    const QStringList first = m_engine->candidates();
    ASSERT_GT(first.size(), 10) << "a batch of ten with the emoji";
    const QString emoji = first[4];
    const auto page = [&] { return m_engine->candidates().mid(m_engine->selectedCandIndex() / 5 * 5, 5); };
    std::vector<QStringList> pages{page()};
    while (pages.size() < 6 && m_engine->pageDown()) pages.push_back(page());
    ASSERT_EQ(pages.size(), 6u);
    QStringList seen;
    for (const QStringList& p : pages) seen << p;
    EXPECT_EQ(seen.mid(0, first.size()), first);
    EXPECT_EQ(seen.count(emoji), 1);
    EXPECT_EQ(seen.removeDuplicates(), 0) << seen.join(QLatin1Char(' ')).toStdString();
    // Every candidate of the engine's list is among them, in its order.
    QStringList engineOrder = m_engine->converPinYinForTest(QString::fromLatin1(input), 29);
    seen.removeAll(emoji);
    EXPECT_EQ(seen, engineOrder);
    for (size_t k = pages.size() - 1; k-- > 0;) {
      ASSERT_TRUE(m_engine->pageUp());
      EXPECT_EQ(page(), pages[k]) << "page " << k;
    }
  }
}

TEST_F(ExtraCandidatesTest, CloudResultsWithoutAPendingRequestChangeNothing) {
  type("nihao");
  const QStringList before = m_engine->candidates();
  m_engine->receiveCloudResult(QByteArray("data"), 1234, true);
  m_engine->receiveCloudResultForFail(QByteArray(), 0);
  EXPECT_EQ(m_engine->getCloudCandidateStatus(), 0);
  EXPECT_EQ(m_engine->candidates(), before);
}

TEST_F(ExtraCandidatesTest, PendingCloudResultTakesTheSecondPlace) {
  using namespace cloud_fixture;
  type("nihao");
  const QStringList before = m_engine->candidates();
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
    m_engine->clearInput();
    type("nihao");
    m_engine->setCloudCandidateStatus(10);  // the request a conversion sends
    m_engine->receiveCloudResult(
        QByteArray(reinterpret_cast<const char*>(c.packet.data()), static_cast<qsizetype>(c.packet.size())), 0, false);
    EXPECT_EQ(m_engine->getCloudCandidateStatus(), c.status);
    QStringList expected = before;
    if (!c.atSecond.isEmpty()) expected[1] = c.atSecond;
    EXPECT_EQ(m_engine->candidates(), expected);
  }
  // Another request's answer is not read.
  m_engine->clearInput();
  type("nihao");
  m_engine->setCloudCandidateStatus(10);
  const Bytes packet = Packet({{u"泥濠", u"ni hao", u"ni'hao"}});
  m_engine->receiveCloudResult(
      QByteArray(reinterpret_cast<const char*>(packet.data()), static_cast<qsizetype>(packet.size())), 77, false);
  EXPECT_EQ(m_engine->getCloudCandidateStatus(), 10);
  EXPECT_EQ(m_engine->candidates(), before);
}

}  // namespace
