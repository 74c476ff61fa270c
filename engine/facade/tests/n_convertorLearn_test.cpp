// The learn record's road without dictionaries: pending strings, the
// cancel window of a delete, the repeat run that fix-first learning reads,
// and the hidden label switch that English learning passes through.
#include "facade/n_convertorLearn.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/ZVos.h"
#include "base/t_shareMem.h"
#include "facade/n_convertorEntry.h"
#include "facade/n_convertorFixFirst.h"
#include "facade/t_unSubmittedUsrWord.h"
#include "testsupport/jx_test_support.h"
#include "users/envKeys.h"
#include "users/t_env.h"

namespace {

int64_t Now() {
  int64_t now = 0;
  ZVQueryPerformanceCounter(&now);
  return now;
}

// Milliseconds become counter ticks through m_freq. For example, at 1,000,000 ticks a second, 5000
// ms ago is Now() minus 5,000,000.
int64_t MsAgo(int64_t ms) { return Now() - ms * g_lastWord.m_freq / 1000; }

class LearnRecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // g_lastWord and the debug label are process-wide, so each test starts with no pending word
    // and a repeat count of 0.
    g_lastWord = t_unSubmittedUsrWord();
    n_convertor::g_bShowScript = false;
  }
  t_env m_env;
};

TEST_F(LearnRecordTest, AStringWithoutPinyinWaitsWithItsTime) {
  n_convertor::LearnWordDelay_Prepare(m_env, u"www.example.com", nullptr, 1);
  ASSERT_TRUE(g_lastWord.IsPending());
  EXPECT_EQ(g_lastWord.PysLen(), 0);
  EXPECT_EQ(std::u16string(g_lastWord.m_word), u"www.example.com");
  EXPECT_NEAR(g_lastWord.GetStringTime(), static_cast<int32_t>(time(nullptr)), 2);
}

TEST_F(LearnRecordTest, StringsAreNotHeldWhenTooLongOrSwitchedOff) {
  // 256 letters plus a dot is 257 units, which is refused, while 255 units are held.
  n_convertor::LearnWordDelay_Prepare(m_env, std::u16string(256, u'x').append(u".").c_str(), nullptr, 1);
  EXPECT_FALSE(g_lastWord.IsPending());
  n_convertor::LearnWordDelay_Prepare(m_env, std::u16string(255, u'.').c_str(), nullptr, 1);
  EXPECT_TRUE(g_lastWord.IsPending());
  m_env.SetValueBool(BOOL_MailUrlFill, false);
  n_convertor::LearnWordDelay_Prepare(m_env, u"a@b.c", nullptr, 1);
  EXPECT_FALSE(g_lastWord.IsPending());
}

TEST_F(LearnRecordTest, ADeleteCancelsOnlyWithinFiveSeconds) {
  struct Case {
    int64_t ago;
    bool pending;
  };
  for (const Case& c : {Case{4990, false}, Case{5000, true}, Case{8000, true}}) {
    n_convertor::LearnWordDelay_Prepare(m_env, u"a.b", nullptr, 1);
    // The pending time is overwritten after Prepare. The boundary is a delete 4990 ms after the
    // word, which cancels, while one at 5000 ms keeps it.
    g_lastWord.m_pendingTime = MsAgo(c.ago);
    n_convertor::InputDelete(true);
    EXPECT_EQ(g_lastWord.IsPending(), c.pending) << c.ago;
  }
}

TEST_F(LearnRecordTest, RepeatRunCountsTheSameWordAndRestartsOnAnother) {
  for (int i = 0; i < 3; ++i) n_convertor::LearnWordDelay_Prepare(m_env, u"Hello", nullptr, 1);
  EXPECT_EQ(g_lastWord.m_repeat, 3);
  n_convertor::LearnWordDelay_Prepare(m_env, u"hello", nullptr, 1);  // case is ignored
  EXPECT_EQ(g_lastWord.m_repeat, 4);
  n_convertor::LearnWordDelay_Prepare(m_env, u"world", nullptr, 1);
  EXPECT_EQ(g_lastWord.m_repeat, 1);
}

TEST_F(LearnRecordTest, RepeatTimesKeepTheFirstThreeThenTheLatest) {
  t_unSubmittedUsrWord rec;
  for (int64_t t = 1; t <= 5; ++t) rec.AddLearnTickle(t);
  EXPECT_EQ(rec.m_repeat, 5);
  // After ticks 1 to 5, slot 0 holds 3 and slot 2 holds 5. GetLastLearnTickle returns slot 0's
  // value, 3, and a fresh record gives -1.
  EXPECT_EQ(rec.m_repeatTimes[0], 3);
  EXPECT_EQ(rec.m_repeatTimes[2], 5);
  EXPECT_EQ(rec.GetLastLearnTickle(), 3);
  EXPECT_EQ(t_unSubmittedUsrWord().GetLastLearnTickle(), -1);
}

TEST_F(LearnRecordTest, AccessCodeTogglesTheDebugLabel) {
  struct Case {
    const char16_t* text;
    bool toggles;
  };
  // The flag flips for the exact text and for one with an extra final letter. It does not flip for
  // a shorter text or one with a capital. Comparing before and after works whatever the flag was
  // set to.
  for (const Case& c : {Case{u"quirkvelvetdingbat", true}, Case{u"quirkvelvetdingbats", true},
                        Case{u"quirkvelvetdingba", false}, Case{u"Quirkvelvetdingbat", false}}) {
    const bool before = n_convertor::g_bShowScript;
    EXPECT_EQ(JudgeShowScriptPassword(c.text), c.toggles);
    EXPECT_EQ(n_convertor::g_bShowScript != before, c.toggles);
  }
}

// A word committed for the same composition three times within 20 seconds
// is pinned first, and the run starts again.
TEST(FixFirstLearnTest, ThirdCommitWithinTwentySecondsPins) {
  struct Case {
    int repeat;
    int64_t firstAgo;
    bool pins;
  };
  // Traced: 3 commits, the first 19 s ago, pins. 2 commits are too few. 3 with the first 20.5 s
  // ago fall outside the window. 4 within 0.1 s also pin.
  const Case cases[] = {{3, 19000, true}, {2, 1000, false}, {3, 20500, false}, {4, 100, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(jxtest::RunInChild([&] {
                t_error err;
                // Shared memory is set up anew in each child, and its result is not checked.
                t_memSharable_t<t_lockerMemSharable>::Init(err);
                // The key is a 2-byte length header of 4 followed by two 2-byte ids, 1 and 2.
                const unsigned char pys[] = {4, 0, 1, 0, 2, 0};
                const unsigned char word[] = {4, 0, 0x60, 0x4F, 0x7D, 0x59};  // 你好
                const unsigned char segs[] = {2, 0, 2, 0};
                g_lastWord.m_repeat = c.repeat;
                g_lastWord.m_repeatTimes[0] = MsAgo(c.firstAgo);
                std::memcpy(g_lastWord.m_pys, pys, sizeof(pys));
                // Six bytes copy two UTF-16 units and their terminator.
                std::memcpy(g_lastWord.m_word, u"你好", 6);
                n_convertor::FixFirstLearnWord(u"nihao", word, pys, segs);
                // Pinning restarts the run, so a repeat count of 0 marks a pin.
                return (g_lastWord.m_repeat == 0) == c.pins ? 0 : 1;
              }),
              0)
        << c.repeat << " " << c.firstAgo;
  }
}

}  // namespace
