// The URL and number modes of the composition: which characters start
// them, what they insert, and the "." that a number keeps.
#include "apps/JXInput/JXInputMain.h"
#include "apps/JXInput/core/ConversionEngine.h"
#include "apps/JXInput/core/ZVPyConversionEngine.h"
#include "apps/JXInput/tests/JXInputSessionTest.h"
#include "platform/tests/JXQtTestApp.h"

#include <gtest/gtest.h>

namespace {

// Each test starts from an empty composition with no paging key bits, a page of five candidates
// and a 63-letter pinyin limit. TearDown restores these because the engine is shared.
class UrlInputTest : public testing::Test {
 protected:
  void SetUp() override {
    jxqt::app();
    m_server = JXInputStartUp(JXInputTestName("url"));
    ASSERT_TRUE(m_server);
    m_engine = ConversionEngine::sharedConversionEngine().currentEngine();
    ASSERT_NE(m_engine, nullptr);
    m_engine->clearInput();
    m_engine->setKeyPressValue(0);
    m_engine->setCandPageSize(5);
    m_engine->setMaxPinyinLength(63);
  }
  void TearDown() override {
    m_engine->clearInput();
    m_engine->setKeyPressValue(0);
    m_engine->setMaxPinyinLength(63);
  }
  // Types `letters` as pinyin.
  void type(const char* letters) {
    for (const char* p = letters; *p; ++p) m_engine->addInput(QString(QLatin1Char(*p)));
  }

  std::unique_ptr<IMKServer> m_server;
  ZVPyConversionEngine* m_engine = nullptr;
};

// A character that starts URL mode is appended to the raw input. The composing text then shows the
// raw input without syllable separators, and committing gives it unchanged. "." needs "www" before
// it and ":" needs "c" or "http", while "@", "/", "-" and "=" follow any pinyin and "?" starts
// nothing.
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
    m_engine->clearInput();
    type(c.typed);
    const QString before = m_engine->rawInput();
    EXPECT_EQ(m_engine->checkUrlInput(QString::fromLatin1(c.c), false), c.taken) << c.typed << c.c;
    EXPECT_EQ(m_engine->isUrlMode(), c.taken) << c.typed << c.c;
    EXPECT_EQ(m_engine->rawInput(), c.taken ? before + QString::fromLatin1(c.c) : before) << c.typed << c.c;
    if (c.taken) {
      EXPECT_EQ(m_engine->composingText(), m_engine->rawInput()) << "shown without separators";
      EXPECT_TRUE(m_engine->commitUrlInput());
      EXPECT_EQ(m_engine->committedText(), m_engine->rawInput());
    }
  }
}

// Passing true forces URL mode for "?". Once the mode is on, any character such as "x" is taken.
// clearInput ends the mode, after which there is nothing to commit.
TEST_F(UrlInputTest, ForcedOrContinuedUrlModeTakesAnything) {
  type("ab");
  EXPECT_TRUE(m_engine->checkUrlInput(u"?"_qs, true));
  EXPECT_TRUE(m_engine->checkUrlInput(u"x"_qs, false));
  EXPECT_EQ(m_engine->rawInput(), u"ab?x"_qs);
  m_engine->clearInput();
  EXPECT_FALSE(m_engine->isUrlMode());
  EXPECT_FALSE(m_engine->commitUrlInput());
}

// With bit 2 set, "=" is a paging key and starts no URL. With 1|4 it is free to start one.
TEST_F(UrlInputTest, EqualsStartsItOnlyWhenItDoesNotPage) {
  m_engine->setKeyPressValue(2);  // minus and equals page
  type("ni");
  EXPECT_FALSE(m_engine->checkUrlInput(u"="_qs, false));
  m_engine->setKeyPressValue(1 | 4);
  EXPECT_TRUE(m_engine->checkUrlInput(u"="_qs, false));
}

// After a pageDown, "-" no longer starts URL mode.
TEST_F(UrlInputTest, MinusStartsItOnlyOnTheFirstPageBeforePaging) {
  type("shi");
  ASSERT_GT(m_engine->candidates().size(), 5);
  ASSERT_TRUE(m_engine->pageDown());
  EXPECT_FALSE(m_engine->checkUrlInput(u"-"_qs, false));
  EXPECT_FALSE(m_engine->isUrlMode());
}

// Tries the candidates from the last one down. The loop stops at the first choice that returns
// false, which is one that leaves pinyin over, so committed text now sits before the cursor and
// "@" and "/" are refused.
TEST_F(UrlInputTest, NotAtTheHeadAfterACandidateWasChosen) {
  type("nihao");
  ASSERT_FALSE(m_engine->candidates().isEmpty());
  // Choose a candidate that leaves pinyin over: the last one of the first batch is short.
  for (quint32 i = static_cast<quint32>(m_engine->candidates().size()); i-- > 0;) {
    m_engine->clearInput();
    type("nihao");
    if (!m_engine->selectCandidateAtIndex(i, true, false)) break;
  }
  ASSERT_FALSE(m_engine->committedText().isEmpty());
  EXPECT_FALSE(m_engine->checkUrlInput(u"@"_qs, false));
  EXPECT_FALSE(m_engine->checkUrlInput(u"/"_qs, false));
}

// With the 3-letter limit already reached, "." is still reported as taken and URL mode starts, but
// the character is dropped.
TEST_F(UrlInputTest, AtTheLengthLimitTheCharacterIsSwallowed) {
  m_engine->setMaxPinyinLength(3);
  type("www");
  EXPECT_TRUE(m_engine->checkUrlInput(u"."_qs, false));
  EXPECT_TRUE(m_engine->isUrlMode());
  EXPECT_EQ(m_engine->rawInput(), u"www"_qs);
}

// With a page of five, 3 selects a candidate, while 7 and 0 select nothing and start number mode.
// After that, letters continue the mode, and committing gives the raw input unchanged.
TEST_F(UrlInputTest, DigitsThatSelectNothingStartTheNumberMode) {
  type("nihao");
  ASSERT_GE(m_engine->candidates().size(), 5);
  EXPECT_FALSE(m_engine->checkNumInput(u"3"_qs)) << "3 chooses the third candidate";
  EXPECT_FALSE(m_engine->checkNumInput(u"a"_qs));
  EXPECT_FALSE(m_engine->isNumMode());
  EXPECT_TRUE(m_engine->checkNumInput(u"7"_qs)) << "beyond a page of five";
  EXPECT_TRUE(m_engine->isNumMode());
  EXPECT_TRUE(m_engine->checkNumInput(u"a"_qs)) << "the mode continues";
  EXPECT_EQ(m_engine->rawInput(), u"nihao7a"_qs);
  EXPECT_TRUE(m_engine->commitNumInput());
  EXPECT_EQ(m_engine->committedText(), u"nihao7a"_qs);

  m_engine->clearInput();
  type("nihao");
  EXPECT_TRUE(m_engine->checkNumInput(u"0"_qs));
}

// A refused "." is kept and joins the next digit, giving abc.5. After two refused dots neither is
// kept, so the digit follows abc directly.
TEST_F(UrlInputTest, AnUntakenDotJoinsTheFollowingNumber) {
  type("abc");
  EXPECT_FALSE(m_engine->checkUrlInput(u"."_qs, false));
  EXPECT_TRUE(m_engine->checkNumInput(u"5"_qs));
  EXPECT_EQ(m_engine->rawInput(), u"abc.5"_qs);
  EXPECT_EQ(m_engine->composingText(), u"abc.5"_qs);

  // Two dots in a row are no decimal point.
  m_engine->clearInput();
  type("abc");
  EXPECT_FALSE(m_engine->checkUrlInput(u"."_qs, false));
  EXPECT_FALSE(m_engine->checkUrlInput(u"."_qs, false));
  EXPECT_TRUE(m_engine->checkNumInput(u"0"_qs));
  EXPECT_EQ(m_engine->rawInput(), u"abc0"_qs);
}

// Asking for bits 1|2 against a value of 1|8 fails because bit 2 is missing.
TEST_F(UrlInputTest, PagingKeyBitsMustAllBeSet) {
  m_engine->setKeyPressValue(1 | 8);
  EXPECT_TRUE(m_engine->checkCandPgInput(1));
  EXPECT_TRUE(m_engine->checkCandPgInput(1 | 8));
  EXPECT_FALSE(m_engine->checkCandPgInput(1 | 2));
}

}  // namespace
