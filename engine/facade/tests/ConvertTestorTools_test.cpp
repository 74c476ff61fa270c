// The driver's console tools over a started engine: the order distance,
// and the keys of the detailed list (learn, delete, pin), string learning
// and key-map learning.
#include "facade/tools/ConvertTestorTools.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/lstring.h"
#include "dict/t_candEntry.h"
#include "facade/n_convertorKeyMapLearn.h"
#include "facade/tests/facade_engine_fixture.h"
#include "facade/tests/facade_test_util.h"
#include "users/t_env.h"

namespace {

using List = std::vector<std::u16string>;

// Each case pairs the expected and produced lists with the distance CountReverse must give. One
// swapped neighbour pair counts 1, and a full reversal of three counts 3, because all three pairs
// are inverted.
TEST(CountReverseTest, Distances) {
  struct Case {
    List expected;
    List produced;
    int distance;
  };
  const Case cases[] = {
      {{u"a", u"b", u"c"}, {u"a", u"b", u"c"}, 0},
      {{u"a", u"b", u"c"}, {u"b", u"a", u"c"}, 1},
      {{u"a", u"b", u"c"}, {u"c", u"b", u"a"}, 3},
      {{u"a", u"b"}, {u"a", u"x"}, 0 + 1},  // b missing: 2-1-1; x extra: 2-1
      {{u"a", u"b"}, {}, 1 + 1},            // each missing: 2-1-0
  };
  for (const Case& c : cases) EXPECT_EQ(n_console::CountReverse(c.expected, c.produced), c.distance);
}

// Runs each test inside EngineTest's started engine, with stdout sent to a file in a temporary
// folder and put back afterwards.
class ConsoleTest : public facadetest::EngineTest {
 protected:
  void SetUp() override {
    // The tools print their lists; keep them out of the test's output.
    std::fflush(stdout);
    // The saved descriptor is what lets TearDown restore stdout.
    m_saved = ::dup(STDOUT_FILENO);
    const int sink = ::open((jxtest::MakeTempDir("console") + "/out.txt").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    // When the file cannot be opened, stdout stays as it was, and TearDown's dup2 points it at the
    // same target again.
    if (sink >= 0) {
      ::dup2(sink, STDOUT_FILENO);
      ::close(sink);
    }
  }
  void TearDown() override {
    // Pushes out what the tools buffered so that it lands in the file, not on the restored stdout.
    std::fflush(stdout);
    if (m_saved >= 0) {
      ::dup2(m_saved, STDOUT_FILENO);
      ::close(m_saved);
    }
  }
  // Converts input from a cleared last candidate and returns the texts of at most the first 10
  // candidates.
  List Page(const char16_t* input, bool stringInput = false) {
    t_heap heap(0x1FFF8);
    std::u16string first;
    std::u16string second;
    std::u16string buffer = input;
    t_candEntry* entries[10] = {};
    py_clear_last_cand();
    const int n = py_convert_any(buffer.data(), entries, 10, nullptr, nullptr, false, stringInput);
    List words;
    for (int i = 0; i < n; ++i) words.push_back(Text(entries[i]->m_lstrCand));
    return words;
  }
  // Copies an lstring's units into a u16string so that candidates can be compared as strings.
  static std::u16string Text(const unsigned char* lstr) {
    std::u16string t;
    for (int i = 0; i < n_lstring::GetTcharLen(lstr); ++i) t.push_back(n_lstring::UnitAt(lstr, i));
    return t;
  }
  // Runs convert_and_show with key as the pressed key. The tests below use 'a' to delete the first
  // candidate, 'l' to pin the second and '0' to learn the first.
  void Key(const char16_t* input, char key, bool stringInput = false) {
    t_heap heap(0x1FFF8);
    n_console::convert_and_show(heap, input, false, stringInput, true, key);
  }
  int m_saved = -1;
};

// After the first candidate of "shanghai" is deleted, it must not appear anywhere on the next
// page.
TEST_F(ConsoleTest, DeleteKeyTakesTheCandidateOutOfTheNextConversion) {
  InEngine([&] {
    List before = Page(u"shanghai");
    ASSERT_FALSE(before.empty());
    const std::u16string gone = before[0];
    Key(u"shanghai", 'a');
    const List after = Page(u"shanghai");
    for (const auto& w : after) EXPECT_NE(w, gone);
  });
}

// At least two candidates are needed, because the pinned second one must come first on the next
// conversion.
TEST_F(ConsoleTest, PinKeyPutsTheCandidateFirst) {
  InEngine([&] {
    const List before = Page(u"tianjin");
    ASSERT_GE(before.size(), 2u);
    Key(u"tianjin", 'l');  // pins the second
    EXPECT_EQ(Page(u"tianjin")[0], before[1]);
  });
}

// After the first candidate is learned, convert_First must report it as first for the same input.
TEST_F(ConsoleTest, LearnKeyRecordsTheCommittedCandidate) {
  InEngine([&] {
    const List before = Page(u"guangzhou");
    ASSERT_FALSE(before.empty());
    Key(u"guangzhou", '0');
    std::u16string first;
    bool isFirst = false;
    t_heap heap(0x1FFF8);
    n_console::convert_First(heap, u"guangzhou", first, false, before[0].c_str(), isFirst);
    EXPECT_TRUE(isFirst);
  });
}

// A string input that finds nothing beforehand must, once LearnEng stores the full string as an
// address, offer that string first for its prefix.
TEST_F(ConsoleTest, ALatinStringLearnedAsAnAddressIsOfferedAgain) {
  InEngine([&] {
    EXPECT_TRUE(Page(u"jxconsole.ex", true).empty());
    ASSERT_TRUE(n_console::LearnEng(u"jxconsole.example.com", n_console::c_learnAsUrl));
    const List after = Page(u"jxconsole.ex", true);
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(after[0], u"jxconsole.example.com");
  });
}

TEST_F(ConsoleTest, OrderOfAConversionAgainstItselfIsZero) {
  InEngine([&] {
    const List words = Page(u"shenzhen");
    ASSERT_FALSE(words.empty());
    t_heap heap(0x1FFF8);
    // Starting at -1 makes the test fail if convert_and_compareOrder never sets the value.
    int inversions = -1;
    n_console::convert_and_compareOrder(heap, u"shenzhen", false, List(words.begin(), words.begin() + 1), inversions);
    EXPECT_EQ(inversions, 0);
  });
}

// Learning the key map for the engine's own top candidate succeeds, while the fuzzy learner
// returns true without writing Fuzzy.dat.
TEST_F(ConsoleTest, KeyMapLearning) {
  InEngine([&] {
    std::u16string buffer = u"hangzhou";
    t_candEntry* entries[10] = {};
    py_clear_last_cand();
    ASSERT_GT(py_convert_any(buffer.data(), entries, 10, nullptr, nullptr, false, false), 0);
    const t_candEntry& e = *entries[0];
    t_error err;
    EXPECT_TRUE(n_convertor::LearnKeymapUsed(err, g_env, u"hangzhou", e.m_lstrSegs, e.m_lstrPys, e.m_lstrCand));
    // Direct readings record no fuzzy rule: nothing is saved.
    EXPECT_TRUE(n_convertor::LearnGrayFuzzy(err, 0, g_env, u"hangzhou", e.m_lstrSegs, e.m_lstrPys));
    EXPECT_NE(::access((UserFolder() + "Fuzzy.dat").c_str(), F_OK), 0);
    // A key the map does not know fails.
    unsigned char segs[4];
    // segs is a one-segment lstring whose value 3 matches the three-unit key.
    ASSERT_TRUE(n_lstring::Make(segs, sizeof(segs), u"\x03", 1));
    EXPECT_FALSE(n_convertor::LearnKeymapUsed(err, g_env, u"#$%", segs, e.m_lstrPys, e.m_lstrCand));
    EXPECT_FALSE(n_convertor::LearnKeymapUsed(err, g_env, nullptr, segs, e.m_lstrPys, e.m_lstrCand));
  });
}

}  // namespace
