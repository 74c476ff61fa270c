/*
 * Checks when the cloud judger grants a second chance, how a verdict handed to it is kept, and the
 * two cloud request helpers. Judge lays the given candidates into a heap-backed t_arrayWord and
 * only then builds a t_cloudJudger over that list with a judged length of 4. The delay cases all
 * fit base delay plus average interval times per-key delay over 256, floored at zero. The
 * serialising test types keys into a pinyin network and hands it to prepareForCloud together with
 * a buffer the test owns.
 */
#include "pinyin/t_cloudJudger.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/t_shareMem.h"
#include "pinyin/n_cloudRequest.h"
#include "pinyin/t_pyNetNormalMaker.h"
#include "pynet_fixture.h"

namespace t_cloudJudger_test {
namespace {

// A candidate: word, real type, keys covered, ranking scale.
struct t_cand {
  std::u16string word;
  int realType;
  // Keys the candidate covers; the cases treat it as full length only when it equals the judged
  // length 4, so the lone 2 in the first case leaves the length uncovered.
  int cComp;
  int freqType = t_candEntry::e_freqCost;
};

// Judges a list of the candidates over a judged length of 4.
bool Judge(const std::vector<t_cand>& cands) {
  t_heap heap(1 << 14);
  t_lockerMemSharable lock;
  t_candEntry* out[8] = {};
  t_arrayWord list(lock, out, 0, 8, 0, nullptr, heap);
  // Each candidate gets its own system frequency: 100, 101 and so on, in the order listed.
  int16_t cost = 100;
  for (const t_cand& c : cands) {
    auto* e = heap.New<t_candEntry>();
    e->m_lstrCand = heap.DupStrToLstr(c.word.c_str(), static_cast<int>(c.word.size()));
    e->m_realType = c.realType;
    e->m_cComp = c.cComp;
    e->m_freqType = c.freqType;
    // m_fixPos of 1 matters only for entries added by AddFixPosWord, which the cases name fixed
    // first candidates; AddFreqWord takes the rest.
    e->m_fixPos = 1;
    e->m_sysFreq = cost++;
    bool deleted = false;
    if (c.freqType == t_candEntry::e_freqFixPos)
      list.AddFixPosWord(e, deleted);
    else
      list.AddFreqWord(e, deleted);
  }
  t_cloudJudger judge(heap, list, 4);
  return judge.JudgeSecondChance();
}

// Among these cases a second chance is granted just when nothing reaches the full length, or when
// a two-character system word stands beside a word of real type 3. Every other case is refused,
// including a pair of system words and any candidate of one or three characters.
TEST(t_cloudJudger, GrantsASecondChanceOnlyToAWeakFullLengthResult) {
  struct {
    const char* what;
    std::vector<t_cand> cands;
    bool granted;
  } const cases[] = {
      {"nothing covers the length", {{u"你", 0, 2}}, true},
      {"two system words", {{u"你好", 0, 4}, {u"拟好", 0, 4}}, false},
      {"one system word and a cell word", {{u"你好", 0, 4}, {u"泥豪", 3, 4}}, true},
      {"a one-character candidate", {{u"你", 3, 4}}, false},
      {"a three-character candidate", {{u"你好啊", 0, 4}}, false},
      {"a fix-first word", {{u"你好", 10, 4}}, false},
      {"a user word", {{u"你好", 1, 4}}, false},
      {"a sentence and a system word", {{u"你好", 4, 4}, {u"拟好", 0, 4}}, false},
      {"a fixed first candidate counts as plain", {{u"你好", 7, 4, t_candEntry::e_freqFixPos}, {u"拟好", 0, 4}}, false},
      {"a fixed first candidate of three characters", {{u"你好啊", 7, 4, t_candEntry::e_freqFixPos}}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Judge(c.cands), c.granted);
  }
}

TEST(t_cloudJudger, KeepsTheVerdictHandedOver) {
  t_heap heap(1 << 12);
  t_lockerMemSharable lock;
  t_candEntry* out[1] = {};
  t_arrayWord list(lock, out, 0, 1, 0, nullptr, heap);
  t_cloudJudger judge(heap, list, 2);
  // A fresh judger holds no verdict; SetSecondChance keeps the pointer it is given, and null
  // clears it again.
  EXPECT_FALSE(judge.HasSecondChance());
  t_cloudJudgeResult verdict;
  judge.SetSecondChance(&verdict);
  EXPECT_TRUE(judge.HasSecondChance());
  EXPECT_EQ(judge.GetJudgeResultData(), &verdict);
  judge.SetSecondChance(nullptr);
  EXPECT_FALSE(judge.HasSecondChance());
}

TEST(n_cloudRequest, DelayFollowsTheTypingSpeed) {
  t_cloudParams params;
  params.m_delayPerKey = 128;
  params.m_baseDelay = 150;
  params.m_baseDelayTailJp = 500;
  struct {
    int avg;
    bool tailJp;
    int16_t perKey;
    int delay;
  } const cases[] = {
      {200, false, 128, 250}, {200, true, 128, 600}, {0, false, 128, 150}, {199, false, 128, 249},  // 99.5 truncated
      {1000, false, -512, 0},                                                                       // never negative
  };
  // Worked: 200 × 128 / 256 = 100 on top of the base 150 gives 250, or 600 on the tail-jianpin
  // base of 500; 199 gives 99.5, which truncates to 249; 1000 × -512 / 256 = -2000, so 150 - 2000
  // is clamped to 0.
  for (const auto& c : cases) {
    params.m_delayPerKey = c.perKey;
    EXPECT_EQ(CalcCloudDelayForInterval(c.avg, c.tailJp, params), c.delay) << c.avg << " " << c.tailJp;
  }
}

TEST(n_cloudRequest, SerialisesTheNetworkIntoTheCallersBuffer) {
  pynettest::UseDefaultKeyMap();
  t_heap heap(1 << 16);
  t_lockerMemSharable lock;
  t_error err;
  ASSERT_TRUE(lock.Lock(err));
  const std::u16string keys = u"nihao";
  t_pyNetNormalMaker maker(err, heap, lock, keys.c_str(), 5, true, false);
  // Filled with 0xEE, so a changed first byte shows that the request was written into this buffer.
  std::vector<uint8_t> buffer(t_cloudParams::c_requestBytes, 0xEE);
  t_cloudParams params;
  params.m_pRequest = buffer.data();
  params.m_baseDelay = 150;
  params.m_baseDelayTailJp = 500;
  t_cloudJudgeResult verdict;
  verdict.m_bRequest = true;
  verdict.m_nDelayMs = 300;
  // Once the network is serialised, the preset delay of 300 gives way to the base delay of 150 and
  // the request flag stays set.
  prepareForCloud(maker.GetNetwork(), keys.c_str(), params, verdict);
  EXPECT_TRUE(verdict.m_bRequest);
  EXPECT_EQ(verdict.m_nDelayMs, 150);
  EXPECT_NE(buffer[0], 0xEE);

  // Nothing to serialise: no request, the preset delay stays.
  const std::u16string none = u"vvv";
  t_pyNetNormalMaker empty(err, heap, lock, none.c_str(), 3, false, false);
  verdict.m_nDelayMs = 300;
  // vvv yields a network with nothing to send, so the request flag is cleared and the delay stays
  // at the 300 set just above.
  prepareForCloud(empty.GetNetwork(), none.c_str(), params, verdict);
  EXPECT_FALSE(verdict.m_bRequest);
  EXPECT_EQ(verdict.m_nDelayMs, 300);
}

}  // namespace

}  // namespace t_cloudJudger_test
