// String input over a started engine: learned strings are offered again,
// an exact match comes first, mail addresses complete their domain, and the
// entrance routes addresses here.
#include "facade/n_convertorString.h"

#include <algorithm>
#include <string>
#include <vector>

#include "base/lstring.h"
#include "dict/t_candEntry.h"
#include "facade/n_convertorLearn.h"
#include "facade/py_api.h"
#include "facade/tests/facade_engine_fixture.h"
#include "facade/tests/facade_test_util.h"
#include "users/t_env.h"

namespace {

class StringTest : public facadetest::EngineTest {
 protected:
  int Fill(unsigned flags, const char16_t* typed, int capacity = 10) {
    t_error err;
    int count = -2;
    EXPECT_TRUE(n_convertor::ConvertStringFill(err, typed, 0, flags, 0, capacity, m_entries, count, true));
    return count;
  }
  std::string Word(int i) const { return facadetest::LstrUtf8(m_entries[i]->m_lstrCand); }
  t_candEntry* m_entries[10] = {};
};

TEST_F(StringTest, ALearnedAddressIsOfferedAgainAsTheUsersOwn) {
  InEngine([&] {
    t_error err;
    ASSERT_TRUE(n_convertor::LearnUrlFill(err, g_env, u"jxstring.example.org"));
    ASSERT_GE(Fill(n_convertor::e_strUrl, u"jxstring.ex"), 1);
    EXPECT_EQ(Word(0), "jxstring.example.org");
    EXPECT_EQ(m_entries[0]->m_realType, n_convertor::c_realTypeUrlUser);
    EXPECT_EQ(m_entries[0]->m_cComp, 11);
    EXPECT_EQ(m_entries[0]->m_sysFreq, 29999);

    // Through the entrance: a full stop routes the input to string input.
    std::u16string typed = u"jxstring.ex";
    ASSERT_GE(py_convert_any(typed.data(), m_entries, 10, nullptr, nullptr, false, false), 1);
    EXPECT_EQ(Word(0), "jxstring.example.org");
  });
}

TEST_F(StringTest, AnExactMatchComesFirst) {
  InEngine([&] {
    t_error err;
    ASSERT_TRUE(n_convertor::LearnUrlFill(err, g_env, u"jxexact.com.cn"));
    ASSERT_TRUE(n_convertor::LearnUrlFill(err, g_env, u"jxexact.com"));
    ASSERT_GE(Fill(n_convertor::e_strUrl, u"jxexact.com"), 2);
    EXPECT_EQ(Word(0), "jxexact.com");
  });
}

TEST_F(StringTest, AMailAddressCompletesItsDomain) {
  InEngine([&] {
    t_error err;
    // The URL dictionary offers a learned mail domain once it was used twice.
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(n_convertor::LearnUrlFill(err, g_env, u"someone@jxmail.example"));
    ASSERT_EQ(Fill(n_convertor::e_strUrl, u"other@jxm"), 1);
    EXPECT_EQ(Word(0), "other@jxmail.example");
  });
}

TEST_F(StringTest, NoRoomGivesNothing) {
  InEngine([&] { EXPECT_EQ(Fill(n_convertor::e_strUrl, u"www", 0), 0); });
}

// An empty text once matched every English word and address and ranked
// them all (seconds for one call): nothing typed gives nothing, through the
// entrance too.
TEST_F(StringTest, NothingTypedGivesNothing) {
  InEngine([&] {
    EXPECT_EQ(Fill(n_convertor::e_strEngFill, u""), 0);
    EXPECT_EQ(Fill(n_convertor::e_strUrl, u""), 0);
    std::u16string empty;
    EXPECT_EQ(py_convert_any(empty.data(), m_entries, 10, nullptr, nullptr, true, false), 0);
    EXPECT_EQ(py_convert_any(empty.data(), m_entries, 10, nullptr, nullptr, true, true), 0);
  });
}

TEST_F(StringTest, EnglishMatchesComeFromTheSystemWords) {
  InEngine([&] {
    ASSERT_GE(Fill(n_convertor::e_strEngFill, u"hello"), 1);
    EXPECT_EQ(Word(0), "hello");
    EXPECT_EQ(m_entries[0]->m_realType, n_convertor::c_realTypeEngSys);
  });
}

// An English word of the system list shows its Chinese gloss beside it.
TEST_F(StringTest, EnglishWordsShowTheirChineseGloss) {
  InEngine([&] {
    const struct {
      const char16_t* typed;
      const char* word;
      std::vector<std::string> glosses;  // the shown text starts with one of these
    } cases[] = {{u"hello", "hello", {"你好"}}, {u"computer", "computer", {"计算机", "电脑"}}};
    for (const auto& c : cases) {
      SCOPED_TRACE(c.word);
      const int n = Fill(n_convertor::e_strEngFill, c.typed);
      int at = -1;
      for (int i = 0; i < n && at < 0; ++i)
        if (Word(i) == c.word) at = i;
      ASSERT_GE(at, 0);
      ASSERT_NE(m_entries[at]->m_lstrShow, nullptr);
      const std::string shown = facadetest::LstrUtf8(m_entries[at]->m_lstrShow);
      EXPECT_TRUE(std::any_of(c.glosses.begin(), c.glosses.end(), [&](const std::string& g) {
        return shown.rfind(g, 0) == 0;
      })) << shown;
    }
  });
}

// Through the entrance: English mode completes from the system word list,
// and an address typed with a full stop completes from the system URL list.
TEST_F(StringTest, EntranceCompletesEnglishModeAndTypedAddresses) {
  InEngine([&] {
    auto words = [&](std::u16string typed, bool english) {
      const int n = py_convert_any(typed.data(), m_entries, 10, nullptr, nullptr, english, false);
      std::vector<std::string> out;
      for (int i = 0; i < n; ++i) out.push_back(Word(i));
      return out;
    };
    const std::vector<std::string> english = words(u"hel", true);
    EXPECT_NE(std::find(english.begin(), english.end(), "hello"), english.end());
    const std::vector<std::string> address = words(u"www.ta", false);
    ASSERT_FALSE(address.empty());
    EXPECT_EQ(address[0], "www.taobao.com");
  });
}

// An address typed with a full stop completes to the commonest site of the
// system URL list that it begins, the sites of the URL guide among them.
TEST_F(StringTest, TypedAddressesCompleteToTheCommonSites) {
  InEngine([&] {
    const struct {
      std::u16string typed;
      const char* first;
    } cases[] = {
        // Sites that serve on the bare domain are listed under it.
        {u"www.bai", "www.baidu.com"},
        {u"github.c", "github.com"},
        {u"go.d", "go.dev"},
        {u"www.douy", "www.douyin.com"},
        {u"www.12", "www.12306.cn"},
        // A typed "www." finds the site by its host and stays in front; a
        // host typed without it completes without it.
        {u"www.git", "www.github.com"},
        {u"www.x.", "www.x.com"},
        {u"www.hug", "www.huggingface.co"},
        {u"www.36", "www.36kr.com"},
        {u"baidu.c", "baidu.com"},
        {u"www.go.", "www.go.dev"},
    };
    for (const auto& c : cases) {
      std::u16string typed = c.typed;
      const int n = py_convert_any(typed.data(), m_entries, 10, nullptr, nullptr, false, false);
      ASSERT_GE(n, 1) << c.first;
      EXPECT_EQ(Word(0), c.first);
    }
  });
}

TEST_F(StringTest, LetterIdsOnlyForLatinCompositions) {
  InEngine([&] {
    t_error err;
    const unsigned char* pys = nullptr;
    ASSERT_TRUE(n_convertor::MakePysForComp(err, u"abc", pys));
    ASSERT_NE(pys, nullptr);
    EXPECT_EQ(n_lstring::GetTcharLen(pys), 3);
    EXPECT_FALSE(n_convertor::MakePysForComp(err, u"ab1", pys));
    EXPECT_EQ(pys, nullptr);
  });
}

}  // namespace
