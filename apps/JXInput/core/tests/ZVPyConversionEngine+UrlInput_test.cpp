// The URL and number modes of the composition: which characters start
// them, what they insert, and the "." that a number keeps.
#include "apps/JXInput/JXInputMain.h"
#include "apps/JXInput/core/ConversionEngine.h"
#include "apps/JXInput/core/ZVPyConversionEngine.h"
#include "apps/JXInput/tests/JXInputSessionTest.h"
#include "platform/tests/JXQtTestApp.h"

#include <gtest/gtest.h>

namespace {

class UrlInputTest : public testing::Test {
 protected:
  void SetUp() override {
    jxqt::app();
    server = JXInputStartUp(JXInputTestName("url"));
    ASSERT_TRUE(server);
    e = ConversionEngine::sharedConversionEngine().currentEngine();
    ASSERT_NE(e, nullptr);
    e->clearInput();
    e->setKeyPressValue(0);
    e->setCandPageSize(5);
    e->setMaxPinyinLength(63);
  }
  void TearDown() override {
    e->clearInput();
    e->setKeyPressValue(0);
    e->setMaxPinyinLength(63);
  }
  // Types `letters` as pinyin.
  void type(const char* letters) {
    for (const char* p = letters; *p; ++p) e->addInput(QString(QLatin1Char(*p)));
  }

  std::unique_ptr<IMKServer> server;
  ZVPyConversionEngine* e = nullptr;
};

TEST_F(UrlInputTest, CharactersThatStartTheUrlMode) {
  struct Case {
    const char* typed;
    const char* c;
    bool taken;
  };
  const Case cases[] = {
      {"www", ".", true}, {"abc", ".", false}, {"c", ":", true},   {"http", ":", true}, {"abcd", ":", false},
      {"n", "@", true},   {"ni", "/", true},   {"ni", "?", false}, {"ni", "-", true},   {"ni", "=", true},
  };
  for (const Case& c : cases) {
    e->clearInput();
    type(c.typed);
    const QString before = e->rawInput();
    EXPECT_EQ(e->checkUrlInput(QString::fromLatin1(c.c), false), c.taken) << c.typed << c.c;
    EXPECT_EQ(e->isUrlMode(), c.taken) << c.typed << c.c;
    EXPECT_EQ(e->rawInput(), c.taken ? before + QString::fromLatin1(c.c) : before) << c.typed << c.c;
    if (c.taken) {
      EXPECT_EQ(e->composingText(), e->rawInput()) << "shown without separators";
      EXPECT_TRUE(e->commitUrlInput());
      EXPECT_EQ(e->committedText(), e->rawInput());
    }
  }
}

TEST_F(UrlInputTest, ForcedOrContinuedUrlModeTakesAnything) {
  type("ab");
  EXPECT_TRUE(e->checkUrlInput(u"?"_qs, true));
  EXPECT_TRUE(e->checkUrlInput(u"x"_qs, false));
  EXPECT_EQ(e->rawInput(), u"ab?x"_qs);
  e->clearInput();
  EXPECT_FALSE(e->isUrlMode());
  EXPECT_FALSE(e->commitUrlInput());
}

TEST_F(UrlInputTest, EqualsStartsItOnlyWhenItDoesNotPage) {
  e->setKeyPressValue(2);  // minus and equals page
  type("ni");
  EXPECT_FALSE(e->checkUrlInput(u"="_qs, false));
  e->setKeyPressValue(1 | 4);
  EXPECT_TRUE(e->checkUrlInput(u"="_qs, false));
}

TEST_F(UrlInputTest, MinusStartsItOnlyOnTheFirstPageBeforePaging) {
  type("shi");
  ASSERT_GT(e->candidates().size(), 5);
  ASSERT_TRUE(e->pageDown());
  EXPECT_FALSE(e->checkUrlInput(u"-"_qs, false));
  EXPECT_FALSE(e->isUrlMode());
}

TEST_F(UrlInputTest, NotAtTheHeadAfterACandidateWasChosen) {
  type("nihao");
  ASSERT_FALSE(e->candidates().isEmpty());
  // Choose a candidate that leaves pinyin over: the last one of the first batch is short.
  for (quint32 i = static_cast<quint32>(e->candidates().size()); i-- > 0;) {
    e->clearInput();
    type("nihao");
    if (!e->selectCandidateAtIndex(i, true, false)) break;
  }
  ASSERT_FALSE(e->committedText().isEmpty());
  EXPECT_FALSE(e->checkUrlInput(u"@"_qs, false));
  EXPECT_FALSE(e->checkUrlInput(u"/"_qs, false));
}

TEST_F(UrlInputTest, AtTheLengthLimitTheCharacterIsSwallowed) {
  e->setMaxPinyinLength(3);
  type("www");
  EXPECT_TRUE(e->checkUrlInput(u"."_qs, false));
  EXPECT_TRUE(e->isUrlMode());
  EXPECT_EQ(e->rawInput(), u"www"_qs);
}

TEST_F(UrlInputTest, DigitsThatSelectNothingStartTheNumberMode) {
  type("nihao");
  ASSERT_GE(e->candidates().size(), 5);
  EXPECT_FALSE(e->checkNumInput(u"3"_qs)) << "3 chooses the third candidate";
  EXPECT_FALSE(e->checkNumInput(u"a"_qs));
  EXPECT_FALSE(e->isNumMode());
  EXPECT_TRUE(e->checkNumInput(u"7"_qs)) << "beyond a page of five";
  EXPECT_TRUE(e->isNumMode());
  EXPECT_TRUE(e->checkNumInput(u"a"_qs)) << "the mode continues";
  EXPECT_EQ(e->rawInput(), u"nihao7a"_qs);
  EXPECT_TRUE(e->commitNumInput());
  EXPECT_EQ(e->committedText(), u"nihao7a"_qs);

  e->clearInput();
  type("nihao");
  EXPECT_TRUE(e->checkNumInput(u"0"_qs));
}

TEST_F(UrlInputTest, AnUntakenDotJoinsTheFollowingNumber) {
  type("abc");
  EXPECT_FALSE(e->checkUrlInput(u"."_qs, false));
  EXPECT_TRUE(e->checkNumInput(u"5"_qs));
  EXPECT_EQ(e->rawInput(), u"abc.5"_qs);
  EXPECT_EQ(e->composingText(), u"abc.5"_qs);

  // Two dots in a row are no decimal point.
  e->clearInput();
  type("abc");
  EXPECT_FALSE(e->checkUrlInput(u"."_qs, false));
  EXPECT_FALSE(e->checkUrlInput(u"."_qs, false));
  EXPECT_TRUE(e->checkNumInput(u"0"_qs));
  EXPECT_EQ(e->rawInput(), u"abc0"_qs);
}

TEST_F(UrlInputTest, PagingKeyBitsMustAllBeSet) {
  e->setKeyPressValue(1 | 8);
  EXPECT_TRUE(e->checkCandPgInput(1));
  EXPECT_TRUE(e->checkCandPgInput(1 | 8));
  EXPECT_FALSE(e->checkCandPgInput(1 | 2));
}

}  // namespace
